/*
 * Counts failures in a row and derives from them the next attempt's time or the end of trying.
 */
#include "core/download/retry_policy.h"

#include <algorithm>

namespace lanyue {

std::optional<EngineClock::time_point> RetryPolicy::AfterFailure(bool progressed,
                                                                 EngineClock::time_point now) {
    if (progressed || failures_ == 0) {
        failures_ = 0;
        failingSince_ = now;
    }
    ++failures_;
    // A budget of zero or less sets no time limit, leaving kMaxAttempts to end it.
    const bool outOfTime = budget_.count() > 0 && now - failingSince_ > budget_;
    if (failures_ >= kMaxAttempts || outOfTime) return std::nullopt;
    // 200, 400, 800, 1600 ms
    return now + std::chrono::milliseconds(200) * (1 << std::min(failures_ - 1, 3));
}

}  // namespace lanyue
