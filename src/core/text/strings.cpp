/*
 * Small helpers for byte strings that may hold GB18030 text; each works on its arguments alone and
 * returns a new value.
 */
#include "core/text/strings.h"

#include "core/text/gbk.h"

namespace lanyue {

std::string TrimBlanks(std::string_view text) {
    // These bytes all lie below 0x30, the lowest byte a GB18030 multi-byte character can contain,
    // so trimming cannot split a character.
    constexpr std::string_view kBlanks = " \t\r\n";
    auto b = text.find_first_not_of(kBlanks);
    if (b == std::string_view::npos) return {};
    auto e = text.find_last_not_of(kBlanks);
    return std::string(text.substr(b, e - b + 1));
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (IsLeadByte(c) && i + 1 < out.size()) {
            // The second byte of a pair can fall in the range of A to Z: 0x81 0x41 must stay as it
            // is.
            ++i;
        } else if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        }
    }
    return out;
}

std::vector<std::string> SplitItems(std::string_view text, std::string_view separator) {
    std::vector<std::string> items;
    size_t start = 0;
    // With "," as separator, "a,,b," gives "a" and "b". When no separator is left, end becomes the
    // text size, so start moves past it and the loop stops.
    while (start <= text.size()) {
        auto end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) items.emplace_back(text.substr(start, end - start));
        start = end + separator.size();
    }
    return items;
}

std::string JoinItems(const std::vector<std::string>& items, std::string_view separator) {
    std::string joined;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) joined += separator;
        joined += items[i];
    }
    return joined;
}

bool EndsWith(std::string_view text, std::string_view end) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace lanyue
