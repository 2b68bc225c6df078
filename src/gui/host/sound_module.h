#pragma once

// What the program and its sound module (lanyue_sound, loaded when the first sound plays) say
// to each other. The module links Qt Multimedia and nothing of the program, so a run without
// sound never maps Qt Multimedia, its sound-server client or its codec libraries. Header only.

#include <QString>
#include <QStringList>

namespace lanyue {

// Sounds decoded and ready to play, in the order they were asked for.
class SoundBank {
public:
    virtual ~SoundBank() = default;

    // Plays sound `index` once, from its beginning (an earlier play of it stops).
    virtual void Play(int index) = 0;
    // True once sound `index` is decoded; false while it loads or when it cannot be read.
    [[nodiscard]] virtual bool Loaded(int index) const = 0;
    // True when sound `index` could not be read or decoded.
    [[nodiscard]] virtual bool Failed(int index) const = 0;
};

class SoundModule {
public:
    virtual ~SoundModule() = default;

    // Whether Qt Multimedia finds a device to play on.
    [[nodiscard]] virtual bool HasAudioOutput() = 0;
    // Starts loading the WAV files at `sources` (qrc: or file: addresses). The caller owns
    // the bank; it plays on the default output.
    [[nodiscard]] virtual SoundBank* CreateBank(const QStringList& sources) = 0;
};

// The module's one exported symbol: returns its SoundModule, or null when the module was
// built against another version of this header.
inline constexpr int kSoundModuleInterface = 1;
inline constexpr const char* kSoundModuleEntry = "lanyue_sound_module";
using SoundModuleEntry = SoundModule* (*)(int interfaceVersion);

}  // namespace lanyue
