// Download windows open together drive engines of their own; a closed window's engine serves
// the next window of its name; the registry keeps the engines until the exit routine.
#include <gtest/gtest.h>

#include <memory>

#include "core/download/download_engine.h"
#include "gui/download/engine_slot.h"
#include "gui/host/engine_registry.h"

namespace lanyue::test {
namespace {

TEST(EngineRegistry, WindowsOpenTogetherHoldDifferentEnginesAndAFreedOneIsReused) {
    EngineRegistry registry;
    auto first = std::make_unique<EngineSlot>(registry, "CommonDownloadWindow");
    auto second = std::make_unique<EngineSlot>(registry, "CommonDownloadWindow");
    EngineSlot other(registry, "DriverDownloadWindow");
    EXPECT_NE(&first->Engine(), &second->Engine());
    EXPECT_NE(&first->Task(), &second->Task());
    EXPECT_NE(&other.Engine(), &first->Engine());
    EXPECT_NE(&other.Engine(), &second->Engine());

    DownloadEngine* secondEngine = &second->Engine();
    DownloadTask* secondTask = &second->Task();
    second.reset();
    EngineSlot third(registry, "CommonDownloadWindow");
    EXPECT_EQ(&third.Engine(), secondEngine);
    EXPECT_EQ(&third.Task(), secondTask);
    EXPECT_NE(&third.Engine(), &first->Engine());

    first.reset();
    EngineSlot fourth(registry, "CommonDownloadWindow");
    EXPECT_NE(&fourth.Engine(), &third.Engine());
}

TEST(EngineRegistry, KeysAreTheWindowNameThenNumbered) {
    EngineRegistry registry;
    EXPECT_EQ(registry.TakeKey("W"), "W");
    EXPECT_EQ(registry.TakeKey("W"), "W 2");
    EXPECT_EQ(registry.TakeKey("W"), "W 3");
    registry.ReturnKey("W 2");
    EXPECT_EQ(registry.TakeKey("W"), "W 2");
    EXPECT_EQ(registry.TakeKey("V"), "V");
}

// Two registries (two programs' states, or two tests) never share keys.
TEST(EngineRegistry, RegistriesKeepTheirOwnKeys) {
    EngineRegistry a;
    EngineRegistry b;
    EngineSlot inA(a, "W");
    EngineSlot inB(b, "W");
    EXPECT_EQ(a.TakeKey("W"), "W 2");
    EXPECT_EQ(b.TakeKey("W"), "W 2");
}

}  // namespace
}  // namespace lanyue::test
