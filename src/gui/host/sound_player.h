#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "gui/host/host.h"

namespace lanyue {

class SoundBank;
class SoundModule;

// The sound module is looked for next to the program (the build tree) and in ../lib/lanyue
// beside the program's folder (an installed program).
[[nodiscard]] QStringList SoundModuleCandidates();
// Loads the sound module once; null when it or one of its libraries cannot be loaded, and
// `error` (when given) then says why.
[[nodiscard]] SoundModule* LoadSoundModule(QString* error);

// Plays the two embedded sounds; stays silent where the system has no audio output or the
// sound module cannot be loaded. Qt Multimedia comes in with the module, when the first
// sound plays on a system that has somewhere to play it.
class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    void Play(Sound sound);

private:
    bool Ready();

    bool checked_ = false;
    std::unique_ptr<SoundBank> bank_;
};

}  // namespace lanyue
