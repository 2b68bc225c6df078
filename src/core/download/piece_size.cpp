#include "core/download/piece_size.h"

#include <algorithm>

namespace lanyue {

bool ThrottledAfterAllowance(std::chrono::microseconds firstHalf, std::chrono::microseconds secondHalf) {
    using namespace std::chrono_literals;
    // A pause shorter than this is scheduling noise on a busy machine, not a throttle.
    return secondHalf >= 100ms && secondHalf > 3 * firstHalf;
}

void PieceSizer::Finished(int64_t bytes, std::chrono::microseconds firstHalf,
                          std::chrono::microseconds secondHalf) {
    if (ThrottledAfterAllowance(firstHalf, secondHalf)) {
        piece_ = std::max(kMinPiece, std::min(piece_, bytes) / 2);
        settle_ = kSettleRequests;
        return;
    }
    if (bytes < piece_) return;  // a shortened piece says nothing about a whole one
    if (settle_ > 0) {
        --settle_;
        return;
    }
    piece_ = std::min(kMaxPiece, piece_ * 2);
}

}  // namespace lanyue
