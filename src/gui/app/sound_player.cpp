/*
 * Plays two short sounds, loading them on the first Play. Without an audio output at that moment
 * nothing is loaded and each Play returns silently.
 */
#include "gui/app/sound_player.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace lanyue {
namespace {

std::unique_ptr<QSoundEffect> Load(const char* resource) {
    auto effect = std::make_unique<QSoundEffect>();
    effect->setSource(QUrl(QString::fromLatin1(resource)));
    effect->setLoopCount(1);
    return effect;
}

}  // namespace

SoundPlayer::SoundPlayer() = default;
SoundPlayer::~SoundPlayer() = default;

bool SoundPlayer::Ready() {
    // The device check runs once and its answer is kept, so an output plugged in later is not
    // noticed.
    if (!checked_) {
        checked_ = true;
        available_ = !QMediaDevices::audioOutputs().isEmpty();
        if (available_) {
            start_ = Load("qrc:/sounds/start.wav");
            click_ = Load("qrc:/sounds/click.wav");
        }
    }
    return available_;
}

void SoundPlayer::Play(Sound sound) {
    if (!Ready()) return;
    QSoundEffect* effect = sound == Sound::Start ? start_.get() : click_.get();
    // Stopping first makes a sound that is still playing start again from its beginning.
    effect->stop();
    effect->play();
}

}  // namespace lanyue
