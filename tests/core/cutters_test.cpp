#include <gtest/gtest.h>

#include <random>

#include "core/text/cutters.h"
#include "core/text/gbk.h"

namespace lanyue {
namespace {

struct CutCase {
    const char* name;
    std::string source, left, right, between, afterMarker;
};

TEST(Cutters, TableOfCases) {
    const std::string quote = "\"";
    const CutCase cases[] = {
        {"em tag case ignored only by TextBetween", "x<EM>v5</em>y", "<em>", "</em>", "v5", ""},
        {"quote marker in the left marker", "href=\"abc\" x", Gbk("href=#引号"), quote, "abc", ""},
        {"right marker only before left", "]x[abc", "[", "]", "", ""},
        {"missing long left marker", "abc", "nothere", "c", "", ""},
        {"empty left cuts before the first right", "abc]d", "", "]", "abc", "abc"},
        {"empty right gives empty", "abc", "a", "", "", ""},
        {"keyed text exact case", Gbk("DUZuzi版本：3.11.12--"), Gbk("DUZuzi版本："), "-", "3.11.12",
         "3.11.12"},
        {"right equals position after left", "ab", "a", "b", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextBetween(c.source, c.left, c.right), c.between) << c.name;
        EXPECT_EQ(TextAfterMarker(c.source, c.left, c.right), c.afterMarker) << c.name;
    }
}

TEST(Cutters, NeverMatchesOnTrailByte) {
    // 丂 is 0x81 0x40 in GB18030: its trail byte is '@'. 乣 is 0x81 0x60: its trail byte is '`'.
    const std::string source = Gbk("丂乣") + "@v`x]";
    EXPECT_EQ(FindText(source, "@", 1, false), 5);
    EXPECT_EQ(TextBetween(source, "`", "]"), "x");
    // Trail byte 0x61 ('a') must not fold against 'A'.
    const std::string withA = Gbk("乤") + "Ab";  // 乤 = 0x81 0x61
    EXPECT_EQ(FindText(withA, "a", 1, true), 3);
}

TEST(Cutters, CaseFoldingIsAsciiOnly) {
    EXPECT_EQ(FindText("ABC", "abc", 1, true), 1);
    EXPECT_EQ(FindText("ABC", "abc", 1, false), -1);
    EXPECT_EQ(FindText("\xC4", "\xE4", 1, true), -1);  // Latin-1 style letters never fold
}

// The searches the cutters make, written the plain way: step over the source character by
// character from its start and try the needle at each character.
namespace plain {

bool MatchAt(const std::string& s, size_t i, const std::string& n, bool ignoreCase) {
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    for (size_t k = 0; k < n.size();) {
        if (i >= s.size()) return false;
        auto c = static_cast<unsigned char>(s[i]);
        if (IsLeadByte(c) && i + 1 < s.size()) {
            if (k + 1 >= n.size() || s[i] != n[k] || s[i + 1] != n[k + 1]) return false;
            i += 2, k += 2;
        } else {
            auto d = static_cast<unsigned char>(n[k]);
            if (ignoreCase ? fold(c) != fold(d) : c != d) return false;
            ++i, ++k;
        }
    }
    return true;
}

size_t Width(const std::string& s, size_t i) {
    return IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

long Find(const std::string& s, const std::string& n, long from, bool ignoreCase) {
    for (size_t i = 0; i < s.size(); i += Width(s, i)) {
        if (static_cast<long>(i) + 1 >= from && MatchAt(s, i, n, ignoreCase)) return static_cast<long>(i) + 1;
    }
    return -1;
}

std::string Remove(const std::string& s, const std::string& t) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (MatchAt(s, i, t, false)) {
            i += t.size();
        } else {
            out.append(s, i, Width(s, i));
            i += Width(s, i);
        }
    }
    return out;
}

}  // namespace plain

// Sources and needles from a few bytes that make trouble: lead bytes in runs, trail bytes
// that look like ASCII letters or quotes, letters of both cases, a byte that never leads.
TEST(Cutters, SearchesAndRemovalsAgreeWithTheCharacterByCharacterWalk) {
    const unsigned char alphabet[] = {'a',  'A',  'b',  '"',  '<',  0x81, 0xB7,
                                      0xA2, 0xFE, 0xFF, 0x40, 0x61, 0x30};
    std::mt19937 random(20131122);
    auto text = [&](size_t most) {
        std::string t(random() % (most + 1), ' ');
        for (char& c : t) c = static_cast<char>(alphabet[random() % sizeof alphabet]);
        return t;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string source = text(24);
        // Half the needles are cut from the source, so that most searches have near misses.
        std::string needle = text(4);
        if (round % 2 == 0 && !source.empty()) {
            const size_t at = random() % source.size();
            needle = source.substr(at, 1 + random() % 4);
        }
        if (needle.empty()) continue;
        for (long from = 0; from <= static_cast<long>(source.size()) + 1; ++from) {
            for (bool ignoreCase : {false, true}) {
                ASSERT_EQ(FindText(source, needle, from, ignoreCase),
                          plain::Find(source, needle, from, ignoreCase))
                    << testing::PrintToString(source) << " " << testing::PrintToString(needle) << " from "
                    << from << (ignoreCase ? " ignoring case" : "");
            }
        }
        ASSERT_EQ(RemoveTexts(source, {needle}), plain::Remove(source, needle))
            << testing::PrintToString(source) << " " << testing::PrintToString(needle);
    }
}

TEST(Cutters, RemoveTexts) {
    EXPECT_EQ(RemoveTexts("aabb", {"ab"}), "ab");  // joined text is not searched again
    EXPECT_EQ(RemoveTexts("abcabc", {"", "b", ""}), "acac");
    EXPECT_EQ(RemoveTexts("abc", {"", ""}), "abc");
    EXPECT_EQ(RemoveTexts("abcd", {"bc", "ad"}), "");  // later texts see earlier results
    EXPECT_EQ(RemoveTexts("abcd", {"ad", "bc"}), "ad");
    EXPECT_EQ(RemoveTexts("ABab", {"ab"}), "AB");  // exact case
    const std::string trail = Gbk("丂") + "@";
    EXPECT_EQ(RemoveTexts(trail, {"@"}), Gbk("丂"));
}

TEST(Gbk, RoundTripAndBadBytes) {
    EXPECT_EQ(Gbk("发布日期："), "\xB7\xA2\xB2\xBC\xC8\xD5\xC6\xDA\xA3\xBA");
    EXPECT_EQ(Gb18030ToUtf8(Gbk("澜岳 ok")), "澜岳 ok");
    EXPECT_EQ(Utf8ToGb18030("a\xFF"
                            "b"),
              "a?b");
}

}  // namespace
}  // namespace lanyue
