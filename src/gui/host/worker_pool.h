#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace lanyue {

// The program's workers for page reads and pings: a few threads, made as work arrives (up to a
// cap; beyond it work waits its turn), owned by the program and drained before it ends, so
// nothing of the program runs while its statics are destroyed.
class WorkerPool {
public:
    static constexpr int kDefaultThreads = 16;
    static constexpr std::chrono::milliseconds kDrainBound{2000};

    // The first pool made while none is installed becomes the program's (Installed()).
    explicit WorkerPool(int maxThreads = kDefaultThreads);
    // Drains with kDrainBound unless Drain has run.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues `work`; once the pool is drained, work is dropped.
    void Run(std::function<void()> work);

    // Takes no more work, drops what has not started and waits up to `bound` for what runs.
    // True when every worker has ended. False: the workers still running are abandoned; they
    // end on their own, and nothing they hand over through HandOver is delivered. A program
    // that gets false must end without destroying its statics (std::quick_exit).
    bool Drain(std::chrono::milliseconds bound);

    [[nodiscard]] static WorkerPool* Installed();

    // For a worker's result: runs `handOver` unless the calling worker's pool has been drained
    // (atomically with the drain, so no result slips out after it). On a thread that is not a
    // worker it simply runs `handOver`.
    static void HandOver(const std::function<void()>& handOver);

    struct State;

private:
    void StartThread();

    std::shared_ptr<State> state_;
    int maxThreads_;
    bool drained_ = false;
};

// The end of a program that owns `pool`, before it returns from main: drains the pool with
// kDrainBound, and when a worker still runs past it, ends the process at once with `code`
// (std::quick_exit, which runs the exit routine but destroys no static under the worker).
void DrainBeforeExit(WorkerPool& pool, int code);

// Runs `work` on the program's workers and forgets it (pings, whose answers nobody reads).
// `work` must hold copies only.
void RunInBackground(std::function<void()> work);

}  // namespace lanyue
