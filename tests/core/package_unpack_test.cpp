/*
 * Drives UnpackPackage with archives built in a temporary folder and checks both outcomes: a
 * folder holding the unpacked files, or a refusal with its reason. The archive is named p.tgz and
 * unpacks into the folder it lies in, so the refusal tests can call LeftBeside to see whether
 * anything stayed behind. WriteTgz builds the ordinary archives, while SparseTar lays out a tar by
 * hand where a header has to disagree with its data. The last tests cover lookups in PATH, the MD5
 * that comes with the result, and FreeBytes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/flash/package_unpack.h"
#include "support/flash_packages.h"
#include "support/temp_dir.h"

namespace lanyue {
namespace {

namespace fs = std::filesystem;
using test::ArchiveItem;
using Type = ArchiveItem::Type;

// What is left in `dir` besides the archive.
std::vector<std::string> LeftBeside(const test::TempDir& dir) {
    // Directory iteration has no fixed order, so callers test whether the list is empty rather
    // than compare its names.
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(dir.Path()))
        if (item.path().filename() != "p.tgz") names.push_back(item.path().filename().string());
    return names;
}

TEST(PackageUnpack, UnpacksIntoAFreshFolderBesideThePackage) {
    test::TempDir dir;
    const std::string image(300000, '\x5a');
    // The two links name their targets differently: the hard link gives the full path inside the
    // archive, the symlink a path relative to its own folder, top/images.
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
    EXPECT_EQ(test::ReadBytes(root / "top/images/boot.img"), image);
    EXPECT_EQ(test::ReadBytes(root / "top/images/same.img"), image);
    EXPECT_TRUE(fs::is_symlink(root / "top/images/alias.img"));
    EXPECT_EQ(test::ReadBytes(root / "top/flash_all.sh"), "fastboot $* reboot\n");

    // The path is copied out first, because after the reset there is no folder object left to ask.
    const std::string path = root.string();
    unpacking.folder.reset();
    EXPECT_FALSE(fs::exists(path)) << "the folder goes with its last owner";
}

TEST(PackageUnpack, RefusesTheWholePackageForOneUnsafeEntry) {
    struct Case {
        const char* what;
        ArchiveItem item;
        // Text the refusal must contain, so that a case refused for some other reason still fails.
        const char* why;
    };
    // A name holding ".." is refused even where it would resolve inside the folder:
    // top/images/../../x is just x. The symlink "up" does leave it, since from top/images three
    // steps up end one level above the root. The last hard link names a file that comes later in
    // the archive, so its target does not exist yet when the link is reached.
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
    // The good image is called boot0.img so that the case with a symlink named boot.img is refused
    // for its target and not as a duplicate name.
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
        // This also covers the "dot-dot" case: from the fresh folder, top/../../lanyue-escaped
        // would land right beside p.tgz.
        EXPECT_TRUE(LeftBeside(dir).empty()) << c.what << ": nothing unpacked is left";
    }
    // LeftBeside looks only into the temporary folder, so the absolute path needs a check of its
    // own.
    EXPECT_FALSE(fs::exists("/tmp/lanyue-escaped"));
}

TEST(PackageUnpack, RefusesWhatIsNoArchive) {
    test::TempDir dir;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before UnpackPackage opens it.
    std::ofstream(dir.File("p.tgz")) << "not an archive at all";
    const Unpacking unpacking = UnpackPackage(dir.File("p.tgz"), dir.Path().string());
    EXPECT_FALSE(unpacking.folder);
    EXPECT_NE(unpacking.refusal.find("无法读取刷机包"), std::string::npos);
    EXPECT_TRUE(LeftBeside(dir).empty());

    // A tar cut short: the pass that checks reaches no clean end.
    test::WriteTgz(dir.File("whole.tgz"), {{"top/images/boot.img", std::string(200000, 'q')}});
    std::string bytes = test::ReadBytes(dir.File("whole.tgz"));
    // Removed before the check below, as LeftBeside leaves out only p.tgz and would report this
    // file as a leftover.
    fs::remove(dir.File("whole.tgz"));
    std::ofstream(dir.File("p.tgz"), std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    EXPECT_FALSE(UnpackPackage(dir.File("p.tgz"), dir.Path().string()).folder);
    EXPECT_TRUE(LeftBeside(dir).empty());
}

// Two entries with one name refuse the package; neither "first" nor "second" wins, and nothing is
// kept.
TEST(PackageUnpack, RefusesDuplicateEntries) {
    test::TempDir dir;
    test::WriteTgz(dir.File("p.tgz"), {{"top/images/boot.img", "first"}, {"top/images/boot.img", "second"}});
    const Unpacking unpacking = UnpackPackage(dir.File("p.tgz"), dir.Path().string());
    EXPECT_FALSE(unpacking.folder);
    EXPECT_TRUE(LeftBeside(dir).empty());
}

// The bytes of a tar holding one GNU sparse entry ('S') that announces `announced` bytes and
// carries `data` from offset 0: a header may promise a small file and bring a large one.
std::string SparseTar(const std::string& name, size_t announced, const std::string& data) {
    // One 512-byte tar header block. It starts as zeros, so fields that are not set stay empty and
    // short texts get their terminating NUL for free.
    std::string header(512, '\0');
    // A field of `width` bytes at `at`, the text cut to fit.
    auto put = [&](size_t at, size_t width, const std::string& text) {
        // Replacing exactly field.size() bytes keeps the header at 512 bytes, so later offsets
        // stay right.
        const std::string field = text.substr(0, width);
        header.replace(at, field.size(), field);
    };
    auto octal = [](size_t value, size_t width) {
        char text[32];
        // Pads with zeros to width - 1 digits, leaving the last byte of the field as NUL:
        // octal(0644, 8) gives "0000644".
        std::snprintf(text, sizeof text, "%0*zo", static_cast<int>(width - 1), value);
        return std::string(text);
    };
    put(0, 100, name);
    put(100, 8, octal(0644, 8));
    put(108, 8, octal(0, 8));
    put(116, 8, octal(0, 8));
    // The size field counts the bytes stored in the tar, not the announced size. For 4 MiB it
    // reads "00020000000".
    put(124, 12, octal(data.size(), 12));
    put(136, 12, octal(0, 12));
    header[156] = 'S';
    // Seven characters, with two blanks after "ustar"; the zeroed header supplies the eighth byte.
    // This is the GNU form of the magic.
    put(257, 8, std::string("ustar  ", 7));
    put(386, 12, octal(0, 12));            // the first sparse piece: at 0 ...
    put(398, 12, octal(data.size(), 12));  // ... of all the data
    put(483, 12, octal(announced, 12));    // the size the entry announces
    // The checksum is defined with its own field read as eight blanks, so this comes after the
    // other fields are set and before the sum is taken.
    header.replace(148, 8, "        ");
    unsigned sum = 0;
    // Summed as unsigned char, because plain char may be signed and bytes from 0x80 up would then
    // subtract.
    for (unsigned char c : header) sum += c;
    // Six digits and a NUL fill seven bytes; the eighth keeps its blank from above.
    put(148, 8, octal(sum, 7) + std::string(1, '\0'));
    std::string tar = header + data;
    // Pads the data to a whole block: 1000 bytes get 24 more, while an exact multiple gets none
    // thanks to the outer % 512. The two zero blocks that follow mark the end of the tar.
    tar.append((512 - data.size() % 512) % 512, '\0');
    tar.append(1024, '\0');
    return tar;
}

// Hostile archives the one pass refuses while it writes, leaving nothing.
TEST(PackageUnpack, RefusesWhatAPassThatWritesMustCatch) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> write;
        const char* why;
    };
    // "top" plus kMaxEntryDepth times "/d" makes one folder more than kMaxEntryDepth. The lambda
    // below holds this string by reference, so it has to outlive the cases.
    std::string deep = "top";
    for (int i = 0; i < kMaxEntryDepth; ++i) deep += "/d";
    const std::vector<Case> cases{
        {"a sparse entry carrying more than it announces",
         [](const std::string& path) {
             // Written as a plain tar without gzip, despite the name p.tgz. The header announces
             // 1024 bytes and 4 MiB follow.
             std::ofstream(path, std::ios::binary)
                 << SparseTar("top/images/boot.img", 1024, std::string(4 << 20, 'z'));
         },
         "数据超过它声明的大小"},
        {"too deep",
         [&](const std::string& path) {
             test::WriteTgz(path, {{deep + "/boot.img", "x"}});
         },
         "目录层次过深"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        c.write(dir.File("p.tgz"));
        const Unpacking unpacking = UnpackPackage(dir.File("p.tgz"), dir.Path().string());
        EXPECT_FALSE(unpacking.folder) << c.what;
        // The failure kind is checked apart from the text, so an archive merely taken for
        // unreadable would not pass.
        EXPECT_EQ(unpacking.failure, UnpackFailure::UnsafeEntry) << c.what;
        EXPECT_NE(unpacking.refusal.find(c.why), std::string::npos) << c.what << ": " << unpacking.refusal;
        EXPECT_TRUE(LeftBeside(dir).empty()) << c.what;
    }
}

// Only libarchive's own gzip, bzip2 and xz code reads a package: a stream in another format never
// starts a program from PATH.
TEST(PackageUnpack, NoProgramFromPathRunsOnAPackage) {
    test::TempDir dir;
    const std::string marker = dir.File("ran");
    for (const char* tool : {"lzop", "lrzip", "lz4", "zstd", "lzip", "lzma", "grzip", "lrzip", "uudecode"}) {
        std::ofstream(dir.File(tool)) << "#!/bin/sh\ntouch " << marker << "\ncat\n";
        // Without the execute permission the scripts could not be started, and the test would pass
        // without proving anything.
        fs::permissions(dir.File(tool), fs::perms::owner_all);
    }
    const char* earlier = std::getenv("PATH");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string kept = earlier ? earlier : "";
    ::setenv("PATH", (dir.Path().string() + ":" + kept).c_str(), 1);
    test::TempDir packages;
    // The first magic contains a NUL byte, so its length is given; built from the bare literal,
    // the string would end there.
    const std::vector<std::string> magics{std::string("\x89LZO\x00\x0d\x0a\x1a\x0a", 9),
                                          "LRZI",
                                          "\x04\x22\x4d\x18",
                                          "\x28\xb5\x2f\xfd",
                                          "LZIP",
                                          "begin 644 x\n"};
    for (const auto& magic : magics) {
        std::ofstream(packages.File("p.tgz"), std::ios::binary | std::ios::trunc)
            << magic << std::string(4096, 'q');
        EXPECT_FALSE(UnpackPackage(packages.File("p.tgz"), packages.Path().string()).folder);
    }
    ::setenv("PATH", kept.c_str(), 1);
    EXPECT_FALSE(fs::exists(marker)) << "a decompressor from PATH ran on the package";
}

// The MD5 comes from the same pass that unpacks: every byte of the file, trailing ones included.
TEST(PackageUnpack, TheMd5IsOfTheBytesThatWereUnpacked) {
    test::TempDir dir;
    test::WriteTgz(dir.File("p.tgz"), {{"top/images/boot.img", std::string(300000, 'k')}});
    const Unpacking unpacking = UnpackPackage(dir.File("p.tgz"), dir.Path().string());
    ASSERT_TRUE(unpacking.folder) << unpacking.refusal;
    EXPECT_EQ(unpacking.md5, test::FileMd5(dir.File("p.tgz")));

    // A damaged package is still read to its end, so the caller can say the download is damaged.
    std::string bytes = test::ReadBytes(dir.File("p.tgz"));
    // XOR with a nonzero value is sure to change the byte, while the file keeps its length.
    bytes[bytes.size() / 2] ^= 0x55;
    std::ofstream(dir.File("p.tgz"), std::ios::binary | std::ios::trunc) << bytes;
    const Unpacking damaged = UnpackPackage(dir.File("p.tgz"), dir.Path().string());
    EXPECT_FALSE(damaged.folder);
    // Compared with the damaged file as it now lies on disk, not with the MD5 of the package
    // before the change.
    EXPECT_EQ(damaged.md5, test::FileMd5(dir.File("p.tgz")));
}

TEST(PackageUnpack, FreeBytesOfAFolder) {
    test::TempDir dir;
    EXPECT_GT(FreeBytes(dir.Path().string()), 0);
    // A path that does not exist gives -1, which keeps it apart from a full disk with 0 bytes
    // free.
    EXPECT_EQ(FreeBytes(dir.File("missing/deeper")), -1);
}

}  // namespace
}  // namespace lanyue
