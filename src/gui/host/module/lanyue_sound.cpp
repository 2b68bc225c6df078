// The sound module: Qt Multimedia behind the SoundModule interface. Loaded by the program when
// the first sound plays; see gui/host/sound_module.h.
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <memory>
#include <vector>

#include "gui/host/sound_module.h"

namespace lanyue {
namespace {

// Holds one effect per source, in the order of the list, so a source's position there is its index
// here.
class EffectBank : public SoundBank {
public:
    explicit EffectBank(const QStringList& sources) {
        for (const QString& source : sources) {
            auto effect = std::make_unique<QSoundEffect>();
            effect->setSource(QUrl(source));
            effect->setLoopCount(1);
            effects_.push_back(std::move(effect));
        }
    }

    void Play(int index) override {
        if (QSoundEffect* effect = At(index)) {
            // Cuts off a play still under way, so the sound starts again from its beginning.
            effect->stop();
            effect->play();
        }
    }

    // While a source is still loading, this and Failed are both false.
    bool Loaded(int index) const override {
        const QSoundEffect* effect = At(index);
        return effect != nullptr && effect->status() == QSoundEffect::Ready;
    }

    bool Failed(int index) const override {
        const QSoundEffect* effect = At(index);
        // An index outside the bank counts as failed, not as still loading.
        return effect == nullptr || effect->status() == QSoundEffect::Error;
    }

private:
    QSoundEffect* At(int index) const {
        // With three effects, 0 to 2 are valid, while -1 and 3 give null.
        if (index < 0 || index >= static_cast<int>(effects_.size())) return nullptr;
        return effects_[index].get();
    }

    std::vector<std::unique_ptr<QSoundEffect>> effects_;
};

class Module : public SoundModule {
public:
    bool HasAudioOutput() override { return !QMediaDevices::audioOutputs().isEmpty(); }
    // The new bank is handed over as a raw pointer; the module keeps no record of it.
    SoundBank* CreateBank(const QStringList& sources) override { return new EffectBank(sources); }
};

}  // namespace
}  // namespace lanyue

extern "C" Q_DECL_EXPORT lanyue::SoundModule* lanyue_sound_module(int interfaceVersion) {
    // LoadModule takes this null as a version mismatch and goes on to its next candidate.
    if (interfaceVersion != lanyue::kSoundModuleInterface) return nullptr;
    static lanyue::Module module;
    return &module;
}
