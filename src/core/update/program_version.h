#pragma once

#include <string>
#include <string_view>

namespace lanyue {

// The version of this build of the program (UTF-8), for example "3.11.12".
[[nodiscard]] std::string ProgramVersion();

// Whether the installed and the online version are the same once blanks (ASCII and full-width)
// around either are dropped.
[[nodiscard]] bool SameVersion(std::string_view installedUtf8, std::string_view onlineUtf8);

// Where the installed program stands against the update page.
enum class UpdateStanding {
    UpToDate,  // the same version
    Newer,     // a higher version online: the only one ever offered
    // A lower version online, or one that cannot be ordered against the installed one: never
    // offered nor saved, so that an old signed release replayed on the page cannot roll the
    // program back.
    Older,
    Offline,  // the page gave no version (blanks only or nothing): it was not read
};
// Versions are dot-separated decimal numbers ("3.11.12"), compared number by number; a missing
// number counts as 0. A text of any other form is never higher than the installed version.
[[nodiscard]] UpdateStanding CompareWithOnline(std::string_view installedUtf8, std::string_view onlineUtf8);

}  // namespace lanyue
