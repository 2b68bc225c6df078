// Several download windows at once, as the program runs them: one process, one DownloadEngine
// handle per window on the one engine thread, each task filled with the windows' own settings
// (the DownloadTask defaults: 10 connections, 10 KiB reads). No window is drawn.
//
// usage: bench_engine_windows URL FILE [URL FILE ...]; exit 0 once every file is complete.
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/download/download_engine.h"

namespace {

struct Ends {
    std::mutex mutex;
    std::condition_variable cv;
    int ended = 0;
    int failed = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: %s URL FILE [URL FILE ...]\n", argv[0]);
        return 2;
    }
    const int count = (argc - 1) / 2;
    auto ends = std::make_shared<Ends>();
    std::vector<std::unique_ptr<lanyue::DownloadEngine>> engines;
    for (int i = 0; i < count; ++i) {
        lanyue::DownloadTask task;
        task.url = argv[1 + 2 * i];
        task.savePath = argv[2 + 2 * i];
        const std::string name = task.savePath;
        task.callback = [ends, name](const lanyue::EngineEvent& e) {
            if (e.kind != lanyue::CallbackKind::Ended) return;
            std::lock_guard lock(ends->mutex);
            ++ends->ended;
            if (!e.complete) {
                ++ends->failed;
                std::fprintf(stderr, "%s: %s\n", name.c_str(), e.error.c_str());
            }
            ends->cv.notify_all();
        };
        engines.push_back(std::make_unique<lanyue::DownloadEngine>());
        engines.back()->AddTask(task);
    }
    std::unique_lock lock(ends->mutex);
    ends->cv.wait(lock, [&] { return ends->ended == count; });
    return ends->failed == 0 ? 0 : 1;
}
