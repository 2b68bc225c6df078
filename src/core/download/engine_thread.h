#pragma once

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/download/disk_flusher.h"

namespace lanyue {

class EngineTask;

// The one thread of the process that runs every download: it owns the libcurl multi handle, runs
// commands queued by other threads (waking at once), and sleeps in curl_multi_poll otherwise.
// At program end it stops every task, leaving partial files and their control files, and its
// DiskFlusher runs what is queued; every handle (DownloadEngine) is gone by then.
class EngineThread {
public:
    // Started on first use; destroyed with the other statics.
    static EngineThread& Instance();
    ~EngineThread();
    EngineThread(const EngineThread&) = delete;
    EngineThread& operator=(const EngineThread&) = delete;

    // Queues `command`; false once the engine has shut down.
    bool Post(std::function<void()> command);
    // Runs `command` on the engine thread and waits up to `waitMs` for it; on the engine thread
    // itself it runs at once. False when it did not run in time (it may still run later).
    bool RunAndWait(std::function<void()> command, int waitMs);

    // Engine thread only.
    void Adopt(std::shared_ptr<EngineTask> task);
    [[nodiscard]] CURLM* Multi() const { return multi_; }
    // Where the tasks' files are brought to the disk; any thread.
    [[nodiscard]] DiskFlusher& Flusher() { return flusher_; }

private:
    EngineThread();
    // Stops every task and ends the thread; nothing is queued afterwards.
    void Shutdown();
    void Loop();
    void RunCommands();
    void ReadFinished();
    void ServiceTasks();
    [[nodiscard]] long PollTimeout() const;
    [[nodiscard]] bool OnEngineThread() const { return std::this_thread::get_id() == threadId_; }

    CURLM* multi_ = nullptr;
    DiskFlusher flusher_;  // outlives the thread, which hands it work until it is joined
    std::thread thread_;
    std::thread::id threadId_;
    std::mutex mutex_;
    std::vector<std::function<void()>> queued_;  // guarded by mutex_
    bool closed_ = false;                        // guarded by mutex_
    std::vector<std::function<void()>> running_;
    bool quit_ = false;
    std::vector<std::shared_ptr<EngineTask>> tasks_;
};

// Bytes written by all tasks, for TotalSpeed.
void CountTransferred(int64_t bytes);
[[nodiscard]] int64_t TakeTransferred();

}  // namespace lanyue
