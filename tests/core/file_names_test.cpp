/*
 * Checks the functions that turn names from outside, and the clock, into file names and save
 * paths. Inputs are written as UTF-8 and pass through Gbk, because these functions work on GB18030
 * bytes. FixedFolderSavePath gets real folders, as it creates one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/centre/fixed_targets.h"
#include "core/text/file_names.h"
#include "core/text/gbk.h"
#include "support/temp_dir.h"

namespace lanyue {
namespace {

// The name is cut after the last slash, backslash or drive colon, and at an embedded NUL, so
// "a.exe\0/evil" gives "a.exe". Names that are only dots become empty, but dots inside a longer
// name stay.
TEST(BareFileName, KeepsOnlyAHarmlessLastComponent) {
    const struct {
        std::string name, bare;
    } cases[] = {
        {"2345pic_k31178.exe", "2345pic_k31178.exe"},
        {"\\定时关机.zip", "定时关机.zip"},
        {"..\\..\\x", "x"},
        {"../../x", "x"},
        {"/etc/x", "x"},
        {"a/b\\c.zip", "c.zip"},
        {"C:x.exe", "x.exe"},
        {"C:\\Windows\\system32\\x.dll", "x.dll"},
        {"d:", ""},
        {"..", ""},
        {".", ""},
        {"dir/", ""},
        {"dir/..", ""},
        {"", ""},
        {"..x", "..x"},
        {"v1.0..zip", "v1.0..zip"},
        {std::string("a.exe\0/evil", 11), "a.exe"},
    };
    for (const auto& c : cases) EXPECT_EQ(BareFileName(Gbk(c.name)), Gbk(c.bare)) << c.name;

    // 乗 is 0x81 0x5C in GB18030: its trail byte is no separator.
    EXPECT_EQ(BareFileName(Gbk("乗务表.zip")), Gbk("乗务表.zip"));
    // 0x5C is also the backslash. A byte-by-byte search would cut inside 乗 and return ".zip".
    EXPECT_EQ(BareFileName(Gbk("x\\乗.zip")), Gbk("乗.zip"));
}

TEST(FixedFolderSavePath, CreatesTheSubFolderAndKeepsTheFileInside) {
    test::TempDir dir;
    const auto downloads = dir.Path() / "下载";
    const auto path = FixedFolderSavePath(downloads, Gbk("\\..\\截图工具.zip"));
    EXPECT_EQ(path, downloads / "Lanyue" / "截图工具.zip");
    EXPECT_TRUE(std::filesystem::is_directory(downloads / "Lanyue"));
    // A second call finds the folder there.
    EXPECT_EQ(FixedFolderSavePath(downloads, "a.exe"), downloads / "Lanyue" / "a.exe");

    // A name with nothing usable left gives an empty path, not the folder itself.
    EXPECT_TRUE(FixedFolderSavePath(downloads, "..").empty());
    EXPECT_TRUE(FixedFolderSavePath(downloads, "").empty());

    // A plain file where the folder should be: no path rather than a write elsewhere.
    const auto blocked = dir.Path() / "blocked";
    std::filesystem::create_directories(blocked);
    { std::ofstream(blocked / "Lanyue") << "x"; }
    EXPECT_TRUE(FixedFolderSavePath(blocked, "a.exe").empty());
}

// The text leaves out trailing zero parts, and the name needs its 分. At 12:00:00 the text stops at
// 时, so only the suffix remains; at 12:00:07 it contains 0分 and the name is complete.
TEST(AttachmentToolDefaultName, CutsTheDateTimeTextUpToItsMinutes) {
    const struct {
        LocalDateTime time;
        std::string text, name;
    } cases[] = {
        {{2013, 11, 23, 12, 30, 15}, "2013年11月23日12时30分15秒", "11月23日12时30分下载版本"},
        {{2013, 11, 23, 12, 30, 0}, "2013年11月23日12时30分", "11月23日12时30分下载版本"},
        {{2013, 11, 23, 12, 0, 0}, "2013年11月23日12时", "分下载版本"},
        {{2013, 11, 23, 12, 0, 7}, "2013年11月23日12时0分7秒", "11月23日12时0分下载版本"},
        {{2013, 1, 2, 0, 0, 0}, "2013年1月2日", "分下载版本"},
        {{2013, 1, 2, 0, 5, 0}, "2013年1月2日0时5分", "1月2日0时5分下载版本"},
        {{2014, 12, 31, 23, 59, 59}, "2014年12月31日23时59分59秒", "12月31日23时59分下载版本"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeText(c.time), Gbk(c.text)) << c.text;
        EXPECT_EQ(AttachmentToolDefaultName(c.time), Gbk(c.name)) << c.text;
    }
}

}  // namespace
}  // namespace lanyue
