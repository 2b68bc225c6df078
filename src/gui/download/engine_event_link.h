#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "core/download/download_engine.h"

namespace lanyue {

// Carries the reports of one window's task from the engine thread: the total size through
// an atomic, every Ended report to the window's thread through a queued call.
class EngineEventLink : public std::enable_shared_from_this<EngineEventLink> {
public:
    using EndedHandler = std::function<void(int generation, const EngineEvent& event)>;

    EngineEventLink(QObject* receiver, EndedHandler onEnded);

    // The callback of a task submitted as `generation`; it keeps the link alive.
    [[nodiscard]] std::function<void(const EngineEvent&)> CallbackFor(int generation);

    [[nodiscard]] int64_t TotalSize() const { return totalSize_.load(); }
    void ResetTotalSize() { totalSize_.store(0); }

    // From here on no report reaches the receiver; call before the receiver is destroyed.
    void Detach();

private:
    void Report(int generation, const EngineEvent& event);

    std::mutex mutex_;
    QObject* receiver_;  // guarded by mutex_
    EndedHandler onEnded_;
    std::atomic<int64_t> totalSize_{0};
};

}  // namespace lanyue
