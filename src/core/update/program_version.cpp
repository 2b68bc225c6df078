#include "core/update/program_version.h"

#include "core/version.h"

namespace lanyue {
namespace {

constexpr std::string_view kFullWidthBlank = "\u3000";

// Drops spaces, ASCII and full-width (U+3000), from both ends; a tab or a line break stays, and
// makes another version.
std::string_view TrimSpacesAnyWidth(std::string_view text) {
    while (true) {
        if (text.starts_with(' '))
            text.remove_prefix(1);
        else if (text.starts_with(kFullWidthBlank))
            text.remove_prefix(kFullWidthBlank.size());
        else if (text.ends_with(' '))
            text.remove_suffix(1);
        else if (text.ends_with(kFullWidthBlank))
            text.remove_suffix(kFullWidthBlank.size());
        else
            return text;
    }
}

}  // namespace

std::string ProgramVersion() {
    return kProgramVersion;
}

bool SameVersion(std::string_view installedUtf8, std::string_view onlineUtf8) {
    return TrimSpacesAnyWidth(installedUtf8) == TrimSpacesAnyWidth(onlineUtf8);
}

UpdateStanding CompareWithOnline(std::string_view installedUtf8, std::string_view onlineUtf8) {
    if (TrimSpacesAnyWidth(onlineUtf8).empty()) return UpdateStanding::Offline;
    return SameVersion(installedUtf8, onlineUtf8) ? UpdateStanding::UpToDate : UpdateStanding::Newer;
}

}  // namespace lanyue
