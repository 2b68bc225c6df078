#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

#include "core/flash/flash_result.h"
#include "core/flash/flash_run.h"

namespace lanyue {

// One flash on a thread of its own. Its progress, output and end reach `receiver`'s thread as
// queued calls. The thread is always waited for, never left behind: a step that has started runs
// to its end (each step has its time bound), so destroying a job while it runs blocks until the
// current step is over.
class FlashJob {
public:
    using Work = std::function<FlashResult(const FlashCallbacks& callbacks, const FlashStop& stop)>;
    struct Listener {
        std::function<void(const StepProgress&)> progress;
        std::function<void(const QString& line)> output;
        std::function<void(const FlashResult&)> ended;
    };

    FlashJob(QObject* receiver, Listener listener);
    ~FlashJob();
    FlashJob(const FlashJob&) = delete;
    FlashJob& operator=(const FlashJob&) = delete;

    void Start(Work work);
    // Asks the flash to stop before its next step; the running one ends first.
    void Stop() { stop_ = true; }
    // While held, the next step waits to start; the running one goes on.
    void Hold(bool held) { hold_ = held; }
    [[nodiscard]] bool Running() const { return running_; }

private:
    void Post(std::function<void()> call);

    QObject* receiver_;
    Listener listener_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hold_{false};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace lanyue
