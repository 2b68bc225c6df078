#pragma once

#include <optional>
#include <string>

namespace lanyue {

inline constexpr const char* kSelfDeletionBatchName = "DEL.bat";

// The batch file that deletes the old program, then itself: GBK text, CR LF between its 1298
// lines and none after the last. The old program's path (UTF-8) is written in double quotes so
// that a path with blanks names exactly one file; a percent sign is doubled so that cmd does not
// expand it. Nothing when the path cannot name exactly that one file in a quoted batch argument:
// it holds a double quote, a line break, a wildcard (* or ?) or bytes that are no UTF-8.
[[nodiscard]] std::optional<std::string> SelfDeletionBatch(const std::string& oldProgramPath);

}  // namespace lanyue
