#include "core/download/work_sharing.h"

namespace lanyue {

std::optional<ByteRange> TakeOverHalf(Connections& connections, const Connection& taker) {
    Connection* victim = nullptr;
    for (auto& c : connections) {
        if (c.get() == &taker || c->end == kUnknownEnd || !SplitPoint(c->pos, c->end)) continue;
        if (!victim || c->end - c->pos > victim->end - victim->pos) victim = c.get();
    }
    if (!victim) return std::nullopt;
    int64_t cut = *SplitPoint(victim->pos, victim->end);
    // A connection fetching pieces keeps the piece it is on when the rest is still worth taking:
    // its answer then ends cleanly and its connection stays open for the next piece.
    if (victim->askEnd > cut && victim->askEnd < victim->end && victim->end - victim->askEnd >= kMinRangeBytes)
        cut = victim->askEnd;
    const ByteRange upper{cut, victim->end};
    victim->end = cut;  // its write callback stops there
    return upper;
}

std::vector<ByteRange> RangesStillOpen(const std::deque<ByteRange>& waiting, const Connections& connections) {
    std::vector<ByteRange> open(waiting.begin(), waiting.end());
    for (const auto& c : connections)
        if (c->pos < c->end) open.push_back({c->pos, c->end});
    return open;
}

}  // namespace lanyue
