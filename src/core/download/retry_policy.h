#pragma once

#include <chrono>
#include <optional>

namespace lanyue {

using EngineClock = std::chrono::steady_clock;

// Consecutive failures of one connection: a short, growing pause between attempts, and giving up
// after a few attempts or once the failures have gone on for `budget` without a byte written.
class RetryPolicy {
public:
    static constexpr int kMaxAttempts = 5;

    explicit RetryPolicy(std::chrono::milliseconds budget) : budget_(budget) {}

    // When to try again after a failed attempt (`progressed`: it wrote bytes before failing);
    // nothing when the connection should give up.
    [[nodiscard]] std::optional<EngineClock::time_point> AfterFailure(bool progressed,
                                                                      EngineClock::time_point now);
    void Reset() { failures_ = 0; }

private:
    std::chrono::milliseconds budget_;
    int failures_ = 0;
    EngineClock::time_point failingSince_{};
};

}  // namespace lanyue
