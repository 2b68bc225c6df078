/*
 * Filters page text byte by byte before it reaches a terminal. TerminalText splits at line feeds
 * and passes each piece through TerminalLine, so the line feed is the one control that survives.
 */
#include "cli/terminal_text.h"

namespace lanyue::cli {

std::string TerminalLine(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F) continue;
        // U+0080..U+009F are encoded as C2 80..C2 9F
        if (c == 0xC2 && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            // C2 9B is dropped as a pair, while C2 A9 falls through and both its bytes are kept.
            if (next >= 0x80 && next <= 0x9F) {
                ++i;
                continue;
            }
        }
        out += static_cast<char>(c);
    }
    return out;
}

std::string TerminalText(std::string_view utf8) {
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t end = utf8.find('\n', start);
        out += TerminalLine(utf8.substr(start, end == std::string_view::npos ? end : end - start));
        // A final line break is kept: "a\n" gives "a", the break, then an empty last piece.
        if (end == std::string_view::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

}  // namespace lanyue::cli
