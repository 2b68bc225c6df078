#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace lanyue {

// Waits for files to reach the disk on threads of its own while downloads go on, so the wait
// that ends a download covers only its last bytes. The engine thread owns the one the downloads
// use. Destroying it runs every job still queued, then joins its threads: a download's bytes
// never miss the disk because the program ended.
class DiskFlusher {
public:
    DiskFlusher() = default;
    ~DiskFlusher() = default;
    DiskFlusher(const DiskFlusher&) = delete;
    DiskFlusher& operator=(const DiskFlusher&) = delete;

    // Takes `fd` (a duplicate of the download's descriptor), starts the disk on its dirty pages
    // without waiting for them to be written, closes it and clears `pending`. Starting writeback
    // blocks while the disk's queue is full, and a download's connections must not wait for
    // that; nor does a start wait behind another file's flush: starts have a thread of their own.
    void StartWriteback(int fd, std::shared_ptr<std::atomic<bool>> pending);

    // Takes `fd` (a duplicate of the download's descriptor), waits until its data is on the disk,
    // closes it, runs `afterFlush` when the data did reach the disk, and clears `pending`.
    void Flush(int fd, std::shared_ptr<std::atomic<bool>> pending, std::function<void()> afterFlush = {});

private:
    struct Job {
        int fd = -1;
        bool wholeFile = false;  // wait for the data; otherwise only start the writeback
        std::shared_ptr<std::atomic<bool>> pending;
        std::function<void()> afterFlush;
    };

    // Jobs run in order on one thread, which ends once the queue is destroyed and has run dry.
    class JobQueue {
    public:
        // `name` names the thread (at most 15 bytes), as top -H and a debugger show it.
        explicit JobQueue(const char* name);
        ~JobQueue();
        JobQueue(const JobQueue&) = delete;
        JobQueue& operator=(const JobQueue&) = delete;
        void Push(Job job);

    private:
        void Loop();

        std::mutex mutex_;
        std::condition_variable wake_;
        std::deque<Job> jobs_;  // guarded by mutex_
        bool ending_ = false;   // guarded by mutex_
        std::thread thread_;    // last: it starts once the rest is ready
    };

    static void Run(Job& job);

    JobQueue writebacks_{"lanyue-wrback"};
    JobQueue flushes_{"lanyue-flush"};
};

}  // namespace lanyue
