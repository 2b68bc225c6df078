#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lanyue {

// The byte-string helpers every reader of page text and key files shares.

// Blanks, tabs and line ends cut from both ends.
[[nodiscard]] std::string TrimBlanks(std::string_view text);

// ASCII letters lower-cased; the bytes of double-byte characters are left alone.
[[nodiscard]] std::string AsciiLower(std::string_view text);

// The non-empty pieces between the separators, in order.
[[nodiscard]] std::vector<std::string> SplitItems(std::string_view text, std::string_view separator);

// The items with `separator` between them.
[[nodiscard]] std::string JoinItems(const std::vector<std::string>& items, std::string_view separator);

[[nodiscard]] bool EndsWith(std::string_view text, std::string_view end);

}  // namespace lanyue
