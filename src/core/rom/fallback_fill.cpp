/*
 * Fills the four columns of a channel from the information page text, cutting each value out
 * between the model's key and the end marker that TextsOf supplies.
 */
#include "core/rom/rom_entry.h"
#include "core/rom/rom_texts.h"
#include "core/text/cutters.h"

namespace lanyue {

RomColumns FallbackFill(const std::string& infoText, const PhoneModel& model, RomChannel channel,
                        RomColumns entries) {
    const auto& keys = TextsOf(model).keys[static_cast<int>(channel)];
    auto cut = [&](int column, EntryField field) {
        const InfoKey& k = keys[column][static_cast<int>(field)];
        return TextBetween(infoText, k.key, k.end);
    };
    // The date is not touched, having no EntryField; the other five fields are overwritten, even
    // with an empty text.
    for (int column = 0; column < 4; ++column) {
        RomEntry& e = entries[column];
        e.version = cut(column, EntryField::Version);
        e.lineUrl = cut(column, EntryField::LineUrl);
        e.lineFile = cut(column, EntryField::LineFile);
        e.cardUrl = cut(column, EntryField::CardUrl);
        e.cardFile = cut(column, EntryField::CardFile);
    }
    return entries;
}

}  // namespace lanyue
