#pragma once

#include <string>

namespace lanyue {

class DownloadEngine;
class EngineRegistry;
struct DownloadTask;

// The engine and task record of one open download window, held while the window lives
// (EngineRegistry::TakeKey). The registry outlives every slot.
class EngineSlot {
public:
    EngineSlot(EngineRegistry& registry, const std::string& windowName);
    ~EngineSlot();
    EngineSlot(const EngineSlot&) = delete;
    EngineSlot& operator=(const EngineSlot&) = delete;

    [[nodiscard]] DownloadEngine& Engine() const { return engine_; }
    [[nodiscard]] DownloadTask& Task() const { return task_; }

private:
    EngineRegistry& registry_;
    std::string key_;
    DownloadEngine& engine_;
    DownloadTask& task_;
};

}  // namespace lanyue
