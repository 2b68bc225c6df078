#include "gui/host/sound_player.h"

#include <unistd.h>
#include <QAudioDevice>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace lanyue {
namespace {

// Qt plays through a sound server (PulseAudio or PipeWire's replacement for it) or onto
// sound-card devices; with neither there is nothing to ask, and asking costs memory.
bool AudioSystemPresent() {
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) return true;
    QStringList sockets = {"/run/pulse/native", "/var/run/pulse/native",
                           QString("/run/user/%1/pulse/native").arg(getuid())};
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) sockets << runtime + "/pulse/native";
    for (const QString& socket : sockets)
        if (QFileInfo::exists(socket)) return true;
    return !QDir("/dev/snd").entryList({"pcmC*"}, QDir::System).isEmpty();
}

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
    if (!checked_) {
        checked_ = true;
        available_ = AudioSystemPresent() && !QMediaDevices::audioOutputs().isEmpty();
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
    effect->stop();
    effect->play();
}

}  // namespace lanyue
