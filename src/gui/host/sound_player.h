#pragma once

#include <memory>

#include "gui/host/host.h"

class QSoundEffect;

namespace lanyue {

// Plays the two embedded sounds; stays silent where the system has no audio output.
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
    bool available_ = false;
    std::unique_ptr<QSoundEffect> start_;
    std::unique_ptr<QSoundEffect> click_;
};

}  // namespace lanyue
