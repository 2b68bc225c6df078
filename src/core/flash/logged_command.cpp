#include "core/flash/logged_command.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/log/log.h"

namespace lanyue {

std::string CommandText(const std::vector<std::string>& argv) {
    std::string text;
    for (size_t i = 0; i < argv.size(); ++i) {
        if (i) text += ' ';
        text += i == 0 ? std::filesystem::path(argv[i]).filename().string() : argv[i];
    }
    return text;
}

ProcessResult RunLogged(const std::vector<std::string>& argv,
                        const std::function<void(std::string_view)>& onLine,
                        const std::function<bool()>& shouldEnd, int timeoutSeconds) {
    Log(LogLevel::Info, "$ " + CommandText(argv));
    std::atomic<bool> end{false};
    std::mutex mutex;
    std::condition_variable woken;
    bool finished = false;
    // Ends the command on a stop or when its time is up.
    std::thread watcher;
    if (shouldEnd || timeoutSeconds > 0) {
        watcher = std::thread([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
            std::unique_lock lock(mutex);
            while (!finished) {
                if ((shouldEnd && shouldEnd()) ||
                    (timeoutSeconds > 0 && std::chrono::steady_clock::now() >= deadline)) {
                    end = true;
                    return;
                }
                woken.wait_for(lock, std::chrono::milliseconds(50));
            }
        });
    }
    ProcessResult result = RunProcess(
        argv,
        [&](OutputStream, std::string_view line) {
            Log(LogLevel::Info, std::string(line));
            if (onLine) onLine(line);
        },
        watcher.joinable() ? &end : nullptr);
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    woken.notify_all();
    if (watcher.joinable()) watcher.join();
    if (!result.started)
        Log(LogLevel::Warn, "cannot start " + CommandText(argv) + ": " + result.error);
    else
        Log(LogLevel::Info, "exit " + std::to_string(result.exitCode) + (result.stopped ? " (stopped)" : ""));
    return result;
}

}  // namespace lanyue
