#include <gtest/gtest.h>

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
