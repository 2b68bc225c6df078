#include "core/download/engine_thread.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>

#include "core/download/engine_task.h"
#include "core/net/curl_setup.h"

namespace lanyue {
namespace {

constexpr long kIdlePollMs = 1000;

std::atomic<int64_t> gTransferred{0};

// Signals belong to the program's own threads; a broken pipe must not end the process either.
void BlockSignals() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

struct Completion {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
};

}  // namespace

void CountTransferred(int64_t bytes) {
    gTransferred.fetch_add(bytes, std::memory_order_relaxed);
}

int64_t TakeTransferred() {
    return gTransferred.exchange(0);
}

EngineThread& EngineThread::Instance() {
    static EngineThread engine;
    return engine;
}

EngineThread::EngineThread() : multi_((EnsureCurlGlobalInit(), curl_multi_init())) {
    // One connection per transfer: per-connection throttles must see separate connections.
    curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_NOTHING);
    thread_ = std::thread([this] { Loop(); });
    threadId_ = thread_.get_id();
}

bool EngineThread::Post(std::function<void()> command) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        queued_.push_back(std::move(command));
    }
    curl_multi_wakeup(multi_);
    return true;
}

bool EngineThread::RunAndWait(std::function<void()> command, int waitMs) {
    if (OnEngineThread()) {
        command();
        return true;
    }
    auto completion = std::make_shared<Completion>();
    const bool posted = Post([command = std::move(command), completion] {
        command();
        std::lock_guard lock(completion->mutex);
        completion->done = true;
        completion->cv.notify_all();
    });
    if (!posted) return false;
    std::unique_lock lock(completion->mutex);
    return completion->cv.wait_for(lock, std::chrono::milliseconds(std::max(waitMs, 0)),
                                   [&] { return completion->done; });
}

void EngineThread::Adopt(std::shared_ptr<EngineTask> task) {
    tasks_.push_back(std::move(task));
}

EngineThread::~EngineThread() {
    Shutdown();
    if (thread_.joinable()) {
        // The program is ending from inside a callback: this very thread runs the exit and
        // cannot wait for itself, and libcurl is still in the middle of its work.
        thread_.detach();
        return;
    }
    curl_multi_cleanup(multi_);
}

void EngineThread::Shutdown() {
    auto stopAll = [this] {
        for (auto& task : tasks_) task->Stop();
        tasks_.clear();
        quit_ = true;
    };
    if (OnEngineThread()) {
        // Program end from inside a callback: the loop will not come round again.
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        stopAll();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        queued_.push_back(stopAll);
        closed_ = true;
    }
    curl_multi_wakeup(multi_);
    if (thread_.joinable()) thread_.join();
}

void EngineThread::Loop() {
    BlockSignals();
    while (true) {
        RunCommands();
        if (quit_) break;
        int running = 0;
        curl_multi_perform(multi_, &running);
        ReadFinished();
        ServiceTasks();
        const long timeout = PollTimeout();
        if (timeout > 0) curl_multi_poll(multi_, nullptr, 0, static_cast<int>(timeout), nullptr);
    }
}

void EngineThread::RunCommands() {
    {
        std::lock_guard lock(mutex_);
        if (queued_.empty()) return;
        running_.swap(queued_);
    }
    for (auto& command : running_) command();
    running_.clear();
}

void EngineThread::ReadFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        // The message is gone once the handle leaves the multi handle: copy what is needed first.
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        Connection* connection = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &connection);
        if (connection) connection->Owner().OnTransferDone(*connection, result);
    }
}

void EngineThread::ServiceTasks() {
    const auto now = EngineClock::now();
    // Callbacks may add tasks meanwhile: walk by index and hold each task while it runs.
    for (size_t i = 0; i < tasks_.size(); ++i) {
        const std::shared_ptr<EngineTask> task = tasks_[i];
        task->Service(now);
    }
    std::erase_if(tasks_, [](const std::shared_ptr<EngineTask>& t) { return t->Over(); });
}

long EngineThread::PollTimeout() const {
    long timeout = -1;
    curl_multi_timeout(multi_, &timeout);
    if (timeout < 0 || timeout > kIdlePollMs) timeout = kIdlePollMs;
    const auto now = EngineClock::now();
    for (const auto& task : tasks_) {
        if (const auto next = task->NextTimer()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
            timeout = std::min<long>(timeout, std::max<long>(wait, 0));
        }
    }
    return timeout;
}

}  // namespace lanyue
