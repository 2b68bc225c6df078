// The sound module as the program loads it: the module just built, the program's embedded
// sounds read through it, and the handshake that refuses a module of another version.
#include <gtest/gtest.h>

#include <QLibrary>
#include <QTemporaryDir>
#include <memory>

#include "gui/host/sound_module.h"
#include "gui/host/sound_player.h"
#include "gui/look/resources_init.h"
#include "wait_for.h"

namespace lanyue {
namespace {

class SoundModuleTest : public ::testing::Test {
protected:
    void TearDown() override { qunsetenv("LANYUE_MODULE_DIR"); }
};

TEST_F(SoundModuleTest, BuiltModuleLoadsAndAnswersOnlyItsOwnInterface) {
    QString error;
    SoundModule* module = LoadSoundModule(&error);
    ASSERT_NE(module, nullptr) << error.toStdString();
    EXPECT_EQ(LoadSoundModule(nullptr), module);  // loaded once

    QLibrary library(LANYUE_SOUND_MODULE);
    auto entry = reinterpret_cast<SoundModuleEntry>(library.resolve(kSoundModuleEntry));
    ASSERT_NE(entry, nullptr) << library.errorString().toStdString();
    EXPECT_EQ(entry(kSoundModuleInterface), module);
    EXPECT_EQ(entry(kSoundModuleInterface + 1), nullptr);
}

// The module reads the sounds out of the program's own resources; a source that is not there
// fails instead of hanging.
TEST_F(SoundModuleTest, ModuleDecodesTheEmbeddedSounds) {
    InitResources();
    SoundModule* module = LoadSoundModule(nullptr);
    ASSERT_NE(module, nullptr);
    std::unique_ptr<SoundBank> bank(
        module->CreateBank({"qrc:/sounds/start.wav", "qrc:/sounds/click.wav", "qrc:/sounds/none.wav"}));
    for (int index = 0; index < 3; ++index)
        ASSERT_TRUE(WaitFor([&] { return bank->Loaded(index) || bank->Failed(index); })) << index;
    EXPECT_TRUE(bank->Loaded(0));
    EXPECT_TRUE(bank->Loaded(1));
    EXPECT_TRUE(bank->Failed(2));
    EXPECT_FALSE(bank->Loaded(2));
    // playing without an output device, or an index that is not there, does nothing
    bank->Play(1);
    bank->Play(7);
}

TEST_F(SoundModuleTest, MissingModuleIsReportedAndThePlayerStaysSilent) {
    QTemporaryDir folder;
    const QString missing = folder.filePath("lanyue_sound.so");
    qputenv("LANYUE_MODULE_DIR", folder.path().toUtf8());
    QString error;
    EXPECT_EQ(LoadSoundModule(&error), nullptr);
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    SoundPlayer player;
    player.Play(Sound::Start);
    player.Play(Sound::Click);
}

TEST(SoundModuleCandidates, NextToTheProgramThenTheInstalledLibraryFolder) {
    const QStringList candidates = SoundModuleCandidates();
    ASSERT_EQ(candidates.size(), 2);
    EXPECT_TRUE(candidates[0].endsWith("/lanyue_sound.so"));
    EXPECT_TRUE(candidates[1].endsWith("/lib/lanyue/lanyue_sound.so"));
}

}  // namespace
}  // namespace lanyue
