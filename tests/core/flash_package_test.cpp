#include <gtest/gtest.h>

#include <filesystem>

#include "core/flash/card_package.h"
#include "core/flash/flash_package.h"
#include "support/flash_packages.h"
#include "support/temp_dir.h"

namespace lanyue {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::string> kImages{{"boot.img", std::string(5000, 'B')},
                                                 {"system.img", std::string(70000, 'S')}};

std::map<std::string, std::string> Scripts(const std::string& product = "aries") {
    return test::MakerScripts(product, {{"boot", "boot.img"}, {"system", "system.img"}});
}

size_t EntriesIn(const test::TempDir& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()));
}

TEST(PackageName, KindDeviceAndFragment) {
    struct Case {
        std::string name;
        PackageKind kind;
        std::string device;
        std::optional<std::string> fragment;
    };
    const std::vector<Case> cases{
        {"aries_images_JLB22.0_4.1_cn_a1b2c3d4e5.tgz", PackageKind::Line, "aries", "a1b2c3d4e5"},
        {"/d/mione_plus_images_JLB22.0_4.1_cn_a1b2c3d4e5.tgz", PackageKind::Line, "mione_plus", "a1b2c3d4e5"},
        {"cancro_images_JXECNBH5.0_4.2.tgz", PackageKind::Line, "cancro", std::nullopt},
        {"miui_MI2S_JLB22.0_1234567890_4.1.zip", PackageKind::Card, "MI2S", "1234567890"},
        {"miui_HM2013023_JHACNBL30.0_4.2.zip", PackageKind::Card, "HM2013023", std::nullopt},
        {"aries_images_JLB22.0_4.1_cn_a1b2c3d4e5.exe", PackageKind::Unknown, "", std::nullopt},
        {"update.zip", PackageKind::Unknown, "", std::nullopt},
        {"aries.tgz", PackageKind::Unknown, "", std::nullopt},
    };
    for (const auto& c : cases) {
        const PackageName name = ReadPackageName(c.name);
        EXPECT_EQ(name.kind, c.kind) << c.name;
        EXPECT_EQ(name.device, c.device) << c.name;
        EXPECT_EQ(name.md5Fragment, c.fragment) << c.name;
    }
}

TEST(PreparePackage, LinePackageWithItsThreePlans) {
    test::TempDir dir;
    const std::string path = test::WriteLinePackage(dir.Path().string(), "aries", Scripts(), kImages);
    const PreparedPackage package = PreparePackage(path);
    ASSERT_TRUE(package.verdict.Ok()) << package.verdict.message;
    EXPECT_EQ(package.digestText, "MD5校验通过");
    EXPECT_EQ(package.product, "aries");
    EXPECT_EQ(package.plans.size(), 3u);
    EXPECT_EQ(package.defaultMode, FlashMode::KeepData) << "the mode keeping the most";
    EXPECT_EQ(fs::path(package.root).filename(), "aries_images_JLB22.0_4.1_cn");
    EXPECT_EQ(fs::path(package.root).parent_path().parent_path(), dir.Path())
        << "unpacked beside the package";
    EXPECT_EQ(package.plans.at(FlashMode::All).steps.size(), 5u);
    EXPECT_EQ(package.plans.at(FlashMode::All).steps[3].partition, "storage");
}

TEST(PreparePackage, DefaultModeByTheScriptsPresent) {
    test::TempDir dir;
    auto scripts = Scripts();
    scripts.erase("flash_all_except_data_storage.sh");
    PreparedPackage package =
        PreparePackage(test::WriteLinePackage(dir.Path().string(), "aries", scripts, kImages));
    ASSERT_TRUE(package.verdict.Ok()) << package.verdict.message;
    EXPECT_EQ(package.defaultMode, FlashMode::KeepStorage);

    test::TempDir other;
    package = PreparePackage(test::WriteLinePackage(
        other.Path().string(), "aries", {{"flash_all.sh", Scripts().at("flash_all.sh")}}, kImages));
    ASSERT_TRUE(package.verdict.Ok()) << package.verdict.message;
    EXPECT_EQ(package.defaultMode, FlashMode::All);
}

TEST(PreparePackage, RefusalsLeaveNothingUnpacked) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> scripts;
        std::map<std::string, std::string> images;
        bool rightMd5;
        FlashOutcome outcome;
        const char* why;
    };
    auto forbidden = Scripts();
    forbidden["flash_all_except_storage.sh"] += "fastboot $* oem unlock\n";
    auto differing = Scripts();
    differing["flash_all.sh"] = Scripts("cancro").at("flash_all.sh");
    auto missingImage = kImages;
    missingImage.erase("system.img");
    const std::vector<Case> cases{
        {"wrong md5", Scripts(), kImages, false, FlashOutcome::DigestMismatch, "MD5校验失败"},
        {"forbidden line", forbidden, kImages, true, FlashOutcome::Refused, "oem unlock"},
        {"no script", {}, kImages, true, FlashOutcome::Refused, "没有刷机脚本"},
        {"products differ", differing, kImages, true, FlashOutcome::Refused, "机型互不相同"},
        {"missing image", Scripts(), missingImage, true, FlashOutcome::Refused, "缺少镜像文件"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const PreparedPackage package = PreparePackage(
            test::WriteLinePackage(dir.Path().string(), "aries", c.scripts, c.images, c.rightMd5));
        EXPECT_EQ(package.verdict.outcome, c.outcome) << c.what;
        EXPECT_NE(package.verdict.message.find(c.why), std::string::npos)
            << c.what << ": " << package.verdict.message;
        EXPECT_TRUE(package.plans.empty()) << c.what;
        EXPECT_EQ(EntriesIn(dir), 1u) << c.what << ": only the package is left";
    }
}

TEST(PreparePackage, UnknownNamesAndMissingFiles) {
    test::TempDir dir;
    EXPECT_EQ(PreparePackage(dir.File("notes.txt")).verdict.outcome, FlashOutcome::Refused);
    EXPECT_EQ(PreparePackage(dir.File("aries_images_JLB22.0_4.1_cn_a1b2c3d4e5.tgz")).verdict.outcome,
              FlashOutcome::Refused);
}

TEST(PreparePackage, CardZipNeedsItsUpdateBinary) {
    test::TempDir dir;
    PreparedPackage package = PreparePackage(test::WriteCardPackage(dir.Path().string(), "MI2S"));
    EXPECT_TRUE(package.verdict.Ok()) << package.verdict.message;
    EXPECT_EQ(package.name.kind, PackageKind::Card);
    EXPECT_FALSE(package.unpacked) << "a card package is pushed whole";

    package = PreparePackage(test::WriteCardPackage(dir.Path().string(), "MI2", false));
    EXPECT_EQ(package.verdict.outcome, FlashOutcome::Refused);
    EXPECT_NE(package.verdict.message.find("update-binary"), std::string::npos);

    package = PreparePackage(test::WriteCardPackage(dir.Path().string(), "MI2", true, false));
    EXPECT_EQ(package.verdict.outcome, FlashOutcome::DigestMismatch);

    // A tar under a zip's name.
    test::WriteTgz(dir.File("miui_MI2_JLB22.0_4.1.zip"), {{kUpdateBinaryEntry, "x"}});
    package = PreparePackage(dir.File("miui_MI2_JLB22.0_4.1.zip"));
    EXPECT_EQ(package.verdict.outcome, FlashOutcome::Refused);
}

TEST(CardDevices, ThroughTheModelTable) {
    struct Case {
        const char* field;
        const char* device;
        bool matches;
    };
    const std::vector<Case> cases{
        {"MI2", "aries", true},
        {"MI2S", "aries", true},
        {"mi2s", "ARIES", true},
        {"MI2A", "taurus", true},
        {"MI2A", "aries", false},
        {"MI2", "taurus", false},
        {"MI3", "cancro", true},
        {"MI3", "pisces", true},
        {"MI3", "aries", false},
        {"MI1S", "mione_plus", true},
        {"MI1S", "mione", true},
        {"MI1S", "mione_plusx", false},
        {"HM2013022", "HM2013022", true},
        {"HM2013023", "hm2013023", true},
        {"HM2013023", "HM2013022", false},
        {"MI4", "cancro", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CardDeviceMatches(c.field, c.device), c.matches) << c.field << " on " << c.device;
    EXPECT_TRUE(KnownCardDevice("mi2"));
    EXPECT_FALSE(KnownCardDevice("MI4"));
}

}  // namespace
}  // namespace lanyue
