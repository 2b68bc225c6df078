// lanyue-cli devices and flash against the test phones, with Debian's real fastboot and adb.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "run_cli.h"
#include "support/flash_packages.h"
#include "support/temp_dir.h"
#include "support/test_phones.h"

namespace lanyue {
namespace {

// Each image has its own fill letter, so the bytes a test phone received show which file went to
// the partition.
const std::map<std::string, std::string> kImages{{"boot.img", std::string(2000, 'b')},
                                                 {"system.img", std::string(90000, 's')}};

std::map<std::string, std::string> Scripts() {
    return test::MakerScripts("aries", {{"boot", "boot.img"}, {"system", "system.img"}});
}

class FlashCli : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no flash runs without the
    // private adb server.
    void SetUp() override { ASSERT_TRUE(adb_.Started()); }
    // Runs lanyue-cli with the network phones named in its endpoints file and its log kept here.
    test::CliResult Run(const std::vector<std::string>& args, const std::vector<std::string>& phones,
                        std::map<std::string, std::string> env = {}) {
        return test::RunCli(args, Environment(phones, std::move(env)));
    }
    // Builds the environment a run needs and rewrites the endpoints file as a side effect, so the
    // phones of the latest call count. The two variables set here replace any the caller passed;
    // others, such as PATH, go through unchanged.
    std::map<std::string, std::string> Environment(const std::vector<std::string>& phones,
                                                   std::map<std::string, std::string> env = {}) {
        std::string serials;
        // Joins with commas: serials a and b give a,b, and an empty list leaves the value empty.
        for (const auto& serial : phones) serials += (serials.empty() ? "" : ",") + serial;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // lanyue-cli starts.
        std::ofstream(dir_.File("endpoints")) << "flash_network_phones=" << serials << "\n";
        env["LANYUE_ENDPOINTS"] = dir_.File("endpoints");
        env["XDG_DATA_HOME"] = dir_.Path().string();
        return env;
    }
    // With rightMd5 false the flash is expected to stop with exit code 4 before it talks to the
    // phone.
    std::string LinePackage(bool rightMd5 = true) {
        return test::WriteLinePackage(dir_.Path().string(), "aries", Scripts(), kImages, rightMd5);
    }
    // Folders the flash unpacked beside the package and left.
    size_t UnpackedLeft() const {
        size_t count = 0;
        for (const auto& item : std::filesystem::directory_iterator(dir_.Path()))
            if (item.path().filename().string().find(".unpack-") != std::string::npos) ++count;
        return count;
    }
    // Running processes whose command line holds `word`.
    static std::vector<int> ProcessesNaming(const std::string& word) {
        std::vector<int> found;
        for (const auto& item : std::filesystem::directory_iterator("/proc")) {
            const std::string name = item.path().filename().string();
            // Folders in /proc named by digits alone are processes; the rest is skipped, so stoi
            // gets a number.
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            // Arguments in cmdline are separated by zero bytes, so word must lie within one
            // argument. A process that ended since the listing, or a zombie, reads as empty text
            // and does not match.
            std::ifstream in(item.path() / "cmdline", std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            if (text.str().find(word) != std::string::npos) found.push_back(std::stoi(name));
        }
        return found;
    }
    // Counts every command other than a getvar query as a write, reboot included, so a run may
    // still ask for the product. A phone that got no command passes too.
    static bool NothingWritten(const test::FastbootTestPhone& phone) {
        for (const auto& command : phone.Commands())
            if (command.rfind("getvar:", 0) != 0) return false;
        return true;
    }

    // Every flash also lists the phones in adb mode: through a server of the test's own, so no
    // test talks to, or leaves running, a server on the user's port.
    test::PrivateAdbServer adb_;
    // Holds packages, the endpoints file and the data folder with the log; having no fastboot in
    // it, it also serves as the bare PATH in ExitCodes.
    test::TempDir dir_;
};

// Without --mode the run keeps user data. Its four steps are flash boot, flash system, erase cache
// and reboot, hence the [4/4] in the output.
TEST_F(FlashCli, FlashesTheDefaultModeWithYes) {
    test::FastbootTestPhone phone({{"product", "aries"}});
    const test::CliResult r = Run({"flash", LinePackage(), "--yes"}, {phone.Serial()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(phone.FlashOrder(), (std::vector<std::string>{"boot", "system"}));
    EXPECT_EQ(phone.Flashed().at("system"), kImages.at("system.img"));
    EXPECT_EQ(phone.Erased(), std::vector<std::string>{"cache"}) << "keep-data keeps the most";
    EXPECT_TRUE(phone.Rebooted());
    EXPECT_NE(r.out.find("保留数据和内部存储"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[4/4]"), std::string::npos) << r.out;

    std::ifstream log(dir_.File("lanyue/lanyue.log"));
    std::stringstream logText;
    logText << log.rdbuf();
    EXPECT_NE(logText.str().find("fastboot -s " + phone.Serial() + " flash system"), std::string::npos)
        << "every command goes to the log";
}

// With two phones connected and no --device, the run must refuse rather than pick one. The second
// run names the other phone, which is not first in the list, so picking the first would show as
// writes to one.
TEST_F(FlashCli, ChosenModeAndDevice) {
    test::FastbootTestPhone one({{"product", "aries"}});
    test::FastbootTestPhone other({{"product", "aries"}});
    const std::string package = LinePackage();
    const test::CliResult several = Run({"flash", package, "--yes"}, {one.Serial(), other.Serial()});
    EXPECT_EQ(several.exitCode, 2) << several.err;
    EXPECT_NE(several.err.find("--device"), std::string::npos) << several.err;
    EXPECT_TRUE(NothingWritten(one));
    EXPECT_TRUE(NothingWritten(other));

    const test::CliResult r = Run({"flash", package, "--device", other.Serial(), "--mode", "all", "--yes"},
                                  {one.Serial(), other.Serial()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(other.Erased(), (std::vector<std::string>{"userdata", "storage"}));
    EXPECT_TRUE(NothingWritten(one));
}

// Each block makes its own phone, so commands from one cause cannot count in the next. Codes
// expected: 4 for a wrong checksum, 5 for a phone of another product, 6 for a command the phone
// rejects, 2 when no phone or no fastboot is found.
TEST_F(FlashCli, ExitCodes) {
    {
        test::FastbootTestPhone phone({{"product", "aries"}});
        const test::CliResult r = Run({"flash", LinePackage(false), "--yes"}, {phone.Serial()});
        EXPECT_EQ(r.exitCode, 4) << r.err;
        // Stricter than NothingWritten: the checksum is tested before even a getvar goes out.
        EXPECT_TRUE(phone.Commands().empty());
    }
    {
        test::FastbootTestPhone phone({{"product", "pisces"}});
        const test::CliResult r = Run({"flash", LinePackage(), "--yes"}, {phone.Serial()});
        EXPECT_EQ(r.exitCode, 5) << r.err;
        EXPECT_NE(r.err.find("pisces"), std::string::npos) << r.err;
        EXPECT_TRUE(NothingWritten(phone));
    }
    {
        test::FastbootTestPhone phone({{"product", "aries"}});
        phone.FailCommand("flash:system", "remote: size too large");
        const test::CliResult r = Run({"flash", LinePackage(), "--yes"}, {phone.Serial()});
        EXPECT_EQ(r.exitCode, 6) << r.err;
        EXPECT_NE(r.err.find("size too large"), std::string::npos) << r.err;
        // boot was written before system failed; the rejected flash is not listed and the erase
        // after it never starts.
        EXPECT_EQ(phone.FlashOrder(), std::vector<std::string>{"boot"});
        EXPECT_TRUE(phone.Erased().empty());
    }
    {
        const test::CliResult r = Run({"flash", LinePackage(), "--yes"}, {});
        EXPECT_EQ(r.exitCode, 2) << r.err;
    }
    {
        // No fastboot in PATH.
        const test::CliResult r =
            Run({"flash", LinePackage(), "--yes"}, {}, {{"PATH", dir_.Path().string()}});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        // A missing phone gives 2 as well, so the message has to tell the causes apart.
        EXPECT_NE(r.err.find("fastboot"), std::string::npos) << r.err;
    }
}

// Ctrl-C or SIGTERM while a partition is written ends that step at once (fastboot's whole group),
// says which steps ran, and runs none after it.
TEST_F(FlashCli, CtrlCAndSigtermBreakOffTheRunningStep) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        test::FastbootTestPhone phone({{"product", "aries"}});
        phone.HangOn("flash:system");
        const std::string package = LinePackage();
        // The log callback uses both while this thread starts the process and waits in Finish, so
        // they are atomic.
        std::atomic<test::CliProcess*> running{nullptr};
        std::atomic<bool> sent{false};
        phone.SetLog([&](const std::string& line) {
            if (line != "fastboot > flash:system") return;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // The phone may get the command before running is set below, so the callback waits up
            // to 10 seconds for it.
            while (running == nullptr && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (test::CliProcess* run = running) {
                run->Signal(signal);
                sent = true;
            }
        });
        test::CliProcess run({"flash", package, "--yes"}, Environment({phone.Serial()}));
        running = &run;
        const test::CliResult r = run.Finish();
        running = nullptr;
        // Without this check a run that ended by itself could be taken for an interrupted one.
        ASSERT_TRUE(sent) << r.out << r.err;
        EXPECT_EQ(r.exitCode, 130) << r.out << r.err;
        EXPECT_NE(r.err.find("第 2 步（刷入 system（images/system.img））进行中被中止"), std::string::npos)
            << r.err;
        // Of the four steps the signal hits the second: one is done and 4 - 2 = 2 are left.
        EXPECT_NE(r.err.find("前 1 步已完成，其余 2 步没有执行"), std::string::npos) << r.err;
        EXPECT_TRUE(phone.Erased().empty());
        EXPECT_FALSE(phone.Rebooted());
        EXPECT_EQ(UnpackedLeft(), 0u);
    }
}

// The fastboot a killed lanyue-cli started dies with it instead of holding the phone.
TEST_F(FlashCli, AKilledCliTakesItsFastbootWithIt) {
    test::FastbootTestPhone phone({{"product", "aries"}});
    // Hanging in the first step keeps fastboot alive long enough to be found in /proc.
    phone.HangOn("flash:boot");
    std::atomic<bool> hanging{false};
    phone.SetLog([&](const std::string& line) {
        if (line == "fastboot > flash:boot") hanging = true;
    });
    test::CliProcess run({"flash", LinePackage(), "--yes"}, Environment({phone.Serial()}));
    for (int i = 0; i < 500 && !hanging; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(hanging);
    // The serial reaches lanyue-cli through the endpoints file, not its arguments, so a match is
    // the fastboot started with -s.
    const std::vector<int> tools = ProcessesNaming(phone.Serial());
    ASSERT_FALSE(tools.empty()) << "fastboot runs for the step";
    run.Signal(SIGKILL);
    EXPECT_EQ(run.Finish().exitCode, -1);
    // SIGKILL leaves lanyue-cli no chance to clean up, and its child may end a moment later, so
    // this polls for up to 250 x 20 ms, 5 seconds.
    for (int i = 0; i < 250 && !ProcessesNaming(phone.Serial()).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ProcessesNaming(phone.Serial()).empty());
}

// Ctrl-C or a closed terminal at the question ends as every other end does: nothing unpacked
// stays, nothing is written.
TEST_F(FlashCli, TheQuestionOnATerminalEndsCleanly) {
    struct Case {
        const char* what;
        std::function<void(test::CliProcess&)> answer;
        int exitCode;
    };
    const std::vector<Case> cases{
        {"Ctrl-C", [](test::CliProcess& run) { run.Signal(SIGINT); }, 130},
        {"closed terminal", [](test::CliProcess& run) { run.CloseTerminal(); }, 1},
        {"n", [](test::CliProcess& run) { run.Type("n\n"); }, 1},
    };
    for (const auto& c : cases) {
        test::FastbootTestPhone phone({{"product", "aries"}});
        // Without --yes the run must ask; the last argument gives it a terminal to ask on.
        test::CliProcess run({"flash", LinePackage()}, Environment({phone.Serial()}), true);
        for (int i = 0; i < 500 && run.OutputSoFar().find("[y/N]") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_NE(run.OutputSoFar().find("[y/N]"), std::string::npos) << c.what;
        EXPECT_EQ(UnpackedLeft(), 1u) << "the package waits unpacked while the user decides";
        c.answer(run);
        const test::CliResult r = run.Finish();
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << r.out << r.err;
        EXPECT_EQ(UnpackedLeft(), 0u) << c.what;
        EXPECT_TRUE(NothingWritten(phone)) << c.what;
    }
}

// A package holding only flash_all.sh lacks the script of the default mode. --yes alone must not
// slide into the mode that erases userdata and storage; the user has to name it.
TEST_F(FlashCli, OnlyFlashAllNeedsItsModeSaid) {
    test::FastbootTestPhone phone({{"product", "aries"}});
    const std::string package = test::WriteLinePackage(
        dir_.Path().string(), "aries", {{"flash_all.sh", Scripts().at("flash_all.sh")}}, kImages);
    const test::CliResult refused = Run({"flash", package, "--yes"}, {phone.Serial()});
    EXPECT_EQ(refused.exitCode, 1) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("--mode all"), std::string::npos) << refused.err;
    EXPECT_TRUE(NothingWritten(phone));

    const test::CliResult r = Run({"flash", package, "--yes", "--mode", "all"}, {phone.Serial()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(phone.Erased(), (std::vector<std::string>{"userdata", "storage"}));
}

// With neither --yes nor a terminal the run counts as declined, with the same exit code 1 as
// typing n.
TEST_F(FlashCli, WithoutATerminalTheAnswerIsNo) {
    test::FastbootTestPhone phone({{"product", "aries"}});
    const test::CliResult r = Run({"flash", LinePackage()}, {phone.Serial()});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("将会：\n  · 清除缓存（cache）\n"), std::string::npos)
        << "the confirmation still tells what would be erased, line by line: " << r.out;
    EXPECT_TRUE(NothingWritten(phone));
}

TEST_F(FlashCli, CardFlashAndDevices) {
    test::AdbTestPhone adbPhone({{"ro.product.device", "aries"}});
    test::FastbootTestPhone fastbootPhone({{"product", "aries"}});

    // One fastboot and one adb phone are listed together; the adb phone's product comes from
    // ro.product.device.
    const test::CliResult devices = Run({"devices", "--json"}, {fastbootPhone.Serial(), adbPhone.Serial()});
    EXPECT_EQ(devices.exitCode, 0) << devices.err;
    EXPECT_NE(
        devices.out.find("{\"serial\": \"" + fastbootPhone.Serial() +
                         "\", \"mode\": \"fastboot\", \"state\": \"fastboot\", \"product\": \"aries\"}"),
        std::string::npos)
        << devices.out;
    EXPECT_NE(devices.out.find("{\"serial\": \"" + adbPhone.Serial() +
                               "\", \"mode\": \"adb\", \"state\": \"device\", \"product\": \"aries\"}"),
              std::string::npos)
        << devices.out;

    const std::string card = test::WriteCardPackage(dir_.Path().string(), "MI2");
    const test::CliResult r = Run({"flash", card, "--yes"}, {adbPhone.Serial()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // A card flash copies the package under a fixed name and reboots to recovery; the printed text
    // then tells the user to install it there.
    EXPECT_EQ(adbPhone.Files().count("/sdcard/update.zip"), 1u);
    EXPECT_EQ(adbPhone.Reboots(), std::vector<std::string>{"recovery"});
    EXPECT_NE(r.out.find("将 update.zip 安装至系统一"), std::string::npos) << r.out;
}

// --dry-run prints what the run would do, step by step, and writes nothing.
TEST_F(FlashCli, DryRunPrintsThePlanAndWritesNothing) {
    test::FastbootTestPhone phone({{"product", "aries"}});
    const test::CliResult r =
        Run({"flash", LinePackage(), "--dry-run", "--mode", "keep-storage"}, {phone.Serial()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // keep-storage erases userdata as step 3, between the two flashes and the reboot. The userdata
    // text is matched without its closing bracket, so what follows it is not pinned.
    for (const char* said :
         {"--dry-run", "保留内部存储（flash_all_except_storage.sh）", "清除应用和数据（userdata",
          "第 1 步：刷入 boot（images/boot.img）", "第 3 步：清除 userdata", "第 4 步：重启手机"})
        EXPECT_NE(r.out.find(said), std::string::npos) << said << "\n" << r.out;
    EXPECT_TRUE(NothingWritten(phone));
    EXPECT_EQ(UnpackedLeft(), 0u);
}

// A phone in adb mode tells its battery: below 30 % the flash is refused unless the user says so.
TEST_F(FlashCli, ALowBatteryIsRefusedUnlessAccepted) {
    test::AdbTestPhone phone({{"ro.product.device", "aries"}, {"battery.level", "18"}});
    const std::string card = test::WriteCardPackage(dir_.Path().string(), "MI2");
    const test::CliResult refused = Run({"flash", card, "--yes"}, {phone.Serial()});
    EXPECT_EQ(refused.exitCode, 5) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("手机电量只有 18%"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--low-battery-ok"), std::string::npos) << refused.err;
    // The refusal has to come before the package is copied to the phone.
    EXPECT_TRUE(phone.Files().empty());

    const test::CliResult r = Run({"flash", card, "--yes", "--low-battery-ok"}, {phone.Serial()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("手机电量只有 18%"), std::string::npos)
        << "the confirmation still says so: " << r.out;
    EXPECT_EQ(phone.Reboots(), std::vector<std::string>{"recovery"});
}

}  // namespace
}  // namespace lanyue
