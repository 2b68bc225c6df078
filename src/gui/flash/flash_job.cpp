/*
 * Runs the given work on a thread and hands its reports to the listener on the receiver's thread.
 * Start clears the two flags and passes their addresses to the work, so Stop and Hold reach a run
 * already under way.
 */
#include "gui/flash/flash_job.h"

#include <QMetaObject>

namespace lanyue {

FlashJob::FlashJob(QObject* receiver, Listener listener)
    : receiver_(receiver), listener_(std::move(listener)) {}

FlashJob::~FlashJob() {
    // Stop is set before the hold is released, so a run waiting in the hold finds the stop when it
    // is let go.
    stop_ = true;
    hold_ = false;
    if (thread_.joinable()) thread_.join();
}

void FlashJob::Post(std::function<void()> call) {
    // The receiver outlives the thread (the job is joined before it goes), so it is there to post to.
    QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
}

void FlashJob::Start(Work work) {
    // Assigning to a thread that is still joinable would end the program.
    if (thread_.joinable()) thread_.join();
    stop_ = false;
    hold_ = false;
    running_ = true;
    thread_ = std::thread([this, work = std::move(work)] {
        FlashCallbacks callbacks;
        callbacks.progress = [this](const StepProgress& progress) {
            Post([this, progress] {
                if (listener_.progress) listener_.progress(progress);
            });
        };
        callbacks.output = [this](std::string_view line) {
            Post([this, text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))] {
                if (listener_.output) listener_.output(text);
            });
        };
        FlashStop stop;
        stop.beforeNextStep = &stop_;
        stop.hold = &hold_;
        const FlashResult result = work(callbacks, stop);
        Post([this, result] {
            // Cleared on the receiver's thread, just before the listener hears of the end.
            running_ = false;
            if (listener_.ended) listener_.ended(result);
        });
    });
}

}  // namespace lanyue
