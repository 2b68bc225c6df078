#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lanyue {

// The last component of a file name that came from outside (a share page, a server, the
// software page), so that it can only name a file inside the folder it is joined to: both
// separators cut, a leading drive such as "C:" dropped, "." and ".." refused. GB18030 in and
// out; a trail byte that happens to be 0x5C is not a separator. Empty when nothing is left.
[[nodiscard]] std::string BareFileName(std::string_view name);

// Where a fixed-folder download window saves: <downloadFolder>/Lanyue/<bare name>. The
// sub-folder is created when missing. Empty when the name has nothing bare in it or the
// folder cannot be made. `gbName` is GB18030; the path on disk is UTF-8.
[[nodiscard]] std::filesystem::path FixedFolderSavePath(const std::filesystem::path& downloadFolder,
                                                        std::string_view gbName);

}  // namespace lanyue
