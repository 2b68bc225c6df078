/*
 * Collects engine events from whichever thread calls the callback, under one mutex, and wakes a
 * waiting test through a condition variable on each new event.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/download/download_engine.h"

namespace lanyue::test {

// Records what a task's callback reports and lets a test wait for its end.
class EventLog {
public:
    // The function captures `this`: the log must stay alive and in place while events can still
    // arrive.
    std::function<void(const EngineEvent&)> Callback() {
        return [this](const EngineEvent& e) {
            std::lock_guard lock(mutex_);
            events_.push_back(e);
            cv_.notify_all();
        };
    }
    // The Ended event, or nothing when none came in time.
    std::optional<EngineEvent> WaitEnded(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        std::unique_lock lock(mutex_);
        std::optional<EngineEvent> ended;
        // The whole list is scanned on each wake, so an end recorded before the wait began is
        // found too; with several, the last one wins.
        cv_.wait_for(lock, limit, [&] {
            for (const auto& e : events_)
                if (e.kind == CallbackKind::Ended) ended = e;
            return ended.has_value();
        });
        return ended;
    }
    std::vector<EngineEvent> Events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    int64_t SizeKnown() {
        std::lock_guard lock(mutex_);
        // Stays -1 when no size was reported; a later report replaces an earlier one.
        int64_t size = -1;
        for (const auto& e : events_)
            if (e.kind == CallbackKind::SizeKnown) size = e.value;
        return size;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<EngineEvent> events_;
};

}  // namespace lanyue::test
