#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/download/download_engine.h"

namespace lanyue {

// The download engines and task records of the download windows, kept for the whole run, and
// which of them open windows hold. The exit routine releases the engines, which stops whatever
// still runs.
class EngineRegistry {
public:
    // A key no open window holds: `windowName` itself, else "windowName 2", "windowName 3"...
    // Windows open at the same time thus drive different engines, and a closed window's key,
    // engine included, serves the next window of its name.
    [[nodiscard]] std::string TakeKey(const std::string& windowName) {
        std::string key = windowName;
        for (int n = 2; keysInUse_.count(key) != 0; ++n) key = windowName + " " + std::to_string(n);
        keysInUse_.insert(key);
        return key;
    }
    void ReturnKey(const std::string& key) { keysInUse_.erase(key); }

    // The engine of `key`, made on first use.
    DownloadEngine& Engine(const std::string& key) {
        auto& engine = engines_[key];
        if (!engine) engine = std::make_shared<DownloadEngine>();
        return *engine;
    }
    // The task record of `key`, with the engine's defaults until the window fills it.
    DownloadTask& Task(const std::string& key) { return tasks_[key]; }

    // An engine releases itself when it is destroyed.
    void ReleaseAll() { engines_.clear(); }

private:
    std::set<std::string> keysInUse_;
    std::map<std::string, std::shared_ptr<DownloadEngine>> engines_;
    std::map<std::string, DownloadTask> tasks_;
};

}  // namespace lanyue
