/*
 * Reduces an outside file name to its bare last part and builds a save path in the Lanyue
 * sub-folder from it. The name stays GB18030 while it is cut and becomes UTF-8 only for the path
 * on disk.
 */
#include "core/text/file_names.h"

#include <system_error>

#include "core/text/gbk.h"

namespace lanyue {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string BareFileName(std::string_view name) {
    name = name.substr(0, name.find('\0'));  // page texts end at their first zero byte
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Pairs are skipped whole because a trail byte can equal a backslash: 0x81 0x5C is one
        // character, not a place to cut.
        if (IsLeadByte(c) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (c == '/' || c == '\\') start = i + 1;
    }
    std::string_view last = name.substr(start);
    // Must come before the dot test: "a/C:.." is cut to "C:..", then to "..", and only then
    // refused.
    if (last.size() >= 2 && IsAsciiLetter(last[0]) && last[1] == ':') last.remove_prefix(2);
    if (last == "." || last == "..") return {};
    return std::string(last);
}

std::filesystem::path FixedFolderSavePath(const std::filesystem::path& downloadFolder,
                                          std::string_view gbName) {
    const std::string bare = BareFileName(gbName);
    if (bare.empty()) return {};
    const std::filesystem::path folder = downloadFolder / "Lanyue";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) return {};
    return folder / std::filesystem::path(Gb18030ToUtf8(bare));
}

}  // namespace lanyue
