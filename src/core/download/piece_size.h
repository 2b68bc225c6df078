#pragma once

#include <chrono>
#include <cstdint>

namespace lanyue {

// How many bytes a connection asks for in its next request when it fetches its range as a
// sequence of bounded requests on one kept-alive connection.
//
// Many servers throttle each request rather than each connection, and let a new request send its
// first second's worth at full speed. Such a throttle shows inside one answer: its first half comes
// quickly, its second half crawls. Then the pieces get smaller, so that every request stays within
// that first allowance. Answers that arrive at an even pace let the pieces grow, so a fast or
// unthrottled server sees few requests.
class PieceSizer {
public:
    static constexpr int64_t kMinPiece = 512 * 1024;
    static constexpr int64_t kFirstPiece = 1 << 20;
    static constexpr int64_t kMaxPiece = 64 << 20;
    // Requests kept at a size that was cut before a larger one is tried again.
    static constexpr int kSettleRequests = 8;

    [[nodiscard]] int64_t Next() const { return piece_; }

    // A whole piece arrived: its first half in `firstHalf`, its second half in `secondHalf` (both
    // counted from the first byte of the answer, so the time to answer does not count).
    void Finished(int64_t bytes, std::chrono::microseconds firstHalf, std::chrono::microseconds secondHalf);

private:
    int64_t piece_ = kFirstPiece;
    int settle_ = 0;
};

// Whether an answer's second half came so much slower than its first that the server throttles
// it after an allowance.
[[nodiscard]] bool ThrottledAfterAllowance(std::chrono::microseconds firstHalf,
                                           std::chrono::microseconds secondHalf);

}  // namespace lanyue
