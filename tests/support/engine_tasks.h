/*
 * Builds download tasks whose events go into an event log and polls an engine until a condition or
 * a byte count is reached, so tests can act in the middle of a transfer.
 */
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/download/download_engine.h"
#include "support/event_log.h"
#include "support/range_file_server.h"

namespace lanyue::test {

inline constexpr int64_t kMiB = 1 << 20;

inline ServerFaults Throttled(std::function<int64_t(int64_t)> rate) {
    ServerFaults faults;
    faults.throttle = std::move(rate);
    return faults;
}

// The callback holds the address of `log`, so the log must outlive whatever still runs this task.
inline DownloadTask MakeTask(const std::string& url, const std::string& path, int connections,
                             EventLog& log) {
    DownloadTask task;
    task.url = url;
    task.savePath = path;
    task.connections = connections;
    task.stopWaitMs = 3000;
    task.callback = log.Callback();
    return task;
}

// Waits until `ready` holds; false when it did not within 20 s.
inline bool WaitUntil(const std::function<bool()>& ready) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the clock, so one that already holds returns at once without
    // sleeping.
    while (!ready()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Waits until the engine reports at least `bytes` done.
inline bool WaitForProgress(const DownloadEngine& engine, int64_t bytes) {
    return WaitUntil([&] { return engine.DoneLength() >= bytes; });
}

}  // namespace lanyue::test
