#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "core/download/download_engine.h"

namespace lanyue {

// The download engines and task records of the download windows, one of each per window,
// kept for the whole run. The exit routine releases them all, which stops whatever still runs.
class EngineRegistry {
public:
    // The engine of the download window `window`, made on first use.
    DownloadEngine& Engine(const std::string& window) {
        auto& engine = engines_[window];
        if (!engine) engine = std::make_shared<DownloadEngine>();
        return *engine;
    }
    // The task record of `window`, with the engine's defaults until the window fills it.
    DownloadTask& Task(const std::string& window) { return tasks_[window]; }

    [[nodiscard]] std::size_t EngineCount() const { return engines_.size(); }

    // An engine releases itself when it is destroyed.
    void ReleaseAll() { engines_.clear(); }

private:
    std::map<std::string, std::shared_ptr<DownloadEngine>> engines_;
    std::map<std::string, DownloadTask> tasks_;
};

}  // namespace lanyue
