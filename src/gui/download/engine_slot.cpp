/*
 * Takes a key for a window, looks up its engine and task by it, and gives the key back on
 * destruction.
 */
#include "gui/download/engine_slot.h"

#include "gui/host/engine_registry.h"

namespace lanyue {

EngineSlot::EngineSlot(EngineRegistry& registry, const std::string& windowName)
    : registry_(registry),
      key_(registry.TakeKey(windowName)),
      engine_(registry.Engine(key_)),
      task_(registry.Task(key_)) {}

EngineSlot::~EngineSlot() {
    registry_.ReturnKey(key_);
}

}  // namespace lanyue
