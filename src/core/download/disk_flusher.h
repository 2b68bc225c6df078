#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace lanyue {

// Waits for files to reach the disk on a thread of its own while downloads go on, so the wait
// that ends a download covers only its last bytes.
class DiskFlusher {
public:
    static DiskFlusher& Instance();

    // Takes `fd` (a duplicate of the download's descriptor), starts the disk on its dirty pages
    // without waiting for them to be written, closes it and clears `pending`. Runs on a thread of
    // its own: starting writeback blocks while the disk's queue is full, and a download's
    // connections must not wait for that, nor for another file's flush.
    void StartWriteback(int fd, std::shared_ptr<std::atomic<bool>> pending);

    // Takes `fd` (a duplicate of the download's descriptor), waits until its data is on the disk,
    // closes it, runs `afterFlush` when the data did reach the disk, and clears `pending`.
    void Flush(int fd, std::shared_ptr<std::atomic<bool>> pending, std::function<void()> afterFlush = {});

private:
    DiskFlusher();
    void Loop();
    void WritebackLoop();

    struct Job {
        int fd;
        std::shared_ptr<std::atomic<bool>> pending;
        std::function<void()> afterFlush;
    };
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    std::condition_variable writebackCv_;
    std::deque<Job> writebacks_;
};

}  // namespace lanyue
