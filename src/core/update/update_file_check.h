#pragma once

#include <cstdint>
#include <string>

namespace lanyue {

// What a downloaded new program may be used for. Only a Verified file may be opened, and only
// then may the old program be deleted.
enum class UpdateFileVerdict {
    Verified,
    Incomplete,        // the engine did not report it complete, or its size is not the announced one
    ChecksumMismatch,  // complete, but not the release the update page names
};

// What the user is told when the new file is refused (UTF-8).
inline constexpr const char* kUpdateIncompleteText = "更新未完成";
inline constexpr const char* kChecksumFailedText = "校验失败";

// Checks the file at `path` after the engine's Ended event. `announcedSize` is the length the
// engine reported (0 or less: none was announced). `expectedChecksum` is the update page's value;
// when it is empty only completeness counts, otherwise the file's SHA-256 must equal it (hex,
// either case), and a value that is no SHA-256 matches no file.
[[nodiscard]] UpdateFileVerdict VerifyUpdateFile(const std::string& path, bool engineComplete,
                                                 int64_t announcedSize, const std::string& expectedChecksum);

// kUpdateIncompleteText or kChecksumFailedText; empty for Verified.
[[nodiscard]] std::string UpdateFileVerdictText(UpdateFileVerdict verdict);

}  // namespace lanyue
