#include "core/text/cutters.h"

#include <cstring>  // memmem, a GNU extension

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

bool IsAsciiLetter(unsigned char c) {
    return Fold(c) >= 'a' && Fold(c) <= 'z';
}

// Tells character starts apart from second bytes without stepping over the text from its
// beginning each time. A byte that is not a lead byte always ends a character, so the byte
// after it starts one; inside a run of lead-range bytes the starts alternate. Questions must
// come in rising order: `known_` is a start at or before the last position asked about,
// which bounds every backward look and keeps a whole pass over the text linear.
class CharStarts {
public:
    explicit CharStarts(std::string_view s) : s_(s) {}

    bool IsStart(size_t i) {
        size_t runStart = known_;
        for (size_t j = i; j > known_; --j) {
            if (!IsLeadByte(static_cast<unsigned char>(s_[j - 1]))) {
                runStart = j;
                break;
            }
        }
        const bool start = (i - runStart) % 2 == 0;
        known_ = start ? i : i + 1;  // otherwise i is the second byte of a pair
        return start;
    }
    // After a match that began at a start and ended on a character's end.
    void Known(size_t start) { known_ = start; }

private:
    std::string_view s_;
    size_t known_ = 0;
};

// The next occurrence of the bytes of `needle` at or after `from`. glibc's memmem skips
// ahead on pairs of bytes; string_view::find stops at every copy of the first byte.
size_t FindBytes(std::string_view s, std::string_view needle, size_t from) {
    const void* at = memmem(s.data() + from, s.size() - from, needle.data(), needle.size());
    return at == nullptr ? std::string_view::npos
                         : static_cast<size_t>(static_cast<const char*>(at) - s.data());
}

// The next byte at or after `from` that could begin a match of `needle`: its first byte,
// in either case when that is a letter and case is ignored.
size_t NextCandidate(std::string_view s, std::string_view needle, size_t from, bool ignoreCase) {
    const auto first = static_cast<unsigned char>(needle[0]);
    if (!ignoreCase || !IsAsciiLetter(first)) return s.find(needle[0], from);
    const char lower = static_cast<char>(Fold(first));
    const char both[] = {lower, static_cast<char>(lower - 32)};
    return s.find_first_of(std::string_view(both, 2), from);
}

// 0-based index of the first character start at or after `from` where `needle` (not empty)
// matches, or npos. Candidates come from the library's byte search; each is checked as a
// character start and matched character by character.
size_t FindFrom(std::string_view s, std::string_view needle, size_t from, bool ignoreCase,
                CharStarts& starts) {
    bool anyLetter = false;
    if (ignoreCase) {
        for (char c : needle) anyLetter = anyLetter || IsAsciiLetter(static_cast<unsigned char>(c));
    }
    // Without letters in the needle, ignoring case changes nothing: look for the whole needle.
    const bool whole = !anyLetter;
    while (from < s.size() && s.size() - from >= needle.size()) {
        const size_t at = whole ? FindBytes(s, needle, from) : NextCandidate(s, needle, from, ignoreCase);
        if (at == std::string_view::npos || s.size() - at < needle.size()) return std::string_view::npos;
        if (starts.IsStart(at) && MatchAt(s, at, needle, ignoreCase)) return at;
        from = at + 1;
    }
    return std::string_view::npos;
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
    CharStarts starts(source);
    size_t at = FindFrom(source, needle, static_cast<size_t>(from - 1), ignoreCase, starts);
    return at == std::string_view::npos ? -1 : static_cast<long>(at) + 1;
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

void RemoveTextInPlace(std::string& text, std::string_view removal) {
    if (removal.empty()) return;
    // One pass: move what lies between the matches forward over them; the search goes on
    // behind each match, which ends on a character's end, so joined text is not searched
    // again. Writing stays behind the search, which reads only text not yet moved.
    CharStarts starts(text);
    char* const bytes = text.data();
    size_t from = 0;
    size_t kept = 0;
    auto keep = [&](size_t end) {
        if (kept != from) std::memmove(bytes + kept, bytes + from, end - from);
        kept += end - from;
    };
    for (size_t at; (at = FindFrom(text, removal, from, false, starts)) != std::string_view::npos;) {
        keep(at);
        from = at + removal.size();
        starts.Known(from);
    }
    if (from == 0) return;  // nothing removed
    keep(text.size());
    text.resize(kept);
}

std::string RemoveTexts(std::string_view source, std::initializer_list<std::string_view> texts) {
    std::string current(source);
    int count = 0;
    for (std::string_view t : texts) {
        if (++count > 10) break;
        RemoveTextInPlace(current, t);
    }
    return current;
}

std::string UpToZero(std::string bytes) {
    auto z = bytes.find('\0');
    if (z != std::string::npos) bytes.resize(z);
    return bytes;
}

}  // namespace lanyue
