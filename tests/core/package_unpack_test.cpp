#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/flash/package_unpack.h"
#include "support/flash_packages.h"
#include "support/temp_dir.h"

namespace lanyue {
namespace {

namespace fs = std::filesystem;
using test::ArchiveItem;
using Type = ArchiveItem::Type;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What is left in `dir` besides the archive.
std::vector<std::string> LeftBeside(const test::TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(dir.Path()))
        if (item.path().filename() != "p.tgz") names.push_back(item.path().filename().string());
    return names;
}

TEST(PackageUnpack, UnpacksIntoAFreshFolderBesideThePackage) {
    test::TempDir dir;
    const std::string image(300000, '\x5a');
    test::WriteTgz(dir.File("p.tgz"), {{"./", "", Type::Directory},
                                       {"top/", "", Type::Directory},
                                       {"top/flash_all.sh", "fastboot $* reboot\n"},
                                       {"top/images/boot.img", image},
                                       {"top/images/same.img", "", Type::Hardlink, "top/images/boot.img"},
                                       {"top/images/alias.img", "", Type::Symlink, "boot.img"}});
    Unpacking unpacking = UnpackPackage(dir.File("p.tgz"), dir.Path().string());
    ASSERT_TRUE(unpacking.folder) << unpacking.refusal;
    const fs::path root = unpacking.folder->Path();
    EXPECT_EQ(root.parent_path(), dir.Path());
    EXPECT_EQ(Slurp(root / "top/images/boot.img"), image);
    EXPECT_EQ(Slurp(root / "top/images/same.img"), image);
    EXPECT_TRUE(fs::is_symlink(root / "top/images/alias.img"));
    EXPECT_EQ(Slurp(root / "top/flash_all.sh"), "fastboot $* reboot\n");

    const std::string path = root.string();
    unpacking.folder.reset();
    EXPECT_FALSE(fs::exists(path)) << "the folder goes with its last owner";
}

TEST(PackageUnpack, RefusesTheWholePackageForOneUnsafeEntry) {
    struct Case {
        const char* what;
        ArchiveItem item;
        const char* why;
    };
    const std::vector<Case> cases{
        {"absolute", {"/tmp/lanyue-escaped", "x"}, "绝对路径"},
        {"dot-dot", {"top/../../lanyue-escaped", "x"}, "含有 .."},
        {"dot-dot inside", {"top/images/../../x", "x"}, "含有 .."},
        {"character device", {"top/null", "", Type::CharDevice}, "设备文件"},
        {"fifo", {"top/pipe", "", Type::Fifo}, "设备文件"},
        {"absolute symlink", {"top/images/boot.img", "", Type::Symlink, "/etc/passwd"}, "链接"},
        {"escaping symlink", {"top/images/up", "", Type::Symlink, "../../.."}, "链接"},
        {"hard link outside", {"top/images/h", "", Type::Hardlink, "/etc/passwd"}, "链接"},
        {"hard link to nothing unpacked",
         {"top/images/h", "", Type::Hardlink, "top/images/later.img"},
         "链接"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        // The unsafe entry comes after good ones, so a writer that wrote as it went would leave them.
        test::WriteTgz(dir.File("p.tgz"), {{"top/", "", Type::Directory},
                                           {"top/flash_all.sh", "fastboot $* reboot\n"},
                                           {"top/images/boot0.img", std::string(70000, 'b')},
                                           c.item,
                                           {"top/images/later.img", "later"}});
        const Unpacking unpacking = UnpackPackage(dir.File("p.tgz"), dir.Path().string());
        EXPECT_FALSE(unpacking.folder) << c.what;
        EXPECT_NE(unpacking.refusal.find(c.why), std::string::npos) << c.what << ": " << unpacking.refusal;
        EXPECT_TRUE(LeftBeside(dir).empty()) << c.what << ": nothing unpacked is left";
    }
    EXPECT_FALSE(fs::exists("/tmp/lanyue-escaped"));
}

TEST(PackageUnpack, RefusesWhatIsNoArchive) {
    test::TempDir dir;
    std::ofstream(dir.File("p.tgz")) << "not an archive at all";
    const Unpacking unpacking = UnpackPackage(dir.File("p.tgz"), dir.Path().string());
    EXPECT_FALSE(unpacking.folder);
    EXPECT_NE(unpacking.refusal.find("无法读取刷机包"), std::string::npos);
    EXPECT_TRUE(LeftBeside(dir).empty());

    // A tar cut short: the pass that checks reaches no clean end.
    test::WriteTgz(dir.File("whole.tgz"), {{"top/images/boot.img", std::string(200000, 'q')}});
    std::string bytes = Slurp(dir.File("whole.tgz"));
    fs::remove(dir.File("whole.tgz"));
    std::ofstream(dir.File("p.tgz"), std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    EXPECT_FALSE(UnpackPackage(dir.File("p.tgz"), dir.Path().string()).folder);
    EXPECT_TRUE(LeftBeside(dir).empty());
}

TEST(PackageUnpack, RefusesDuplicateEntries) {
    test::TempDir dir;
    test::WriteTgz(dir.File("p.tgz"), {{"top/images/boot.img", "first"}, {"top/images/boot.img", "second"}});
    const Unpacking unpacking = UnpackPackage(dir.File("p.tgz"), dir.Path().string());
    EXPECT_FALSE(unpacking.folder);
    EXPECT_TRUE(LeftBeside(dir).empty());
}

TEST(PackageUnpack, FreeBytesOfAFolder) {
    test::TempDir dir;
    EXPECT_GT(FreeBytes(dir.Path().string()), 0);
    EXPECT_EQ(FreeBytes(dir.File("missing/deeper")), -1);
}

}  // namespace
}  // namespace lanyue
