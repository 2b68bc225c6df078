#pragma once

#include <string>
#include <string_view>

namespace lanyue {

// The version of this build of the program (UTF-8), for example "3.11.12".
[[nodiscard]] std::string ProgramVersion();

// Whether the installed and the online version are the same once blanks (ASCII and full-width)
// around either are dropped. Any other difference, a lower online version included, is a new one.
[[nodiscard]] bool SameVersion(std::string_view installedUtf8, std::string_view onlineUtf8);

// Where the installed program stands against the update page.
enum class UpdateStanding {
    UpToDate,  // the same version
    Newer,     // any other version online
    Offline,   // the page gave no version (blanks only or nothing): it was not read
};
[[nodiscard]] UpdateStanding CompareWithOnline(std::string_view installedUtf8, std::string_view onlineUtf8);

}  // namespace lanyue
