/*
 * Runs disk work on two background threads, each with its own queue, and jobs of one queue run in
 * the order they were pushed. A job carries a descriptor, which Run closes, and a shared flag,
 * which Run clears last, so a cleared flag means that the callback has finished too.
 */
#include "core/download/disk_flusher.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace lanyue {

DiskFlusher::JobQueue::JobQueue(const char* name) : thread_([this] { Loop(); }) {
    // Named here, not by the thread itself, so the name is there once the flusher exists.
    pthread_setname_np(thread_.native_handle(), name);
}

DiskFlusher::JobQueue::~JobQueue() {
    {
        // Set under the mutex, or the worker could miss the wake-up between its check and its
        // sleep, and join would wait forever.
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void DiskFlusher::JobQueue::Push(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void DiskFlusher::JobQueue::Loop() {
    // Signals belong to the program's own threads.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !jobs_.empty() || ending_; });
            if (jobs_.empty()) return;  // ending, and every job has run
            // Taken out under the lock but run without it, so Push never waits for the disk.
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        Run(job);
    }
}

void DiskFlusher::Run(Job& job) {
    if (!job.wholeFile) {
        ::sync_file_range(job.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        ::close(job.fd);
    } else {
        // EINVAL and EROFS mean that this kind of file can't be synced, so they count as success.
        const bool onDisk = ::fdatasync(job.fd) == 0 || errno == EINVAL || errno == EROFS;
        ::close(job.fd);
        if (onDisk && job.afterFlush) job.afterFlush();
    }
    job.pending->store(false);
}

void DiskFlusher::StartWriteback(int fd, std::shared_ptr<std::atomic<bool>> pending) {
    writebacks_.Push({fd, false, std::move(pending), {}});
}

void DiskFlusher::Flush(int fd, std::shared_ptr<std::atomic<bool>> pending,
                        std::function<void()> afterFlush) {
    flushes_.Push({fd, true, std::move(pending), std::move(afterFlush)});
}

}  // namespace lanyue
