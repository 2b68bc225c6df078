#include "core/text/cutters.h"

#include "core/text/gbk.h"

namespace lanyue {
namespace {

unsigned char Fold(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Does needle match source at byte index i? Double-byte characters of the source
// compare as whole units and exactly; single bytes may fold ASCII case.
bool MatchAt(std::string_view s, size_t i, std::string_view n, bool ignoreCase) {
    size_t k = 0;
    while (k < n.size()) {
        if (i >= s.size()) return false;
        auto c = static_cast<unsigned char>(s[i]);
        if (IsLeadByte(c) && i + 1 < s.size()) {
            if (k + 1 >= n.size() || s[i] != n[k] || s[i + 1] != n[k + 1]) return false;
            i += 2;
            k += 2;
            continue;
        }
        auto d = static_cast<unsigned char>(n[k]);
        if (ignoreCase ? Fold(c) != Fold(d) : c != d) return false;
        ++i;
        ++k;
    }
    return true;
}

size_t CharWidth(std::string_view s, size_t i) {
    return (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    size_t start = 0;
    for (size_t p = text.find(from); p != std::string_view::npos; p = text.find(from, start)) {
        out.append(text.substr(start, p - start)).append(to);
        start = p + from.size();
    }
    return out.append(text.substr(start));
}

}  // namespace

long FindText(std::string_view source, std::string_view needle, long from, bool ignoreCase) {
    if (needle.empty()) return 1;
    if (from < 1) from = 1;
    for (size_t i = 0; i < source.size(); i += CharWidth(source, i)) {
        if (static_cast<long>(i) + 1 < from) continue;
        if (source.size() - i < needle.size()) break;
        if (MatchAt(source, i, needle, ignoreCase)) return static_cast<long>(i) + 1;
    }
    return -1;
}

std::string TextBetween(std::string_view source, std::string left, std::string right) {
    static const std::string kQuoteMarker = Gbk("#引号");
    left = ReplaceAll(left, kQuoteMarker, "\"");
    right = ReplaceAll(right, kQuoteMarker, "\"");
    long p = FindText(source, left, 1, true);
    long s = p == -1 ? -1 : p + static_cast<long>(left.size());
    long q = FindText(source, right, s, true);
    if (s == -1 || q == -1 || q <= s) return {};
    return std::string(source.substr(static_cast<size_t>(s - 1), static_cast<size_t>(q - s)));
}

std::string TextAfterMarker(std::string_view source, std::string_view left, std::string_view right) {
    long p = FindText(source, left, 1, false);
    if (p == -1) return {};
    long s = p + static_cast<long>(left.size());
    long q = FindText(source, right, s, false);
    if (q == -1 || q < s) return {};
    return std::string(source.substr(static_cast<size_t>(s - 1), static_cast<size_t>(q - s)));
}

std::string RemoveTexts(std::string_view source, std::initializer_list<std::string_view> texts) {
    std::string current(source);
    int count = 0;
    for (std::string_view t : texts) {
        if (++count > 10) break;
        if (t.empty()) continue;
        std::string next;
        next.reserve(current.size());
        for (size_t i = 0; i < current.size();) {
            if (current.size() - i >= t.size() && MatchAt(current, i, t, false)) {
                i += t.size();
                continue;
            }
            size_t w = CharWidth(current, i);
            next.append(current, i, w);
            i += w;
        }
        current = std::move(next);
    }
    return current;
}

std::string UpToZero(std::string bytes) {
    auto z = bytes.find('\0');
    if (z != std::string::npos) bytes.resize(z);
    return bytes;
}

}  // namespace lanyue
