#pragma once

#include <string>
#include <string_view>

namespace lanyue {

// Page texts are GB18030 byte strings; source literals and terminals are UTF-8.
// Malformed input bytes become '?' instead of failing the whole conversion.
[[nodiscard]] std::string Utf8ToGb18030(std::string_view utf8);
[[nodiscard]] std::string Gb18030ToUtf8(std::string_view gb);

// Short form for literals that are searched in page text: Gbk("发布日期：").
[[nodiscard]] inline std::string Gbk(std::string_view utf8) {
    return Utf8ToGb18030(utf8);
}

// A lead byte of a GB18030 multi-byte character; the byte after it is never a
// character start of its own (four-byte forms step as two pairs).
[[nodiscard]] inline bool IsLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

}  // namespace lanyue
