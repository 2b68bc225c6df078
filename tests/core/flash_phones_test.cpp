// Flashing onto the test phones with Debian's real fastboot and adb.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "core/config/endpoints.h"
#include "core/flash/card_package.h"
#include "core/flash/flash_request.h"
#include "core/flash/flash_run.h"
#include "core/flash/phones.h"
#include "support/flash_packages.h"
#include "support/temp_dir.h"
#include "support/test_phones.h"

namespace lanyue {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::string> kImages{{"boot.img", std::string(3000, 'B') + "boot-end"},
                                                 {"system.img", std::string(150000, 'S') + "system-end"}};

std::map<std::string, std::string> Scripts(const std::string& product = "aries") {
    return test::MakerScripts(product, {{"boot", "boot.img"}, {"system", "system.img"}});
}

// Nothing that writes reached the phone.
bool NothingWritten(const test::FastbootTestPhone& phone) {
    for (const auto& command : phone.Commands())
        if (command.rfind("getvar:", 0) != 0) return false;
    return true;
}

class LineFlash : public ::testing::Test {
protected:
    void SetUp() override {
        tools_ = FindFlashTools();
        ASSERT_FALSE(tools_.fastboot.empty()) << "fastboot is installed by scripts/setup";
    }
    PreparedPackage Prepare(const std::map<std::string, std::string>& scripts, bool rightMd5 = true) {
        return PreparePackage(
            test::WriteLinePackage(dir_.Path().string(), "aries", scripts, kImages, rightMd5));
    }

    FlashTools tools_;
    test::TempDir dir_;
};

TEST_F(LineFlash, EachModeInTheScriptsOrderWithTheImageBytes) {
    const PreparedPackage package = Prepare(Scripts());
    ASSERT_TRUE(package.verdict.Ok()) << package.verdict.message;
    struct Case {
        FlashMode mode;
        std::vector<std::string> erased;
    };
    for (const Case& c : {Case{FlashMode::All, {"userdata", "storage"}},
                          Case{FlashMode::KeepStorage, {"userdata"}}, Case{FlashMode::KeepData, {"cache"}}}) {
        test::FastbootTestPhone phone({{"product", "ARIES"}});  // compared ignoring case
        std::vector<StepProgress> seen;
        FlashCallbacks callbacks;
        callbacks.progress = [&](const StepProgress& p) { seen.push_back(p); };
        const FlashResult result = RunLineFlash(tools_, package, c.mode, phone.Serial(), callbacks);
        ASSERT_TRUE(result.Ok()) << InfoOf(c.mode).id << ": " << result.message;
        EXPECT_EQ(phone.FlashOrder(), (std::vector<std::string>{"boot", "system"})) << InfoOf(c.mode).id;
        EXPECT_EQ(phone.Flashed().at("boot"), kImages.at("boot.img"));
        EXPECT_EQ(phone.Flashed().at("system"), kImages.at("system.img"));
        EXPECT_EQ(phone.Erased(), c.erased) << InfoOf(c.mode).id;
        EXPECT_TRUE(phone.Rebooted());

        std::vector<int> finished;
        for (const auto& p : seen)
            if (p.finished) finished.push_back(p.index);
        const int count = static_cast<int>(c.erased.size()) + 3;
        ASSERT_EQ(static_cast<int>(finished.size()), count);
        for (int i = 0; i < count; ++i) EXPECT_EQ(finished[i], i + 1);
        const auto system =
            std::find_if(seen.begin(), seen.end(), [](auto& p) { return p.finished && p.index == 2; });
        EXPECT_EQ(system->partition, "system");
        EXPECT_EQ(system->bytesTotal, static_cast<int64_t>(kImages.at("system.img").size()));
        EXPECT_EQ(system->bytesSent, system->bytesTotal);
    }
}

TEST_F(LineFlash, ProductMismatchWritesNothing) {
    const PreparedPackage package = Prepare(Scripts());
    test::FastbootTestPhone phone({{"product", "cancro"}});
    const FlashResult result = RunLineFlash(tools_, package, FlashMode::All, phone.Serial());
    EXPECT_EQ(result.outcome, FlashOutcome::Refused);
    EXPECT_NE(result.message.find("aries"), std::string::npos);
    EXPECT_NE(result.message.find("cancro"), std::string::npos);
    EXPECT_TRUE(NothingWritten(phone));
}

TEST_F(LineFlash, UnsafePackagesWriteNothing) {
    auto forbidden = Scripts();
    forbidden["flash_all.sh"] =
        test::MakerScript("aries", {"flash boot `dirname $0`/images/boot.img", "oem unlock"});
    PreparedPackage refused = Prepare(forbidden);

    test::TempDir escapeDir;
    const std::string escaping = escapeDir.File("aries_images_JLB22.0_4.1_cn.tgz");
    test::WriteTgz(escaping, {{"top/flash_all.sh", Scripts().at("flash_all.sh")},
                              {"top/images/boot.img", "b"},
                              {"top/images/system.img", "s"},
                              {"top/../../escaped.img", "x"}});

    struct Case {
        const char* what;
        PreparedPackage package;
        FlashOutcome outcome;
    };
    const std::vector<Case> cases{{"forbidden script line", refused, FlashOutcome::Refused},
                                  {"escaping entry", PreparePackage(escaping), FlashOutcome::Refused},
                                  {"wrong md5", Prepare(Scripts(), false), FlashOutcome::DigestMismatch}};
    for (const auto& c : cases) {
        test::FastbootTestPhone phone({{"product", "aries"}});
        const FlashResult result = RunLineFlash(tools_, c.package, FlashMode::All, phone.Serial());
        EXPECT_EQ(result.outcome, c.outcome) << c.what << ": " << result.message;
        EXPECT_TRUE(phone.Commands().empty()) << c.what;
    }
    EXPECT_FALSE(fs::exists(escapeDir.File("escaped.img")));
    EXPECT_FALSE(fs::exists(escapeDir.Path().parent_path() / "escaped.img"));
}

TEST_F(LineFlash, AFailedStepStopsTheRun) {
    const PreparedPackage package = Prepare(Scripts());
    test::FastbootTestPhone phone({{"product", "aries"}});
    phone.FailCommand("flash:system", "Partition flashing is not allowed");
    std::string output;
    FlashCallbacks callbacks;
    callbacks.output = [&](std::string_view line) { output += std::string(line) + "\n"; };
    const FlashResult result = RunLineFlash(tools_, package, FlashMode::All, phone.Serial(), callbacks);
    EXPECT_EQ(result.outcome, FlashOutcome::StepFailed);
    EXPECT_NE(result.toolMessage.find("Partition flashing is not allowed"), std::string::npos)
        << result.toolMessage;
    EXPECT_NE(result.message.find("第 2 步"), std::string::npos) << result.message;
    EXPECT_EQ(phone.FlashOrder(), std::vector<std::string>{"boot"});
    EXPECT_TRUE(phone.Erased().empty());
    EXPECT_FALSE(phone.Rebooted());
    EXPECT_NE(output.find("$ fastboot -s " + phone.Serial() + " flash system"), std::string::npos) << output;
    EXPECT_EQ(output.find("erase"), std::string::npos) << "no later step ran";
}

TEST_F(LineFlash, AStopBeforeTheNextStepLetsTheRunningOneEnd) {
    const PreparedPackage package = Prepare(Scripts());
    test::FastbootTestPhone phone({{"product", "aries"}});
    std::atomic<bool> stop{false};
    FlashCallbacks callbacks;
    // Asked while the first step runs: it still ends, and nothing after it starts.
    callbacks.progress = [&](const StepProgress& p) {
        if (p.index == 1) stop = true;
    };
    FlashStop stopping;
    stopping.beforeNextStep = &stop;
    const FlashResult result =
        RunLineFlash(tools_, package, FlashMode::KeepData, phone.Serial(), callbacks, stopping);
    EXPECT_EQ(result.outcome, FlashOutcome::Stopped);
    EXPECT_EQ(result.stepsDone, 1);
    EXPECT_FALSE(result.stepBrokenOff);
    EXPECT_NE(result.message.find("前 1 步已完成，其余 3 步没有执行"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("重新完整刷机"), std::string::npos) << result.message;
    EXPECT_EQ(phone.FlashOrder(), std::vector<std::string>{"boot"});
    EXPECT_EQ(phone.Flashed().at("boot"), kImages.at("boot.img"));
    EXPECT_TRUE(phone.Erased().empty());
}

// A phone that stops answering mid-step: the step ends at its bound, or at once on a stop, with
// fastboot ended and what ran said; no later step runs.
TEST_F(LineFlash, ASilentPhoneEndsTheStepAtItsBoundOrAtAStop) {
    const PreparedPackage package = Prepare(Scripts());
    FlashLimits quick;
    quick.baseSeconds = 1;
    quick.floorBytesPerSecond = 1e9;
    {
        test::FastbootTestPhone phone({{"product", "aries"}});
        phone.HangOn("flash:system");
        const FlashResult result =
            RunLineFlash(tools_, package, FlashMode::KeepData, phone.Serial(), {}, {}, quick);
        EXPECT_EQ(result.outcome, FlashOutcome::StepFailed) << result.message;
        EXPECT_TRUE(result.stepBrokenOff);
        EXPECT_EQ(result.stepsDone, 1);
        EXPECT_NE(result.message.find("第 2 步（刷入 system（images/system.img））在 1 秒内没有完成"),
                  std::string::npos)
            << result.message;
        EXPECT_TRUE(phone.Erased().empty());
        EXPECT_FALSE(phone.Rebooted());
    }
    {
        test::FastbootTestPhone phone({{"product", "aries"}});
        phone.HangOn("flash:system");
        std::atomic<bool> now{false};
        FlashCallbacks callbacks;
        callbacks.output = [&](std::string_view line) {
            if (line.find("Writing 'system'") != std::string_view::npos) now = true;
        };
        FlashStop stop;
        stop.now = &now;
        const FlashResult result =
            RunLineFlash(tools_, package, FlashMode::KeepData, phone.Serial(), callbacks, stop);
        ASSERT_TRUE(now) << result.message;
        EXPECT_EQ(result.outcome, FlashOutcome::Stopped) << result.message;
        EXPECT_TRUE(result.stepBrokenOff);
        EXPECT_NE(result.message.find("第 2 步（刷入 system（images/system.img））进行中被中止"),
                  std::string::npos)
            << result.message;
        EXPECT_TRUE(phone.Erased().empty());
        EXPECT_FALSE(phone.Rebooted());
    }
}

// An image larger than the phone takes at once goes in sparse pieces: the figure moves piece by
// piece, and "Writing" a piece is not the whole image sent.
TEST_F(LineFlash, SparsePiecesMoveTheFigure) {
    std::map<std::string, std::string> images = kImages;
    images["system.img"] = test::PartitionImage(1 << 20, 7);
    const PreparedPackage package =
        PreparePackage(test::WriteLinePackage(dir_.Path().string(), "aries", Scripts(), images));
    ASSERT_TRUE(package.verdict.Ok()) << package.verdict.message;
    test::FastbootTestPhone phone({{"product", "aries"}, {"max-download-size", "0x40000"}});
    struct Event {
        std::string line;  // empty for a progress report
        int64_t sent = 0;
        bool finished = false;
    };
    std::vector<Event> events;
    int64_t total = 0;
    FlashCallbacks callbacks;
    callbacks.output = [&](std::string_view line) { events.push_back({std::string(line)}); };
    callbacks.progress = [&](const StepProgress& p) {
        if (p.partition != "system") return;
        total = p.bytesTotal;
        events.push_back({"", p.bytesSent, p.finished});
    };
    const FlashResult result = RunLineFlash(tools_, package, FlashMode::KeepData, phone.Serial(), callbacks);
    ASSERT_TRUE(result.Ok()) << result.message;
    size_t lastPiece = 0;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].line.find("Sending sparse 'system'") != std::string::npos) lastPiece = i;
    ASSERT_GT(lastPiece, 0u) << "fastboot sent the image in pieces";
    std::set<int64_t> between;
    for (size_t i = 0; i < lastPiece; ++i) {
        if (!events[i].line.empty()) continue;
        EXPECT_LT(events[i].sent, total) << "the whole image counted as sent with pieces still to go";
        if (events[i].sent > 0) between.insert(events[i].sent);
    }
    EXPECT_GE(between.size(), 2u) << "the figure moves with the pieces";
    const auto last =
        std::find_if(events.rbegin(), events.rend(), [](const Event& e) { return e.line.empty(); });
    ASSERT_NE(last, events.rend());
    EXPECT_TRUE(last->finished);
    EXPECT_EQ(last->sent, total);
}

TEST_F(LineFlash, APhoneThatDoesNotAnswer) {
    const PreparedPackage package = Prepare(Scripts());
    int port;
    {
        test::FastbootTestPhone gone({{"product", "aries"}});
        port = gone.Port();
    }
    const FlashResult result =
        RunLineFlash(tools_, package, FlashMode::All, "tcp:127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(result.outcome, FlashOutcome::NoPhone) << result.message;
}

TEST(CardFlash, PushThenRecovery) {
    const FlashTools tools = FindFlashTools();
    ASSERT_FALSE(tools.adb.empty());
    test::PrivateAdbServer server;
    ASSERT_TRUE(server.Started());
    test::TempDir dir;
    const PreparedPackage package = PreparePackage(test::WriteCardPackage(dir.Path().string(), "MI2S"));
    ASSERT_TRUE(package.verdict.Ok()) << package.verdict.message;

    test::AdbTestPhone phone({{"ro.product.device", "aries"}});
    std::vector<StepProgress> seen;
    FlashCallbacks callbacks;
    callbacks.progress = [&](const StepProgress& p) { seen.push_back(p); };
    const FlashResult result = RunCardFlash(tools, package, phone.Serial(), callbacks);
    ASSERT_TRUE(result.Ok()) << result.message;
    EXPECT_NE(result.message.find("将 update.zip 安装至系统一"), std::string::npos);
    EXPECT_EQ(phone.Files().at("/sdcard/update.zip"), test::ReadBytes(package.path));
    EXPECT_NE(package.pushFile, package.path) << "pushed from the private copy that was hashed";
    EXPECT_EQ(phone.Reboots(), std::vector<std::string>{"recovery"});
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().finished);
    EXPECT_EQ(seen.back().index, 3);
}

// adb shows its percentages only to a terminal: the push runs on one, so the figure moves with
// the bytes (and the redrawn percentage lines stay out of the log lines).
TEST(CardFlash, ThePushShowsItsProgress) {
    const FlashTools tools = FindFlashTools();
    test::PrivateAdbServer server;
    ASSERT_TRUE(server.Started());
    test::TempDir dir;
    std::mt19937 random(5);
    std::string noise(8 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    test::WriteZip(dir.File("miui_MI2_JLB22.0_4.1.zip"),
                   {{kUpdateBinaryEntry, "#!/sbin/sh\n"}, {"system/app/big.apk", noise}});
    const PreparedPackage package = PreparePackage(dir.File("miui_MI2_JLB22.0_4.1.zip"));
    ASSERT_TRUE(package.verdict.Ok()) << package.verdict.message;
    test::AdbTestPhone phone({{"ro.product.device", "aries"}});
    std::set<int64_t> between;
    std::vector<std::string> lines;
    FlashCallbacks callbacks;
    callbacks.progress = [&](const StepProgress& p) {
        if (p.index == 1 && p.bytesSent > 0 && p.bytesSent < p.bytesTotal) between.insert(p.bytesSent);
    };
    callbacks.output = [&](std::string_view line) { lines.emplace_back(line); };
    const FlashResult result = RunCardFlash(tools, package, phone.Serial(), callbacks);
    ASSERT_TRUE(result.Ok()) << result.message;
    EXPECT_GE(between.size(), 2u) << "the bar moves during the push";
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("%]"), std::string::npos) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << "no terminal escape reaches the log: " << line;
    }
    EXPECT_EQ(phone.Files().at("/sdcard/update.zip"), test::ReadBytes(dir.File("miui_MI2_JLB22.0_4.1.zip")));
}

TEST(CardFlash, WrongDeviceAndFailedPush) {
    const FlashTools tools = FindFlashTools();
    test::PrivateAdbServer server;
    ASSERT_TRUE(server.Started());
    test::TempDir dir;
    {
        const PreparedPackage mi3 = PreparePackage(test::WriteCardPackage(dir.Path().string(), "MI3"));
        test::AdbTestPhone phone({{"ro.product.device", "aries"}});
        const FlashResult result = RunCardFlash(tools, mi3, phone.Serial());
        EXPECT_EQ(result.outcome, FlashOutcome::Refused);
        EXPECT_NE(result.message.find("MI3"), std::string::npos);
        EXPECT_NE(result.message.find("aries"), std::string::npos);
        EXPECT_TRUE(phone.Files().empty());
        EXPECT_TRUE(phone.Reboots().empty());
    }
    {
        const PreparedPackage unknown = PreparePackage(test::WriteCardPackage(dir.Path().string(), "MI9"));
        test::AdbTestPhone phone({{"ro.product.device", "aries"}});
        const FlashResult result = RunCardFlash(tools, unknown, phone.Serial());
        EXPECT_EQ(result.outcome, FlashOutcome::Refused);
        EXPECT_NE(result.message.find("MI9"), std::string::npos);
        EXPECT_TRUE(phone.Files().empty());
    }
    {
        const PreparedPackage mi2 = PreparePackage(test::WriteCardPackage(dir.Path().string(), "MI2"));
        test::AdbTestPhone phone({{"ro.product.device", "aries"}});
        phone.FailPush("No space left on device");
        const FlashResult result = RunCardFlash(tools, mi2, phone.Serial());
        EXPECT_EQ(result.outcome, FlashOutcome::StepFailed);
        EXPECT_NE(result.toolMessage.find("No space left on device"), std::string::npos)
            << result.toolMessage;
        EXPECT_TRUE(phone.Reboots().empty()) << "no reboot after a failed push";
    }
}

TEST(FindPhones, ListsTheNetworkPhonesWithTheirProducts) {
    const FlashTools tools = FindFlashTools();
    test::PrivateAdbServer server;
    ASSERT_TRUE(server.Started());
    test::FastbootTestPhone fastbootPhone({{"product", "aries"}});
    test::AdbTestPhone adbPhone({{"ro.product.device", "cancro"}});
    Endpoints endpoints;
    endpoints.flashNetworkPhones = fastbootPhone.Serial() + ", " + adbPhone.Serial();
    SetActiveEndpoints(endpoints);
    const std::vector<Phone> phones = FindPhones(tools);
    SetActiveEndpoints({});

    auto find = [&](const std::string& serial) {
        return std::find_if(phones.begin(), phones.end(), [&](const Phone& p) { return p.serial == serial; });
    };
    const auto fastboot = find(fastbootPhone.Serial());
    ASSERT_NE(fastboot, phones.end());
    EXPECT_EQ(fastboot->mode, PhoneMode::Fastboot);
    EXPECT_EQ(fastboot->product, "aries");
    const auto adb = find(adbPhone.Serial());
    ASSERT_NE(adb, phones.end());
    EXPECT_EQ(adb->mode, PhoneMode::Adb);
    EXPECT_EQ(adb->state, "device");
    EXPECT_EQ(adb->product, "cancro");
    EXPECT_TRUE(NothingWritten(fastbootPhone));
}

// The listings as the tools print them for USB phones: every line is a phone, a shared serial is
// marked, and a phone the user may not open is shown with that state.
TEST(FindPhones, ReadsTheToolsListings) {
    const std::vector<Phone> fastboot = ReadDeviceListing(
        "0123456789ABCDEF\tfastboot\n"
        "0123456789ABCDEF\tfastboot\n"
        "cafe1234\tfastboot\n"
        "????????????\tno permissions (user in plugdev group; are your udev rules wrong?); see "
        "[http://developer.android.com/tools/device.html]\n",
        PhoneMode::Fastboot);
    ASSERT_EQ(fastboot.size(), 4u);
    EXPECT_TRUE(fastboot[0].serialShared && fastboot[1].serialShared);
    EXPECT_FALSE(fastboot[2].serialShared);
    EXPECT_EQ(fastboot[3].state, kNoPermissionsState);
    EXPECT_FALSE(fastboot[3].Usable());

    const std::vector<Phone> adb = ReadDeviceListing(
        "* daemon started successfully\n"
        "List of devices attached\n"
        "a1b2c3\tdevice usb:1-1 product:aries model:MI_2S device:aries transport_id:1\n"
        "d4e5f6\tunauthorized usb:1-2 transport_id:2\n"
        "0123456789ABCDEF\tno permissions (missing udev rules? user is in the plugdev group); see "
        "[http://developer.android.com/tools/device.html] usb:1-3 transport_id:3\n"
        "127.0.0.1:5555\toffline\n",
        PhoneMode::Adb);
    ASSERT_EQ(adb.size(), 3u);
    EXPECT_EQ(adb[0].state, "device");
    EXPECT_EQ(adb[1].state, "unauthorized");
    EXPECT_EQ(adb[2].state, kNoPermissionsState);

    test::TempDir dir;
    const PreparedPackage package =
        PreparePackage(test::WriteLinePackage(dir.Path().string(), "aries", Scripts(), kImages));
    const FlashResult refused = CheckPhone(package, fastboot[3]);
    EXPECT_EQ(refused.outcome, FlashOutcome::NoPhone);
    EXPECT_NE(refused.message.find("android-sdk-platform-tools-common"), std::string::npos)
        << refused.message;
    EXPECT_NE(refused.message.find("plugdev"), std::string::npos) << refused.message;
}

// Phones are asked side by side: one that stops answering is shown as silent, the others as usual.
TEST(FindPhones, ASilentPhoneIsShownAndHoldsNoOtherUp) {
    const FlashTools tools = FindFlashTools();
    test::PrivateAdbServer server;
    ASSERT_TRUE(server.Started());
    test::FastbootTestPhone silent({{"product", "aries"}});
    silent.HangOn("getvar:product");
    test::FastbootTestPhone answering({{"product", "cancro"}});
    const std::vector<Phone> phones = FindPhones(tools, {silent.Serial(), answering.Serial()});
    auto find = [&](const std::string& serial) {
        return std::find_if(phones.begin(), phones.end(), [&](const Phone& p) { return p.serial == serial; });
    };
    ASSERT_NE(find(silent.Serial()), phones.end());
    EXPECT_TRUE(find(silent.Serial())->silent);
    EXPECT_TRUE(find(silent.Serial())->product.empty());
    ASSERT_NE(find(answering.Serial()), phones.end());
    EXPECT_FALSE(find(answering.Serial())->silent);
    EXPECT_EQ(find(answering.Serial())->product, "cancro");
}

TEST(FindPhones, TheBatteryOfAPhoneInAdbMode) {
    EXPECT_EQ(ReadBatteryLevel(
                  "Current Battery Service state:\r\n  AC powered: false\r\n  level: 42\r\n  scale: 100\r\n"),
              42);
    EXPECT_EQ(ReadBatteryLevel("/system/bin/sh: dumpsys: not found\r\n"), std::nullopt);
    EXPECT_EQ(ReadBatteryLevel("  level: 420\n"), std::nullopt);
    EXPECT_EQ(ReadBatteryLevel("  level: -1\n"), std::nullopt);

    const FlashTools tools = FindFlashTools();
    test::PrivateAdbServer server;
    ASSERT_TRUE(server.Started());
    test::AdbTestPhone low({{"ro.product.device", "aries"}, {"battery.level", "12"}});
    test::AdbTestPhone unknown({{"ro.product.device", "aries"}});
    const std::vector<Phone> phones = FindPhones(tools, {low.Serial(), unknown.Serial()});
    auto find = [&](const std::string& serial) {
        return std::find_if(phones.begin(), phones.end(), [&](const Phone& p) { return p.serial == serial; });
    };
    ASSERT_NE(find(low.Serial()), phones.end());
    EXPECT_EQ(find(low.Serial())->batteryPercent, 12);
    ASSERT_NE(find(unknown.Serial()), phones.end());
    EXPECT_EQ(find(unknown.Serial())->batteryPercent, std::nullopt);

    test::TempDir dir;
    FlashRequest request(PreparePackage(test::WriteCardPackage(dir.Path().string(), "MI2")));
    request.SetPhone(*find(low.Serial()));
    EXPECT_TRUE(request.BatteryLow());
    EXPECT_NE(request.Confirmation().find("手机电量只有 12%（低于 30%）"), std::string::npos)
        << request.Confirmation();
    request.SetPhone(*find(unknown.Serial()));
    EXPECT_FALSE(request.BatteryLow());
    EXPECT_EQ(request.Confirmation().find("手机电量"), std::string::npos);
}

}  // namespace
}  // namespace lanyue
