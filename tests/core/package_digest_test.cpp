#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "core/download/package_digest.h"
#include "core/download/stream_digest.h"
#include "support/temp_dir.h"

namespace lanyue {
namespace {

TEST(Md5, KnownVectors) {
    struct Case {
        std::string input;
        const char* md5;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
        // Lengths around the padding boundary: 55 bytes fit one block, 56 need a second.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.size());
        EXPECT_EQ(Md5Hex(c.input), c.md5);
        // Fed in uneven pieces, as a file is read.
        StreamDigest pieces(StreamDigest::Kind::Md5);
        for (size_t at = 0, step = 1; at < c.input.size(); at += step, step = step * 3 % 97 + 1)
            pieces.Update(std::string_view(c.input).substr(at, step));
        EXPECT_EQ(pieces.FinishHex(), c.md5);
    }
}

TEST(PackageMd5Fragment, OnlyTheMakersDigestField) {
    struct Case {
        const char* name;
        std::optional<std::string> fragment;
    };
    const Case cases[] = {
        // Recovery packages: miui_<DEVICE>_<version>_<10 hex>_<android>.zip
        {"miui_MI2_JLB22.0_a1b2c3d4e5_4.1.zip", "a1b2c3d4e5"},
        {"miui_MI3_4.1.10_d5b4c1d6c6_4.2.zip", "d5b4c1d6c6"},
        {"miui_HM2013023_JHACNBL30.0_1234567890_4.2.zip", "1234567890"},
        {"http://bigota.example.net/3.11.22/miui_MI2_3.11.22_9e25397949_4.1.zip", "9e25397949"},
        {"http://d.example.com/a/miui_MI2_JLB22.0_a1b2c3d4e5_4.1.zip?key=1&name=x.zip#top", "a1b2c3d4e5"},
        {"http://d.example.com/miui%5FMI2_JLB22.0_a1b2c3d4e5_4.1.zip", "a1b2c3d4e5"},
        {"/home/me/miui_MI2_JLB22.0_a1b2c3d4e5_4.1.zip", "a1b2c3d4e5"},
        // The name the download window offers: the list page's name after "miui_".
        {"MI2_3.11.22_4784647ecf_4.1.zip", "4784647ecf"},
        {"/dl/HM2013023_JHACNBL30.0_1234567890_4.2 (1).zip", "1234567890"},
        // Fastboot packages: <codename>_images_<version>_<android>[_<region>]_<10 hex>.tgz
        {"aries_images_JLB22.0_4.1_cn_a1b2c3d4e5.tgz", "a1b2c3d4e5"},
        {"http://bigota.example.com/JLB22.0/aries_images_JLB22.0_4.1_cn_0f1e2d3c4b.exe", "0f1e2d3c4b"},
        {"mione_plus_images_JLB22.0_4.1_cn_a1b2c3d4e5.tgz", "a1b2c3d4e5"},
        {"cancro_images_KXDCNBF5.0_4.4_a1b2c3d4e5.tgz", "a1b2c3d4e5"},
        // Later releases: any number of version tokens (a build date) before the android version.
        {"cancro_images_V7.1.2.0.KXDCNCK_20160106.0000.17_4.4_cn_9f8e7d6c5b.tgz", "9f8e7d6c5b"},
        {"cancro_images_V7.1.2.0.KXDCNCK_20160106.0000.17_4.4_9f8e7d6c5b.tgz", "9f8e7d6c5b"},
        {"http://bigota.example.com/V7.1.2.0/"
         "cancro_images_V7.1.2.0.KXDCNCK_20160106_0000.17_4.4_cn_9f8e7d6c5b.tgz",
         "9f8e7d6c5b"},

        // Names without a fragment, as the list pages carry them.
        {"miui_MI2_JLB22.0_4.1.zip", std::nullopt},
        {"miui_MI2_3.11.22_update.zip", std::nullopt},
        {"aries_images_JLB22.0_4.1_cn.exe", std::nullopt},
        {"miui_MI2_3.11.22_4.1.exe", std::nullopt},
        // Ten hex digits in the wrong field.
        {"miui_MI2_JLB22.0_4.1_a1b2c3d4e5.zip", std::nullopt},  // after the android field
        {"miui_a1b2c3d4e5_JLB22.0_4.1.zip", std::nullopt},      // the device
        {"miui_MI2_a1b2c3d4e5_4.1.zip", std::nullopt},          // the version, no field of its own
        {"miui_MI2_JLB22.0a1b2c3d4e5_4.1.zip", std::nullopt},   // inside the version
        {"aries_images_a1b2c3d4e5_4.1_cn.tgz", std::nullopt},   // the version of a fastboot name
        {"aries_images_JLB22.0_a1b2c3d4e5.tgz", std::nullopt},  // no android field before it
        {"cancro_images_V7.1.2.0_20160106.0000.17_4.4_cn.tgz", std::nullopt},  // no fragment at all
        {"cancro_images_V7.1.2.0_9f8e7d6c5b_4.4_cn.tgz", std::nullopt},        // hex not at the end
        {"cancro_images_V7.1.2.0_20160106.0000.17_4.4_cn_9f8e7d6c5b.zip", std::nullopt},
        {"a1b2c3d4e5.zip", std::nullopt},
        {"update_a1b2c3d4e5.zip", std::nullopt},
        {"http://d.example.com/miui_MI2_JLB22.0_a1b2c3d4e5_4.1.zip/readme.txt", std::nullopt},
        {"http://d.example.com/x.zip?f=miui_MI2_JLB22.0_a1b2c3d4e5_4.1.zip", std::nullopt},
        // Upper-case hex (a name retyped or copied from a listing), given back in lower case, and
        // a browser's second copy of the same file.
        {"miui_MI2_JLB22.0_A1B2C3D4E5_4.1.zip", "a1b2c3d4e5"},
        {"aries_images_JLB22.0_4.1_cn_A1B2c3D4e5.tgz", "a1b2c3d4e5"},
        {"miui_MI2_JLB22.0_a1b2c3d4e5_4.1 (1).zip", "a1b2c3d4e5"},
        {"/dl/aries_images_JLB22.0_4.1_cn_a1b2c3d4e5 (12).tgz", "a1b2c3d4e5"},
        {"aries_images_JLB22.0_4.1_cn_a1b2c3d4e5(2).tgz", "a1b2c3d4e5"},
        {"aries_images_JLB22.0_4.1_cn_a1b2c3d4e5 (x).tgz", std::nullopt},
        // Nine, eleven or non-hex digits.
        {"miui_MI2_JLB22.0_a1b2c3d4e_4.1.zip", std::nullopt},
        {"miui_MI2_JLB22.0_a1b2c3d4e5f_4.1.zip", std::nullopt},
        {"miui_MI2_JLB22.0_a1b2c3d4g5_4.1.zip", std::nullopt},
        {"aries_images_JLB22.0_4.1_cn_a1b2c3d4e.tgz", std::nullopt},
        {"aries_images_JLB22.0_4.1_cn_a1b2c3d4e5f.tgz", std::nullopt},
        // The right shape under another extension, or none.
        {"miui_MI2_JLB22.0_a1b2c3d4e5_4.1.zip.part", std::nullopt},
        {"miui_MI2_JLB22.0_a1b2c3d4e5_4.1.tgz", std::nullopt},
        {"aries_images_JLB22.0_4.1_cn_a1b2c3d4e5.zip", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PackageMd5Fragment(c.name), c.fragment);
    }
    // A name far longer than any of the maker's is none of them.
    EXPECT_EQ(PackageMd5Fragment("miui_MI2_" + std::string(100000, '1') + "_a1b2c3d4e5_4.1.zip"),
              std::nullopt);
}

// One read of a file serves both digests the program takes of files: each kind gives what the
// same bytes give in memory.
TEST(DigestFile, GivesEitherKindOfTheWholeFile) {
    test::TempDir dir;
    const std::string sizes[] = {"", "abc", std::string(3 * (1 << 20) + 5, 'q')};
    for (const StreamDigest::Kind kind : {StreamDigest::Kind::Md5, StreamDigest::Kind::Sha256}) {
        for (const std::string& bytes : sizes) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + ": " + std::to_string(bytes.size()) +
                         " bytes");
            const std::string path = dir.File("file");
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
            StreamDigest inMemory(kind);
            inMemory.Update(bytes);
            const FileDigest read = DigestFile(path, kind);
            EXPECT_EQ(read.end, FileDigest::End::Done);
            EXPECT_EQ(read.hex, inMemory.FinishHex());
        }
    }
    EXPECT_EQ(DigestFile(dir.File("missing"), StreamDigest::Kind::Sha256).end, FileDigest::End::Unreadable);
    EXPECT_EQ(DigestFile(dir.Path().string(), StreamDigest::Kind::Sha256).end, FileDigest::End::Unreadable);
}

class VerifyPackageDigestTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    test::TempDir dir_;
};

TEST_F(VerifyPackageDigestTest, ComparesTheStartOfTheFilesMd5) {
    // Three MiB and a bit: several reads, the last one short.
    const std::string bytes = std::string(3 * (1 << 20) + 5, 'a');
    const std::string md5 = Md5Hex(bytes);
    const std::string path = Write("rom.zip", bytes);
    int64_t lastDone = 0, lastTotal = 0;
    int calls = 0;
    auto progress = [&](int64_t done, int64_t total) {
        EXPECT_GT(done, lastDone);
        lastDone = done;
        lastTotal = total;
        ++calls;
        return true;
    };
    const DigestCheck good = VerifyPackageDigest(path, md5.substr(0, 10), progress);
    EXPECT_EQ(good.verdict, DigestVerdict::Passed);
    EXPECT_EQ(good.md5, md5);
    EXPECT_EQ(lastDone, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(lastTotal, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(calls, 4);

    std::string wrong = md5.substr(0, 10);
    wrong[9] = wrong[9] == '0' ? '1' : '0';
    const DigestCheck bad = VerifyPackageDigest(path, wrong);
    EXPECT_EQ(bad.verdict, DigestVerdict::Failed);
    EXPECT_EQ(bad.md5, md5);

    // One byte changed in the middle is caught.
    std::string damaged = bytes;
    damaged[damaged.size() / 2] = 'b';
    EXPECT_EQ(VerifyPackageDigest(Write("damaged.zip", damaged), md5.substr(0, 10)).verdict,
              DigestVerdict::Failed);
    EXPECT_EQ(VerifyPackageDigest(path, "").verdict, DigestVerdict::Failed);

    EXPECT_EQ(DigestVerdictText(DigestVerdict::Passed), "MD5校验通过");
    EXPECT_EQ(DigestVerdictText(DigestVerdict::Failed), "MD5校验失败，文件可能已损坏，请勿用于刷机");
}

TEST_F(VerifyPackageDigestTest, StopsWhenTheProgressSaysSoAndReportsWhatItCouldNotRead) {
    const std::string bytes = std::string(4 * (1 << 20), 'x');
    const std::string path = Write("rom.zip", bytes);
    int calls = 0;
    const DigestCheck stopped =
        VerifyPackageDigest(path, Md5Hex(bytes).substr(0, 10), [&](int64_t, int64_t) { return ++calls < 2; });
    EXPECT_EQ(stopped.verdict, DigestVerdict::Cancelled);
    EXPECT_EQ(stopped.md5, "");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(DigestVerdictText(stopped.verdict), "");

    EXPECT_EQ(VerifyPackageDigest(dir_.File("missing.zip"), "a1b2c3d4e5").verdict, DigestVerdict::Unreadable);
    EXPECT_EQ(VerifyPackageDigest(dir_.Path().string(), "a1b2c3d4e5").verdict, DigestVerdict::Unreadable);
}

}  // namespace
}  // namespace lanyue
