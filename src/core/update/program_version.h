#pragma once

#include <string>
#include <string_view>

namespace lanyue {

// The version of this build of the program (UTF-8), for example "3.11.12".
[[nodiscard]] std::string ProgramVersion();

// Whether the installed and the online version are the same once blanks (ASCII and full-width)
// around either are dropped. Any other difference, a lower online version included, is a new one.
[[nodiscard]] bool SameVersion(std::string_view installedUtf8, std::string_view onlineUtf8);

}  // namespace lanyue
