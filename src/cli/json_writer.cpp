/*
 * Builds a quoted JSON literal in one pass over the bytes, escaping quotes, backslashes and
 * control characters and copying the rest unchanged.
 */
#include "cli/json_writer.h"

#include <cstdio>

namespace lanyue::cli {

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char ch = utf8[i];
        auto c = static_cast<unsigned char>(ch);
        // C1 controls (U+0080..U+009F, encoded C2 80..C2 9F) are escaped like C0 ones, so that
        // printed JSON holds nothing a terminal acts on.
        if (c == 0xC2 && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", next);
                out += buf;
                ++i;
                continue;
            }
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    // Bytes from 0x80 up land here one by one, so longer UTF-8 characters stay
                    // intact.
                    out += ch;
                }
        }
    }
    return out + "\"";
}

}  // namespace lanyue::cli
