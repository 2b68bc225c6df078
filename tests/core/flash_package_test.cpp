#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/flash/card_package.h"
#include "core/flash/flash_package.h"
#include "core/flash/flash_request.h"
#include "core/flash/flash_run.h"
#include "core/text/strings.h"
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
        {"aries_images_JLB22.0_4.1_cn_a1b2c3d4e5.exe", PackageKind::Line, "aries", "a1b2c3d4e5"},
        {"MI2_3.11.22_4.1.exe", PackageKind::Line, "", std::nullopt},
        // Any zip may be a recovery package (what it holds decides); the offered short name keeps
        // its device field and fragment.
        {"update.zip", PackageKind::Card, "", std::nullopt},
        {"MI2_3.11.22_4784647ecf_4.1.zip", PackageKind::Card, "MI2", "4784647ecf"},
        {"Notes_1.0_draft.zip", PackageKind::Card, "", std::nullopt},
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
    EXPECT_EQ(FlashRequest(package).DefaultMode(), FlashMode::KeepData) << "the mode keeping the most";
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
    EXPECT_EQ(FlashRequest(package).DefaultMode(), FlashMode::KeepStorage);

    // Erasing everything is never chosen for the user: with only flash_all.sh, nothing is.
    test::TempDir other;
    package = PreparePackage(test::WriteLinePackage(
        other.Path().string(), "aries", {{"flash_all.sh", Scripts().at("flash_all.sh")}}, kImages));
    ASSERT_TRUE(package.verdict.Ok()) << package.verdict.message;
    FlashRequest request(package);
    EXPECT_EQ(request.DefaultMode(), std::nullopt);
    request.SetPhone({"tcp:127.0.0.1:1", PhoneMode::Fastboot, "fastboot", "aries"});
    EXPECT_EQ(request.Ready().outcome, FlashOutcome::NotChosen);
    EXPECT_TRUE(request.ChooseMode(FlashMode::All).Ok());
    EXPECT_TRUE(request.Ready().Ok()) << request.Ready().message;
    EXPECT_FALSE(request.ChooseMode(FlashMode::KeepData).Ok());
}

// What the confirmation says comes from the chosen plan's steps, not from the mode's name.
TEST(FlashRequest, TheConfirmationSaysWhatThePlanDoes) {
    test::TempDir dir;
    auto scripts = test::MakerScripts("aries", {{"aboot", "emmc_appsboot.mbn"}, {"boot", "boot.img"}});
    const std::map<std::string, std::string> images{{"emmc_appsboot.mbn", "A"}, {"boot.img", "B"}};
    FlashRequest request(
        PreparePackage(test::WriteLinePackage(dir.Path().string(), "aries", scripts, images)));
    ASSERT_TRUE(request.Package().verdict.Ok()) << request.Package().verdict.message;
    request.SetPhone({"tcp:127.0.0.1:1", PhoneMode::Fastboot, "fastboot", "aries"});
    struct Case {
        FlashMode mode;
        std::vector<std::string> says, never;
    };
    const std::vector<Case> cases{
        {FlashMode::KeepData,
         {"清除缓存（cache）", "保留应用、数据和内部存储", "覆盖分区：aboot、boot", "写入引导分区 aboot",
          "MD5校验通过", "flash_all_except_data_storage.sh"},
         {"userdata", "storage："}},
        {FlashMode::KeepStorage, {"清除应用和数据（userdata", "保留内部存储中的文件"}, {"清除内部存储"}},
        {FlashMode::All, {"清除应用和数据（userdata", "清除内部存储（storage"}, {"保留"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(request.ChooseMode(c.mode).Ok());
        const std::string text = request.Confirmation();
        for (const auto& said : c.says) EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
        for (const auto& unsaid : c.never)
            EXPECT_EQ(text.find(unsaid), std::string::npos) << unsaid << "\n" << text;
        EXPECT_NE(text.find("\n"), std::string::npos);
    }
}

// Packages built to fool the checks, each refused before any phone is asked, nothing left behind.
TEST(PreparePackage, HostilePackagesAreRefused) {
    struct Case {
        const char* what;
        std::string script;  // the script replaced
        std::string text;
        const char* why;
    };
    const std::string product = test::MakerScript("aries", {});
    const std::string boot = "fastboot $* flash boot `dirname $0`/images/boot.img\n";
    const std::vector<Case> cases{
        {"keep-data erases userdata", "flash_all_except_data_storage.sh",
         product + boot + "fastboot $* erase userdata\n",
         "flash_all_except_data_storage.sh 名为“保留数据和内部存储”，却要清除 userdata"},
        {"keep-data flashes storage", "flash_all_except_data_storage.sh",
         product + "fastboot $* flash storage `dirname $0`/images/boot.img\n", "却要刷入 storage"},
        {"keep-storage erases storage", "flash_all_except_storage.sh",
         product + boot + "fastboot $* erase storage\n",
         "flash_all_except_storage.sh 名为“保留内部存储”，却要清除 storage"},
        {"erases the bootloader", "flash_all.sh", product + boot + "fastboot $* erase aboot\n",
         "清除 aboot 分区"},
        {"erases sbl1 after flashing it", "flash_all.sh",
         product + "fastboot $* flash sbl1 `dirname $0`/images/boot.img\nfastboot $* erase sbl1\n",
         "清除 sbl1"},
        {"a partition read as an option", "flash_all.sh", product + "fastboot $* erase -w\n", "不允许"},
        {"an option as the flashed partition", "flash_all.sh",
         product + "fastboot $* flash --skip-reboot `dirname $0`/images/boot.img\n", "不允许"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        auto scripts = Scripts();
        scripts[c.script] = c.text;
        const PreparedPackage package =
            PreparePackage(test::WriteLinePackage(dir.Path().string(), "aries", scripts, kImages));
        EXPECT_EQ(package.verdict.outcome, FlashOutcome::Refused) << c.what;
        EXPECT_NE(package.verdict.message.find(c.why), std::string::npos)
            << c.what << ": " << package.verdict.message;
        EXPECT_EQ(EntriesIn(dir), 1u) << c.what << ": only the package is left";
    }
    // An erase of a partition the plan writes again afterwards is how real packages clear one.
    test::TempDir dir;
    auto scripts = Scripts();
    scripts["flash_all.sh"] = product + "fastboot $* erase boot\n" + boot + "fastboot $* reboot\n";
    const PreparedPackage package =
        PreparePackage(test::WriteLinePackage(dir.Path().string(), "aries", scripts, kImages));
    EXPECT_TRUE(package.verdict.Ok()) << package.verdict.message;
}

// The phone gets the bytes that were checked: the card package is pushed from a private copy made
// while hashing, the line package's images are those unpacked while hashing.
TEST(PreparePackage, ASwapAfterTheCheckCannotReachThePhone) {
    test::TempDir dir;
    const std::string card = test::WriteCardPackage(dir.Path().string(), "MI2");
    const std::string original = test::ReadBytes(card);
    PreparedPackage package = PreparePackage(card);
    ASSERT_TRUE(package.verdict.Ok()) << package.verdict.message;
    std::ofstream(card, std::ios::binary | std::ios::trunc) << "swapped at the question";
    EXPECT_NE(package.pushFile, card);
    EXPECT_EQ(test::ReadBytes(package.pushFile), original);
    EXPECT_EQ(fs::status(fs::path(package.pushFile).parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all)
        << "the copy's folder is this user's only";
    const std::string folder = package.unpacked->Path();
    package = {};
    EXPECT_FALSE(fs::exists(folder)) << "the copy goes with the package";
}

TEST(PreparePackage, NamesWithoutDigestUpperCaseAndCopies) {
    test::TempDir dir;
    const std::string line = test::WriteLinePackage(dir.Path().string(), "aries", Scripts(), kImages);
    const std::string name = fs::path(line).filename().string();
    const std::string stem = name.substr(0, name.size() - 4);
    struct Case {
        std::string name;
        const char* digest;
    };
    const std::vector<Case> cases{
        {stem.substr(0, stem.size() - 10) + test::AsciiUpper(stem.substr(stem.size() - 10)) + ".tgz",
         "MD5校验通过"},
        {stem + " (1).tgz", "MD5校验通过"},
        {"aries_images_JLB22.0_4.1_cn.tgz", "无法校验MD5：文件名中没有MD5"},
    };
    for (const auto& c : cases) {
        fs::copy_file(line, dir.File(c.name));
        const PreparedPackage package = PreparePackage(dir.File(c.name));
        EXPECT_TRUE(package.verdict.Ok()) << c.name << ": " << package.verdict.message;
        EXPECT_EQ(package.digestText, c.digest) << c.name;
        if (!package.verdict.Ok()) continue;
        FlashRequest request(package);
        request.SetPhone({"tcp:127.0.0.1:1", PhoneMode::Fastboot, "fastboot", "aries"});
        EXPECT_NE(request.Confirmation().find(c.digest), std::string::npos) << c.name;
    }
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
    EXPECT_FALSE(package.pushFile.empty()) << "a card package is pushed whole, from its private copy";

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

// Two phones with one serial cannot be told apart by -s: both are shown, neither is flashed.
TEST(FlashRequest, ThePhoneChoice) {
    test::TempDir dir;
    const FlashRequest request(
        PreparePackage(test::WriteLinePackage(dir.Path().string(), "aries", Scripts(), kImages)));
    ASSERT_TRUE(request.Package().verdict.Ok()) << request.Package().verdict.message;
    const Phone a{"0123456789ABCDEF", PhoneMode::Fastboot, "fastboot", "aries"};
    const Phone b{"tcp:127.0.0.1:5554", PhoneMode::Fastboot, "fastboot", "aries"};
    const Phone inAdb{"0123456789ABCDEF", PhoneMode::Adb, "device", "aries"};
    std::vector<Phone> twins{a, a, b};
    MarkSharedSerials(twins);
    EXPECT_TRUE(twins[0].serialShared);
    EXPECT_TRUE(twins[1].serialShared);
    EXPECT_FALSE(twins[2].serialShared);
    std::vector<Phone> modes{a, inAdb};
    MarkSharedSerials(modes);
    EXPECT_FALSE(modes[0].serialShared) << "fastboot and adb address their own phones";

    struct Case {
        const char* what;
        std::vector<Phone> phones;
        std::string serial;
        std::optional<std::string> chosen;
        const char* why;
    };
    const std::vector<Case> cases{
        {"the only one", {b}, "", b.serial, ""},
        {"several fit: the user picks", {a, b}, "", std::nullopt, "找到多部手机"},
        {"named", {a, b}, b.serial, b.serial, ""},
        {"named twice", twins, a.serial, std::nullopt, "有多部手机的序列号都是 0123456789ABCDEF"},
        {"twins unnamed", twins, "", std::nullopt, "（序列号重复）"},
        {"named but gone", {b}, "elsewhere", std::nullopt, "找不到手机 elsewhere"},
        {"only in adb mode", {inAdb}, "", std::nullopt, "adb -s 0123456789ABCDEF reboot bootloader"},
    };
    for (const auto& c : cases) {
        const PhoneChoice choice = request.ChoosePhone(c.phones, c.serial);
        EXPECT_EQ(choice.phone ? std::optional(choice.phone->serial) : std::nullopt, c.chosen) << c.what;
        if (!c.chosen)
            EXPECT_NE(choice.why.message.find(c.why), std::string::npos)
                << c.what << ": " << choice.why.message;
    }
    EXPECT_EQ(request.Fits(twins[0]).outcome, FlashOutcome::NoPhone);
    const Phone silent{"tcp:127.0.0.1:5555", PhoneMode::Fastboot, "fastboot", ""};
    EXPECT_NE(request.Fits(silent).message.find("没有报告机型"), std::string::npos);
}

// A zip is known by what it holds: the update-binary makes it a recovery package, and the device
// its updater-script asserts decides which phones may take it, whatever its name says.
TEST(PreparePackage, CardPackagesByWhatTheyHold) {
    const std::string assertAries =
        "assert(getprop(\"ro.product.device\") == \"aries\" || getprop(\"ro.build.product\") == \"aries\" || "
        "getprop(\"ro.product.device\") == \"MI2\");\nshow_progress(0.1, 0);\n";
    struct Case {
        const char* what;
        std::string name;
        bool withScript;
        FlashOutcome outcome;
        std::vector<std::string> devices;
        const char* why;
    };
    const std::vector<Case> cases{
        {"a plain name, the assert decides", "update.zip", true, FlashOutcome::Done, {"aries", "MI2"}, ""},
        {"name and assert agree", "MI2S_3.11.22_4.1.zip", true, FlashOutcome::Done, {"aries", "MI2"}, ""},
        {"name and assert disagree",
         "miui_MI3_3.11.22_4.2.zip",
         true,
         FlashOutcome::Refused,
         {},
         "文件名注明机型 MI3，而其中的 updater-script 只允许 aries、MI2"},
        {"neither says", "update.zip", false, FlashOutcome::Refused, {}, "无法确定卡刷包适用的机型"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        std::vector<test::ArchiveItem> items{{kUpdateBinaryEntry, "#!/sbin/sh\n"}};
        if (c.withScript) items.push_back({kUpdaterScriptEntry, assertAries});
        test::WriteZip(dir.File(c.name), items);
        const PreparedPackage package = PreparePackage(dir.File(c.name));
        EXPECT_EQ(package.verdict.outcome, c.outcome) << c.what << ": " << package.verdict.message;
        EXPECT_NE(package.verdict.message.find(c.why), std::string::npos)
            << c.what << ": " << package.verdict.message;
        EXPECT_EQ(package.cardDevices, c.devices) << c.what;
    }

    // The phone's device must be one the assert allows.
    test::TempDir dir;
    test::WriteZip(dir.File("update.zip"), {{kUpdateBinaryEntry, "x"}, {kUpdaterScriptEntry, assertAries}});
    const PreparedPackage package = PreparePackage(dir.File("update.zip"));
    EXPECT_TRUE(CheckPhone(package, {"s1", PhoneMode::Adb, "device", "aries"}).Ok());
    const FlashResult other = CheckPhone(package, {"s1", PhoneMode::Adb, "device", "cancro"});
    EXPECT_EQ(other.outcome, FlashOutcome::Refused);
    EXPECT_NE(other.message.find("aries/MI2"), std::string::npos) << other.message;
    EXPECT_NE(other.message.find("cancro"), std::string::npos) << other.message;
}

// The download window saves a recovery package under the list page's name without "miui_": its
// MD5 is still checked.
TEST(PreparePackage, TheOfferedShortNameKeepsItsCheck) {
    test::TempDir dir;
    const std::string maker = test::WriteCardPackage(dir.Path().string(), "MI2");
    const std::string offered = dir.File(fs::path(maker).filename().string().substr(5));
    fs::rename(maker, offered);
    PreparedPackage package = PreparePackage(offered);
    EXPECT_TRUE(package.verdict.Ok()) << package.verdict.message;
    EXPECT_EQ(package.digestText, "MD5校验通过");
    EXPECT_EQ(package.name.device, "MI2");

    std::string bytes = test::ReadBytes(offered);
    bytes += "x";
    std::ofstream(offered, std::ios::binary | std::ios::trunc) << bytes;
    package = PreparePackage(offered);
    EXPECT_EQ(package.verdict.outcome, FlashOutcome::DigestMismatch);
}

// A line package that arrives as a Windows program: what its archive carries is flashed with every
// check of a .tgz, and one that carries no fastboot package says what to do instead.
TEST(PreparePackage, WindowsLinePackages) {
    test::TempDir dir;
    const std::string top = "aries_images_JLB22.0_4.1_cn/";
    std::vector<test::ArchiveItem> folder{{top + "flash_all.bat", "fastboot %* reboot\r\n"}};
    for (const auto& [name, text] : Scripts()) folder.push_back({top + name, text});
    for (const auto& [name, bytes] : kImages) folder.push_back({top + "images/" + name, bytes});
    test::WriteZip(dir.File("folder.zip"), folder);
    const std::string tgz = test::WriteLinePackage(dir.Path().string(), "aries", Scripts(), kImages);
    test::Write7z(dir.File("inner.7z"),
                  {{"MiFlash/readme.txt", "x"},
                   {"MiFlash/" + fs::path(tgz).filename().string(), test::ReadBytes(tgz)}});
    test::WriteZip(dir.File("windows.zip"),
                   {{top + "flash_all.bat", "fastboot %* reboot\r\n"}, {top + "images/boot.img", "B"}});
    test::WriteZip(dir.File("unsafe.zip"),
                   {{"../../escaped.sh", "x"}, {top + "flash_all.sh", Scripts().at("flash_all.sh")}});
    std::ofstream(dir.File("plain.bin"), std::ios::binary) << std::string(5000, 'p');
    struct Case {
        const char* what;
        std::string archive;
        FlashOutcome outcome;
        const char* why;
    };
    const std::vector<Case> cases{
        {"a zip with the package's folder", dir.File("folder.zip"), FlashOutcome::Done, ""},
        {"a 7z with a .tgz inside", dir.File("inner.7z"), FlashOutcome::Done, ""},
        {"Windows scripts only", dir.File("windows.zip"), FlashOutcome::Refused, kWindowsProgramText},
        {"no archive at all", dir.File("plain.bin"), FlashOutcome::Refused, kWindowsProgramText},
        {"an entry outside", dir.File("unsafe.zip"), FlashOutcome::Refused, "含有 .."},
    };
    for (const auto& c : cases) {
        test::TempDir work;
        test::WriteWindowsProgram(work.File("MI2_3.11.22_4.1.exe"), c.archive);
        const PreparedPackage package = PreparePackage(work.File("MI2_3.11.22_4.1.exe"));
        EXPECT_EQ(package.verdict.outcome, c.outcome) << c.what << ": " << package.verdict.message;
        EXPECT_NE(package.verdict.message.find(c.why), std::string::npos)
            << c.what << ": " << package.verdict.message;
        EXPECT_EQ(RecognizePackage(work.File("MI2_3.11.22_4.1.exe")) == PackageKind::Line,
                  c.outcome == FlashOutcome::Done || std::string(c.why) == "含有 ..")
            << c.what;
        if (c.outcome == FlashOutcome::Done) {
            EXPECT_EQ(package.product, "aries") << c.what;
            EXPECT_EQ(package.plans.size(), 3u) << c.what;
            EXPECT_EQ(package.digestText, kNoDigestInNameText) << c.what;
            EXPECT_EQ(test::ReadBytes(package.root + "/images/system.img"), kImages.at("system.img"))
                << c.what;
        } else {
            EXPECT_EQ(EntriesIn(work), 1u) << c.what << ": only the program is left";
        }
    }

    // The MD5 in the name covers the program itself.
    test::TempDir work;
    test::WriteWindowsProgram(work.File("aries_images_JLB22.0_4.1_cn_0123456789.exe"),
                              dir.File("folder.zip"));
    EXPECT_EQ(PreparePackage(work.File("aries_images_JLB22.0_4.1_cn_0123456789.exe")).verdict.outcome,
              FlashOutcome::DigestMismatch);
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
