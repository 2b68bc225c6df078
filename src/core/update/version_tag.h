#pragma once

#include <functional>
#include <string>

namespace lanyue {

// The save dialog of the update download: default name, filter and extension (UTF-8).
inline constexpr const char* kUpdateSaveName = "DUZuzi(墨川)";
inline constexpr const char* kUpdateSaveFilter = "*.exe|*.*.exe";
inline constexpr const char* kUpdateSaveExtension = "exe";

// The date tag of a new program's name: month, "月", day, "日版本", without leading zeros
// (11, 23 -> "11月23日版本"). UTF-8.
[[nodiscard]] std::string VersionTag(int month, int day);

// VersionTag of today's local date.
[[nodiscard]] std::string TodayVersionTag();

// Where the new program is saved: the chosen path without its last four characters (normally
// the ".exe" the dialog adds), the tag and ".exe"; when that file exists, the tag and "1.exe"
// instead, without a further test. Characters are counted as UTF-8 code points, so a name
// never loses half a character.
[[nodiscard]] std::string NewProgramPath(const std::string& chosenPath, const std::string& versionTag,
                                         const std::function<bool(const std::string&)>& fileExists);

}  // namespace lanyue
