#include "core/download/disk_flusher.h"

#include <fcntl.h>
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

namespace {

void BlockAllSignals() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

}  // namespace

DiskFlusher::DiskFlusher() {
    std::thread([this] { Loop(); }).detach();
    std::thread([this] { WritebackLoop(); }).detach();
}

void DiskFlusher::StartWriteback(int fd, std::shared_ptr<std::atomic<bool>> pending) {
    {
        std::lock_guard lock(mutex_);
        writebacks_.push_back({fd, std::move(pending), {}});
    }
    writebackCv_.notify_one();
}

void DiskFlusher::WritebackLoop() {
    BlockAllSignals();
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            writebackCv_.wait(lock, [this] { return !writebacks_.empty(); });
            job = std::move(writebacks_.front());
            writebacks_.pop_front();
        }
        ::sync_file_range(job.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        ::close(job.fd);
        job.pending->store(false);
    }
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
    BlockAllSignals();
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
