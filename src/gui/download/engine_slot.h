#pragma once

#include <string>

namespace lanyue {

class DownloadEngine;
class EngineRegistry;
struct DownloadTask;

// The engine and task record of one open download window. Windows open at the same time
// hold different slots; a closed window's slot, engine included, serves the next one.
// The registry keeps every engine for the whole run.
class EngineSlot {
public:
    EngineSlot(EngineRegistry& registry, const std::string& windowName);
    ~EngineSlot();
    EngineSlot(const EngineSlot&) = delete;
    EngineSlot& operator=(const EngineSlot&) = delete;

    [[nodiscard]] DownloadEngine& Engine() const { return engine_; }
    [[nodiscard]] DownloadTask& Task() const { return task_; }

private:
    std::string key_;
    DownloadEngine& engine_;
    DownloadTask& task_;
};

}  // namespace lanyue
