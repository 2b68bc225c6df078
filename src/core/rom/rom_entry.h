#pragma once

#include <array>
#include <string>

#include "core/rom/phone_model.h"

namespace lanyue {

// One column of a channel; GB18030 texts, empty when the page or key gives nothing.
struct RomEntry {
    std::string version;
    std::string date;
    std::string lineUrl;
    std::string lineFile;
    std::string cardUrl;
    std::string cardFile;

    bool operator==(const RomEntry&) const = default;
};

using RomColumns = std::array<RomEntry, 4>;

struct ChannelFill {
    std::string latest;  // the latest-release line, GB18030
    RomColumns entries;
    // False when the entries came from the information page alone, which carries no
    // dates: the window's date labels then keep what they show.
    bool datesRead = false;
};

// Walks a list page (GB18030) with the channel's title marker (GB18030).
[[nodiscard]] RomColumns ListPageWalk(const std::string& page, const std::string& marker);

// Entries from the information page's keys; `dates` are kept as given.
[[nodiscard]] RomColumns FallbackFill(const std::string& infoText, const PhoneModel& model,
                                      RomChannel channel, RomColumns entries = {});

// The address of the model's list page for the channel (rom_site + list path).
[[nodiscard]] std::string ListPageAddress(const PhoneModel& model, RomChannel channel);

// Fills from a list page already read, falling back to the information page text `infoText`.
[[nodiscard]] ChannelFill FillChannelFromPage(const PhoneModel& model, RomChannel channel,
                                              const std::string& page, const std::string& infoText);

// Reads the model's list page for the channel (rom_site + list path) and fills it,
// falling back to the information page text `infoText`.
[[nodiscard]] ChannelFill FillChannel(const PhoneModel& model, RomChannel channel,
                                      const std::string& infoText);

}  // namespace lanyue
