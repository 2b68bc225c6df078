#include "gui/download/engine_slot.h"

#include <set>

#include "gui/host/engine_registry.h"

namespace lanyue {
namespace {

std::set<std::string>& KeysInUse() {
    static std::set<std::string> keys;
    return keys;
}

std::string FreeKey(const std::string& windowName) {
    std::string key = windowName;
    for (int n = 2; KeysInUse().count(key) != 0; ++n) key = windowName + " " + std::to_string(n);
    KeysInUse().insert(key);
    return key;
}

}  // namespace

EngineSlot::EngineSlot(EngineRegistry& registry, const std::string& windowName)
    : key_(FreeKey(windowName)), engine_(registry.Engine(key_)), task_(registry.Task(key_)) {}

EngineSlot::~EngineSlot() {
    KeysInUse().erase(key_);
}

}  // namespace lanyue
