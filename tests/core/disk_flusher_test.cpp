#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/download/disk_flusher.h"
#include "support/temp_dir.h"

namespace lanyue {
namespace {

using namespace std::chrono_literals;

// The process's threads by id, each with its name. A sanitizer may start threads of its own, so
// the flusher's are told by their names.
std::map<std::string, std::string> Threads() {
    std::map<std::string, std::string> named;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        named[task.path().filename().string()] = name;
    }
    return named;
}

// Whether none of `threads` is left within a second: the kernel lets a thread go a moment after
// it was joined.
bool AllGone(const std::set<std::string>& threads) {
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    while (true) {
        const std::map<std::string, std::string> now = Threads();
        const bool gone = std::none_of(threads.begin(), threads.end(),
                                       [&now](const std::string& t) { return now.count(t); });
        if (gone || std::chrono::steady_clock::now() > deadline) return gone;
        std::this_thread::sleep_for(10ms);
    }
}

// A file with bytes not yet on the disk, held under the lock a download holds. The flusher is
// handed the only descriptor left, so the lock ends exactly when the flusher closes it.
class LockedFile {
public:
    explicit LockedFile(const std::string& path) : path_(path) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0) << path;
        const std::string bytes(64 * 1024, 'x');
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        handed_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        ::close(fd);
    }
    // The descriptor for the flusher, which closes it.
    [[nodiscard]] int Handed() const { return handed_; }
    // Whether another open file can take the lock: the flusher's descriptor is closed.
    [[nodiscard]] bool Released() const {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
        return free;
    }

private:
    std::string path_;
    int handed_ = -1;
};

std::shared_ptr<std::atomic<bool>> PendingFlag() {
    return std::make_shared<std::atomic<bool>>(true);
}

// A job held on its flusher thread until the test lets it go (10 s at most, so a failing test
// ends).
struct Hold {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();

    std::function<void()> Job() {
        return [this] {
            entered.set_value();
            released.wait_for(10s);
        };
    }
};

TEST(DiskFlusher, DestroyingItRunsEveryQueuedJobAndEndsItsThreads) {
    const std::map<std::string, std::string> threadsBefore = Threads();
    test::TempDir dir;
    constexpr int kJobs = 6;
    std::vector<std::unique_ptr<LockedFile>> flushed, started;
    std::vector<std::shared_ptr<std::atomic<bool>>> flushPending, writebackPending;
    std::mutex orderMutex;
    std::vector<int> afterFlushOrder;

    auto flusher = std::make_unique<DiskFlusher>();
    std::set<std::string> flusherThreads;
    std::multiset<std::string> flusherNames;
    for (const auto& [id, name] : Threads())
        if (!threadsBefore.count(id) && name.rfind("lanyue-", 0) == 0) {
            flusherThreads.insert(id);
            flusherNames.insert(name);
        }
    EXPECT_EQ(flusherNames, (std::multiset<std::string>{"lanyue-flush", "lanyue-wrback"}));
    // The first flush stays on its thread, so the others are still queued when the flusher goes.
    Hold hold;
    auto firstFile = std::make_unique<LockedFile>(dir.File("first"));
    auto firstPending = PendingFlag();
    flusher->Flush(firstFile->Handed(), firstPending, hold.Job());
    hold.entered.get_future().wait();
    for (int i = 0; i < kJobs; ++i) {
        flushed.push_back(std::make_unique<LockedFile>(dir.File("flushed" + std::to_string(i))));
        flushPending.push_back(PendingFlag());
        flusher->Flush(flushed.back()->Handed(), flushPending.back(), [&, i] {
            std::lock_guard lock(orderMutex);
            afterFlushOrder.push_back(i);
        });
        started.push_back(std::make_unique<LockedFile>(dir.File("started" + std::to_string(i))));
        writebackPending.push_back(PendingFlag());
        flusher->StartWriteback(started.back()->Handed(), writebackPending.back());
    }
    std::thread releaser([&hold] {
        std::this_thread::sleep_for(200ms);
        hold.release.set_value();
    });
    flusher.reset();

    // Everything below held before the destructor returned: nothing is waited for here.
    EXPECT_FALSE(firstPending->load());
    EXPECT_TRUE(firstFile->Released());
    {
        std::lock_guard lock(orderMutex);
        EXPECT_EQ(afterFlushOrder, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "each once, in the order queued";
    }
    for (int i = 0; i < kJobs; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(flushPending[i]->load());
        EXPECT_TRUE(flushed[i]->Released());
        EXPECT_FALSE(writebackPending[i]->load());
        EXPECT_TRUE(started[i]->Released());
    }
    releaser.join();
    EXPECT_TRUE(AllGone(flusherThreads));
}

TEST(DiskFlusher, AWritebackStartDoesNotWaitBehindAFlush) {
    test::TempDir dir;
    Hold hold;  // outlives the flusher, whose thread is still in the held job when it is let go
    DiskFlusher flusher;
    LockedFile slow(dir.File("slow")), next(dir.File("next"));
    auto slowPending = PendingFlag();
    auto nextPending = PendingFlag();
    flusher.Flush(slow.Handed(), slowPending, hold.Job());
    hold.entered.get_future().wait();

    flusher.StartWriteback(next.Handed(), nextPending);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (nextPending->load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(nextPending->load()) << "the start waited for the flush";
    EXPECT_TRUE(next.Released());
    EXPECT_TRUE(slowPending->load());
    hold.release.set_value();
}

}  // namespace
}  // namespace lanyue
