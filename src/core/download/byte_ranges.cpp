/*
 * Interval arithmetic for splitting a file among connections. NormaliseRanges brings ranges into
 * sorted, disjoint form, and RangesMissing and PlanRanges both start from it, so their callers may
 * pass ranges in any order.
 */
#include "core/download/byte_ranges.h"

#include <algorithm>

namespace lanyue {

std::vector<ByteRange> NormaliseRanges(std::vector<ByteRange> ranges) {
    std::erase_if(ranges, [](const ByteRange& r) { return r.end <= r.begin; });
    std::sort(ranges.begin(), ranges.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    std::vector<ByteRange> joined;
    for (const auto& r : ranges) {
        // Thanks to the sort, only the last joined range can meet the next one. With <=, [0,5) and
        // [5,9) become [0,9).
        if (!joined.empty() && r.begin <= joined.back().end)
            joined.back().end = std::max(joined.back().end, r.end);
        else
            joined.push_back(r);
    }
    return joined;
}

std::vector<ByteRange> RangesMissing(const std::vector<ByteRange>& ranges, int64_t length) {
    std::vector<ByteRange> missing;
    int64_t at = 0;
    for (const auto& r : NormaliseRanges(ranges)) {
        // Ranges are sorted, so nothing from here on can cover a byte below the length.
        if (r.begin >= length) break;
        if (r.begin > at) missing.push_back({at, r.begin});
        at = std::max(at, r.end);
    }
    if (at < length) missing.push_back({at, length});
    return missing;
}

int64_t TotalSize(const std::vector<ByteRange>& ranges) {
    int64_t total = 0;
    for (const auto& r : ranges) total += r.Size();
    return total;
}

std::vector<ByteRange> PlanRanges(const std::vector<ByteRange>& gaps, int pieces) {
    const auto sorted = NormaliseRanges(gaps);
    const int64_t total = TotalSize(sorted);
    if (total == 0) return {};
    pieces = std::max(pieces, 1);
    const int64_t target = std::max(kMinRangeBytes, total / pieces);
    std::vector<ByteRange> planned;
    for (const auto& gap : sorted) {
        // Gaps of 7 and 3 MiB with 4 pieces give a target of 2.5 MiB: the first is cut into two of
        // 3.5 MiB, the second stays whole, three ranges in all.
        const int64_t count = std::max<int64_t>(1, gap.Size() / target);
        const int64_t base = gap.Size() / count;
        const int64_t extra = gap.Size() % count;  // the first `extra` pieces get one byte more
        int64_t begin = gap.begin;
        for (int64_t i = 0; i < count; ++i) {
            const int64_t end = begin + base + (i < extra ? 1 : 0);
            planned.push_back({begin, end});
            begin = end;
        }
    }
    return planned;
}

std::optional<int64_t> SplitPoint(int64_t pos, int64_t end) {
    // Exactly 2 MiB left can still be cut, into halves of 1 MiB.
    if (end - pos < 2 * kMinRangeBytes) return std::nullopt;
    return pos + (end - pos) / 2;
}

}  // namespace lanyue
