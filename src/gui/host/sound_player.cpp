/*
 * Plays two sounds through a module that is loaded at the first play. Play asks Ready, which once
 * per player looks for an audio system, loads the module and has it create the bank. After that
 * only the bank's presence counts: a failure leaves it null, and later plays return silently
 * without another attempt.
 */
#include "gui/host/sound_player.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "core/log/log.h"
#include "gui/host/module_library.h"
#include "gui/host/sound_module.h"

namespace lanyue {
namespace {

const QString kModuleFile = QStringLiteral("lanyue_sound.so");

// The bank's order: Sound::Start, Sound::Click.
const QStringList kSources = {QStringLiteral("qrc:/sounds/start.wav"),
                              QStringLiteral("qrc:/sounds/click.wav")};

// Qt plays through a sound server (PulseAudio or PipeWire's replacement for it) or onto
// sound-card devices; with neither there is nothing to ask, and asking costs memory.
bool AudioSystemPresent() {
    // A named server may run on another machine, where no local socket would show it.
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) return true;
    QStringList sockets = {"/run/pulse/native", "/var/run/pulse/native",
                           QString("/run/user/%1/pulse/native").arg(getuid())};
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) sockets << runtime + "/pulse/native";
    for (const QString& socket : sockets)
        if (QFileInfo::exists(socket)) return true;
    // Device nodes are not regular files, so the listing needs QDir::System to include them.
    return !QDir("/dev/snd").entryList({"pcmC*"}, QDir::System).isEmpty();
}

}  // namespace

QStringList SoundModuleCandidates() {
    return ModuleCandidates(kModuleFile);
}

SoundModule* LoadSoundModule(QString* error) {
    return LoadModule<SoundModule>(
        SoundModuleCandidates(), kSoundModuleEntry, kSoundModuleInterface, [](SoundModule&) {}, error);
}

// Constructor and destructor are defined here because unique_ptr needs the complete SoundBank,
// which the header only declares.
SoundPlayer::SoundPlayer() = default;
SoundPlayer::~SoundPlayer() = default;

bool SoundPlayer::Ready() {
    if (!checked_) {
        checked_ = true;
        if (!AudioSystemPresent()) return false;
        QString error;
        SoundModule* module = LoadSoundModule(&error);
        if (module == nullptr) {
            Log(LogLevel::Warn, "sounds stay silent: " + error.toStdString());
            return false;
        }
        if (module->HasAudioOutput()) bank_.reset(module->CreateBank(kSources));
    }
    return bank_ != nullptr;
}

void SoundPlayer::Play(Sound sound) {
    if (!Ready()) return;
    // The indexes must follow the order of kSources.
    bank_->Play(sound == Sound::Start ? 0 : 1);
}

}  // namespace lanyue
