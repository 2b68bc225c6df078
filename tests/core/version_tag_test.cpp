#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/update/program_version.h"
#include "core/update/version_tag.h"

namespace lanyue {
namespace {

TEST(VersionTag, MonthAndDayWithoutLeadingZeros) {
    EXPECT_EQ(VersionTag(11, 23), "11月23日版本");
    EXPECT_EQ(VersionTag(3, 5), "3月5日版本");
    EXPECT_EQ(VersionTag(1, 10), "1月10日版本");
}

TEST(NewProgramPath, ReplacesTheLastFourCharactersByTheTag) {
    struct Case {
        std::string chosen;
        std::set<std::string> existing;
        std::string expected;
    };
    const std::string tag = VersionTag(11, 23);
    const Case cases[] = {
        {"/home/u/DUZuzi(墨川).exe", {}, "/home/u/DUZuzi(墨川)11月23日版本.exe"},
        {"/home/u/DUZuzi(墨川).exe",
         {"/home/u/DUZuzi(墨川)11月23日版本.exe"},
         "/home/u/DUZuzi(墨川)11月23日版本1.exe"},
        // The second name is taken without a further test.
        {"/home/u/DUZuzi(墨川).exe",
         {"/home/u/DUZuzi(墨川)11月23日版本.exe", "/home/u/DUZuzi(墨川)11月23日版本1.exe"},
         "/home/u/DUZuzi(墨川)11月23日版本1.exe"},
        {"/d/abc.zip", {}, "/d/abc11月23日版本.exe"},
        // Four characters, not four bytes: no half character is left behind.
        {"/d/新版本墨川", {}, "/d/新11月23日版本.exe"},
        {"/d/a墨川", {}, "/d11月23日版本.exe"},
        {"ab", {}, "11月23日版本.exe"},
    };
    for (const auto& c : cases) {
        std::set<std::string> asked;
        const auto exists = [&](const std::string& p) {
            asked.insert(p);
            return c.existing.count(p) > 0;
        };
        EXPECT_EQ(NewProgramPath(c.chosen, tag, exists), c.expected) << c.chosen;
        EXPECT_EQ(asked.size(), 1u) << c.chosen;
    }
}

TEST(SameVersion, BlanksAroundDoNotCountAnythingElseDoes) {
    struct Case {
        std::string online;
        bool same;
    };
    const Case cases[] = {
        {"3.11.12", true},    {"3.11.12 ", true},  {"  3.11.12", true}, {"\u30003.11.12\u3000", true},
        {"3.11.12\t", false}, {"3.11.1", false},   {"3.12.1", false},   {"3.10.30", false},
        {"", false},          {"3.11.12-", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SameVersion("3.11.12", c.online), c.same) << c.online;
}

// One decision for the start-up check, the manual check and lanyue-cli: only a higher version
// online is offered; a lower one, or one that cannot be ordered, never is.
TEST(CompareWithOnline, OnlyAHigherVersionIsNewer) {
    struct Case {
        std::string online;
        UpdateStanding standing;
    };
    const Case cases[] = {
        {"3.11.12", UpdateStanding::UpToDate},
        {" 3.11.12\u3000", UpdateStanding::UpToDate},
        {"3.12.1", UpdateStanding::Newer},
        {"3.11.13", UpdateStanding::Newer},
        {"3.11.100", UpdateStanding::Newer},  // numbers, not texts: 100 > 12
        {"10.0", UpdateStanding::Newer},
        {"3.11.12.1", UpdateStanding::Newer},
        {" 4 ", UpdateStanding::Newer},
        {"99999999999999999999999.0", UpdateStanding::Newer},  // longer than any integer type
        {"3.11.11", UpdateStanding::Older},
        {"3.10.30", UpdateStanding::Older},
        {"3.9.99", UpdateStanding::Older},  // 9 < 11 though "9" > "11"
        {"3.11", UpdateStanding::Older},
        {"2.99.99", UpdateStanding::Older},
        {"0003.0011.0011", UpdateStanding::Older},
        // the same numbers written otherwise: no higher version, so not offered
        {"3.11.012", UpdateStanding::Older},
        {"3.11.12.0", UpdateStanding::Older},
        // not a version: never offered
        {"3.11.12\t", UpdateStanding::Older},
        {"v3.12.1", UpdateStanding::Older},
        {"3.12.", UpdateStanding::Older},
        {".3.12", UpdateStanding::Older},
        {"3..12", UpdateStanding::Older},
        {"3.12 1", UpdateStanding::Older},
        {"３.１２.１", UpdateStanding::Older},  // full-width digits
        {"新版本", UpdateStanding::Older},
        {"", UpdateStanding::Offline},
        {"  \u3000 ", UpdateStanding::Offline},
    };
    for (const auto& c : cases) EXPECT_EQ(CompareWithOnline("3.11.12", c.online), c.standing) << c.online;
    // An installed version that is not one is never behind anything.
    EXPECT_EQ(CompareWithOnline("dev", "3.12.1"), UpdateStanding::Older);
}

}  // namespace
}  // namespace lanyue
