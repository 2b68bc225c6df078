/*
 * Checks the two ways the four ROM columns are filled: from the releases of a list page and from
 * keyed lines of the info page. The walk finds a release by its marker, takes version, date and
 * both packages, and removes what it took before it looks for the next one. Removal works on text
 * across the whole page, so releases that share a date affect each other. The small helpers build
 * the addresses that go into a page and the entry expected back, which keeps both sides in step.
 */
#include <gtest/gtest.h>

#include "core/rom/phone_model.h"
#include "core/rom/rom_entry.h"
#include "core/text/gbk.h"
#include "rom_test_pages.h"

namespace lanyue {
namespace {

using test::Entry;
using test::ListPage;
using test::Release;

// The blank at the end belongs to the marker. Without it the version would begin with that blank,
// as the development test below shows.
const std::string kMi2Stable = "小米手机2/2S MIUI V5稳定版 ";

std::string Exe(const std::string& v) {
    return "http://bigota.example.com/" + v + "/aries_images_" + v + "_4.1_cn.exe";
}
std::string Zip(const std::string& v) {
    return "http://bigota.example.com/" + v + "/miui_MI2_" + v + "_4.1.zip";
}
// A file name is the part after the first underscore, without the extension: for A1,
// "aries_images_A1_4.1_cn.exe" gives "images_A1_4.1_cn" and "miui_MI2_A1_4.1.zip" gives
// "MI2_A1_4.1".
RomEntry Expected(const std::string& v, const std::string& date) {
    return Entry(v, date, Exe(v), "images_" + v + "_4.1_cn", Zip(v), "MI2_" + v + "_4.1");
}

TEST(ListPageWalk, FourNewestReleasesOfTheFixturePage) {
    const std::string page = test::FixturePage("mi2_stable.html");
    // Stops here if the fixture could not be read; otherwise the columns would fail one after
    // another and hide the cause.
    ASSERT_FALSE(page.empty());
    RomColumns columns = ListPageWalk(page, Gbk(kMi2Stable));
    EXPECT_EQ(columns[0], Expected("JLB22.0", "2014-01-10"));
    EXPECT_EQ(columns[1], Expected("JLB21.0", "2013-12-20"));
    EXPECT_EQ(columns[2], Expected("JLB20.0", "2013-12-02"));
    EXPECT_EQ(columns[3], Expected("JLB19.0", "2013-11-15"));
}

// A2 takes 2013-12-10 and the removal erases it from A3 as well. A3 then picks up the next date
// left, 2013-11-01, which belongs to A4, and A4 finds none. Versions and packages are not shifted.
TEST(ListPageWalk, SameDateIsErasedForBothReleases) {
    std::string releases;
    for (auto [v, d] :
         {std::pair{"A1", "2013-12-20"}, {"A2", "2013-12-10"}, {"A3", "2013-12-10"}, {"A4", "2013-11-01"}})
        releases += Release(kMi2Stable, v, d, Exe(v), Zip(v));
    RomColumns columns = ListPageWalk(Gbk(ListPage("A1", releases)), Gbk(kMi2Stable));
    EXPECT_EQ(columns[0], Expected("A1", "2013-12-20"));
    EXPECT_EQ(columns[1], Expected("A2", "2013-12-10"));
    EXPECT_EQ(columns[2], Expected("A3", "2013-11-01"));  // the next different date
    EXPECT_EQ(columns[3], Expected("A4", ""));
}

TEST(ListPageWalk, FewerThanFourLeavesTrailingColumnsEmpty) {
    std::string releases = Release(kMi2Stable, "B1", "2013-12-20", Exe("B1"), Zip("B1")) +
                           Release(kMi2Stable, "B2", "2013-12-01", Exe("B2"), Zip("B2"));
    RomColumns columns = ListPageWalk(Gbk(ListPage("B1", releases)), Gbk(kMi2Stable));
    EXPECT_EQ(columns[0], Expected("B1", "2013-12-20"));
    EXPECT_EQ(columns[1], Expected("B2", "2013-12-01"));
    EXPECT_EQ(columns[2], RomEntry{});
    EXPECT_EQ(columns[3], RomEntry{});

    // An empty page is valid input and gives four empty columns.
    EXPECT_EQ(ListPageWalk("", Gbk(kMi2Stable)), RomColumns{});
}

TEST(ListPageWalk, ThousandsOfReleasesYieldTheSameFourAsTheFirstFive) {
    // Every removal reaches the whole page, so releases further down must not change what
    // the first four columns take; the second release of a day tests the date removal too.
    std::string first, all;
    for (int i = 0; i < 3000; ++i) {
        const std::string v = "JLB" + std::to_string(9000 - i) + ".0";
        // In the day, i - i / 4 stands still at each later multiple of 4: i = 3 and i = 4 both
        // give 13, so the fourth and fifth releases share a date.
        const std::string date =
            "20" + std::to_string(13 - i / 300 % 10) + "-11-" + std::to_string(10 + (i - i / 4) % 18);
        const std::string release = Release(kMi2Stable, v, date, Exe(v), Zip(v));
        // Five releases are one more than the columns hold, so the short page already contains the
        // pair with the same date.
        if (i < 5) first += release;
        all += release;
    }
    const RomColumns expected = ListPageWalk(Gbk(ListPage("JLB9000.0", first)), Gbk(kMi2Stable));
    // Pins one column to known values, since two walks that both came back empty would also be
    // equal.
    EXPECT_EQ(expected[0], Expected("JLB9000.0", "2013-11-10"));
    EXPECT_EQ(ListPageWalk(Gbk(ListPage("JLB9000.0", all)), Gbk(kMi2Stable)), expected);
}

TEST(ListPageWalk, AddressWithoutUnderscoreOrEndGivesNoFileName) {
    // The first address has no underscore and the second has one but does not end in .zip. Both
    // addresses are kept and both names stay empty; the search must not run on into the addresses
    // of C2, which would match.
    std::string releases = Release(kMi2Stable, "C1", "2013-12-20", "http://dl.example.com/full.exe",
                                   "http://dl.example.com/C1/miui_rom.bin") +
                           Release(kMi2Stable, "C2", "2013-12-01", Exe("C2"), Zip("C2"));
    RomColumns columns = ListPageWalk(Gbk(ListPage("C1", releases)), Gbk(kMi2Stable));
    EXPECT_EQ(columns[0], Entry("C1", "2013-12-20", "http://dl.example.com/full.exe", "",
                                "http://dl.example.com/C1/miui_rom.bin", ""));
    EXPECT_EQ(columns[1], Expected("C2", "2013-12-01"));
}

TEST(ListPageWalk, DevelopmentMarkerKeepsTheBlankAfterIt) {
    // This marker has no blank at its end, so the version comes back as " 4.1.10" with the blank
    // in front.
    const std::string marker = "小米手机3 MIUI V5";
    std::string releases =
        Release(marker, " 4.1.10", "2014-01-10", "http://d.example.com/4.1.10/pisces_4.1.10.exe",
                "http://d.example.com/4.1.10/miui_MI3_4.1.10.zip");
    RomColumns columns = ListPageWalk(Gbk(ListPage("4.1.10", releases)), Gbk(marker));
    EXPECT_EQ(columns[0], Entry(" 4.1.10", "2014-01-10", "http://d.example.com/4.1.10/pisces_4.1.10.exe",
                                "4.1.10", "http://d.example.com/4.1.10/miui_MI3_4.1.10.zip", "MI3_4.1.10"));
}

TEST(FallbackFill, KeysAndTheirEndMarkers) {
    // Values contain single dashes so that the two end markers can be told apart: a reader that
    // stops at "-" cuts them short, one that waits for "--" does not.
    const std::string info =
        Gbk("小米2或2S稳第一列周期和更新日期：JLB22.0-稳定--"
            "小米2或2S稳第一列线刷下载地址：http://dl.example.com/x-y_z.exe--"
            "小米2或2S稳第一列线刷文件名：x-y_z--"
            "小米2或2S稳第四列卡刷下载地址：http://dl.example.com/p-q_r.zip--"
            "小米2或2S稳第四列卡刷文件名：p-q_r--"
            "小米3稳第一列周期和更新日期：JXC-1--"
            "小米3稳第一列线刷下载地址：http://dl.example.com/x-y_z.exe--"
            "小米3稳第一列线刷文件名：x-y_z--"
            "小米3开第二列卡刷下载地址：http://dl.example.com/d-e_f.zip--"
            "小米3开第二列卡刷文件名：d-e_f--"
            "小米2或2S开第一列线刷下载地址：http://dl.example.com/dev_1.exe--");

    RomColumns given;
    // The info text has a version for this column but no date. The date handed in has to come
    // through unchanged beside the values filled from the text.
    given[0].date = Gbk("2014-01-10");
    RomColumns mi2 = FallbackFill(info, *FindPhoneModel("mi2"), RomChannel::Stable, given);
    EXPECT_EQ(mi2[0],
              Entry("JLB22.0-稳定", "2014-01-10", "http://dl.example.com/x-y_z.exe", "x-y_z", "", ""));
    EXPECT_EQ(mi2[1], RomEntry{});
    EXPECT_EQ(mi2[3], Entry("", "", "", "", "http://dl.example.com/p-q_r.zip", "p-q_r"));

    // Stable addresses and file names of 小米3 end at a single "-"; versions never do.
    RomColumns mi3 = FallbackFill(info, *FindPhoneModel("mi3"), RomChannel::Stable);
    EXPECT_EQ(mi3[0], Entry("JXC-1", "", "http://dl.example.com/x", "x", "", ""));
    RomColumns mi3dev = FallbackFill(info, *FindPhoneModel("mi3"), RomChannel::Development);
    EXPECT_EQ(mi3dev[1], Entry("", "", "", "", "http://dl.example.com/d-e_f.zip", "d-e_f"));

    RomColumns mi2dev = FallbackFill(info, *FindPhoneModel("mi2"), RomChannel::Development);
    // Stable and development keys differ in one character, 稳 against 开, so this address must not
    // show up in the stable columns above.
    EXPECT_EQ(mi2dev[0].lineUrl, Gbk("http://dl.example.com/dev_1.exe"));
}

TEST(FallbackFill, RedmiPrefixesNeverMeet) {
    const std::string info = Gbk("红米联通开第一列周期和更新日期：1.1.1--红米联通开第一列卡刷文件名：u_1--");
    // Both keys in the text belong to redmi-cu. Asked for redmi-cm, the same text must leave the
    // columns wholly empty.
    EXPECT_EQ(FallbackFill(info, *FindPhoneModel("redmi-cm"), RomChannel::Development), RomColumns{});
    RomColumns cu = FallbackFill(info, *FindPhoneModel("redmi-cu"), RomChannel::Development);
    EXPECT_EQ(cu[0], Entry("1.1.1", "", "", "", "", "u_1"));
}

}  // namespace
}  // namespace lanyue
