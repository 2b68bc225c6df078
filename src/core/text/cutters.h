#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace lanyue {

// Every text here is a GB18030 byte string; positions are 1-based and a failed
// search yields -1. Searches step over double-byte characters as units.

// 1-based position of needle in source at or after `from`, or -1. An empty needle
// is found at position 1. Case folding, when asked, covers ASCII letters only.
[[nodiscard]] long FindText(std::string_view source, std::string_view needle, long from, bool ignoreCase);

// The general cutter: case ignored, "#引号" in either marker stands for a double quote.
[[nodiscard]] std::string TextBetween(std::string_view source, std::string left, std::string right);

// The exact-case cutter for keyed texts; no quote substitution.
[[nodiscard]] std::string TextAfterMarker(std::string_view source, std::string_view left,
                                          std::string_view right);

// Removes every occurrence of each non-empty text in turn (exact case), up to ten.
// A pass continues behind each removal, so joined text is not searched again.
[[nodiscard]] std::string RemoveTexts(std::string_view source, std::initializer_list<std::string_view> texts);

// RemoveTexts of one text, in place: the list walk's removals from pages of megabytes.
void RemoveTextInPlace(std::string& text, std::string_view removal);

// Text up to (not including) the first zero byte.
[[nodiscard]] std::string UpToZero(std::string bytes);

}  // namespace lanyue
