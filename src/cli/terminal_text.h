#pragma once

#include <string>
#include <string_view>

namespace lanyue::cli {

// UTF-8 page text made safe for one line of a terminal: C0 and C1 control characters and DEL
// are dropped, so a page cannot move the cursor, retitle the terminal or break a table row.
[[nodiscard]] std::string TerminalLine(std::string_view utf8);

// The same for text of several lines: its line breaks stay, every other control goes.
[[nodiscard]] std::string TerminalText(std::string_view utf8);

}  // namespace lanyue::cli
