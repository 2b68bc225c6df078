#pragma once

#include <string>

namespace lanyue {

// The per-user cookie store of page requests made without a cookie text of their
// own: a Netscape-format file $XDG_DATA_HOME/lanyue/cookies.txt (by default under
// ~/.local/share). The folder and file are created on demand, the file readable by
// its owner only. Empty when no such place can be made.
[[nodiscard]] std::string CookieJarPath();

}  // namespace lanyue
