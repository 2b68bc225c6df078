#include "core/download/disk_flusher.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

namespace lanyue {

DiskFlusher& DiskFlusher::Instance() {
    // Never deleted: its thread may still be waiting on the disk while the program ends.
    static DiskFlusher* instance = new DiskFlusher();
    return *instance;
}

DiskFlusher::DiskFlusher() {
    std::thread([this] { Loop(); }).detach();
}

void DiskFlusher::Flush(int fd, std::shared_ptr<std::atomic<bool>> pending,
                        std::function<void()> afterFlush) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({fd, std::move(pending), std::move(afterFlush)});
    }
    cv_.notify_one();
}

void DiskFlusher::Loop() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return !jobs_.empty(); });
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        const bool onDisk = ::fdatasync(job.fd) == 0 || errno == EINVAL || errno == EROFS;
        ::close(job.fd);
        if (onDisk && job.afterFlush) job.afterFlush();
        job.pending->store(false);
    }
}

}  // namespace lanyue
