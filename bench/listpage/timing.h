#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace lanyue::bench {

// Seconds one call of `work` takes: each round repeats it until `minSeconds` have passed,
// and the median of the rounds is taken.
template <class Work>
double SecondsPerCall(Work work, int rounds, double minSeconds = 0.2) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> perCall;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        long calls = 0;
        double elapsed = 0;
        do {
            work();
            ++calls;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < minSeconds);
        perCall.push_back(elapsed / static_cast<double>(calls));
    }
    std::sort(perCall.begin(), perCall.end());
    return perCall[perCall.size() / 2];
}

}  // namespace lanyue::bench
