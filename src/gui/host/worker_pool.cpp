/*
 * Runs queued functions on a limited set of threads and stops them within a time bound. Run queues
 * work and starts a thread when none is idle; each thread takes items from the front until Drain
 * sets the drained flag. One mutex in State guards the queue, the counts and that flag. Workers
 * share ownership of State, so it stays valid for one that outlives the pool.
 */
#include "gui/host/worker_pool.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/log/log.h"

namespace lanyue {

struct WorkerPool::State {
    std::mutex mutex;
    std::condition_variable wake;   // work queued, or drained
    std::condition_variable ended;  // a worker ended
    std::deque<std::function<void()>> queue;
    std::vector<std::thread> threads;
    int idle = 0;
    int live = 0;
    bool drained = false;
};

namespace {

WorkerPool* gInstalled = nullptr;
// The state of the pool the current thread works for; null on other threads.
thread_local WorkerPool::State* tWorkerOf = nullptr;

}  // namespace

WorkerPool::WorkerPool(int maxThreads) : state_(std::make_shared<State>()), maxThreads_(maxThreads) {
    if (gInstalled == nullptr) gInstalled = this;
}

WorkerPool::~WorkerPool() {
    if (!drained_) Drain(kDrainBound);
    if (gInstalled == this) gInstalled = nullptr;
}

WorkerPool* WorkerPool::Installed() {
    return gInstalled;
}

void WorkerPool::Run(std::function<void()> work) {
    std::unique_lock lock(state_->mutex);
    if (state_->drained) return;
    state_->queue.push_back(std::move(work));
    if (state_->idle == 0 && static_cast<int>(state_->threads.size()) < maxThreads_) {
        // StartThread takes the same mutex, which is not recursive, so it must be free first.
        lock.unlock();
        StartThread();
        return;
    }
    lock.unlock();
    state_->wake.notify_one();
}

void WorkerPool::StartThread() {
    std::lock_guard lock(state_->mutex);
    // Drain may have run since Run released the lock. A thread added now would be neither joined
    // nor detached, and destroying it would terminate the process.
    if (state_->drained) return;
    // Counted before the thread exists, so Drain cannot see zero while a new worker has yet to
    // begin.
    ++state_->live;
    // The thread holds the state, not the pool: an abandoned worker outlives the pool.
    state_->threads.emplace_back([state = state_] {
        tWorkerOf = state.get();
        std::unique_lock lock(state->mutex);
        for (;;) {
            ++state->idle;
            state->wake.wait(lock, [&] { return state->drained || !state->queue.empty(); });
            --state->idle;
            // Tested before the queue is read, so a drained worker leaves without taking another
            // item.
            if (state->drained) break;
            std::function<void()> work = std::move(state->queue.front());
            state->queue.pop_front();
            lock.unlock();
            work();
            work = nullptr;  // what it captured goes on this thread, outside the lock
            lock.lock();
        }
        --state->live;
        state->ended.notify_all();
    });
}

bool WorkerPool::Drain(std::chrono::milliseconds bound) {
    drained_ = true;
    std::vector<std::thread> threads;
    bool allEnded = false;
    // Declared outside the locked block: the dropped work is destroyed after the mutex is
    // released, so its destructors may use the pool.
    std::deque<std::function<void()>> dropped;
    {
        std::unique_lock lock(state_->mutex);
        state_->drained = true;
        dropped.swap(state_->queue);
        state_->wake.notify_all();
        // The wait releases the mutex, which running workers need in order to finish and lower the
        // count.
        allEnded = state_->ended.wait_for(lock, bound, [&] { return state_->live == 0; });
        threads.swap(state_->threads);
    }
    for (std::thread& thread : threads) {
        if (allEnded)
            thread.join();
        else
            thread.detach();
    }
    return allEnded;
}

void WorkerPool::HandOver(const std::function<void()>& handOver) {
    State* state = tWorkerOf;
    if (state == nullptr) {
        handOver();
        return;
    }
    // The mutex stays held while handOver runs, so Drain either waits for it or prevents it.
    // handOver must not call Run or HandOver on this pool, as that would deadlock.
    std::lock_guard lock(state->mutex);
    if (!state->drained) handOver();
}

void DrainBeforeExit(WorkerPool& pool, int code) {
    if (pool.Drain(WorkerPool::kDrainBound)) return;
    Log(LogLevel::Warn, "a page read still ran at the end; the program ends without waiting for it");
    CloseLogFile();
    // quick_exit does not promise to flush stdio buffers, so they are written out first.
    std::fflush(nullptr);
    std::quick_exit(code);
}

void RunInBackground(std::function<void()> work) {
    WorkerPool* pool = WorkerPool::Installed();
    if (pool == nullptr) {
        // A program that runs windows owns a pool; going on without one would leave work
        // running past the program's end.
        std::fputs("lanyue: background work started with no worker pool\n", stderr);
        std::abort();
    }
    pool->Run(std::move(work));
}

}  // namespace lanyue
