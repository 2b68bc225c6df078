// lanyue-cli devices and flash against the test phones, with Debian's real fastboot and adb.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "run_cli.h"
#include "support/flash_packages.h"
#include "support/temp_dir.h"
#include "support/test_phones.h"

namespace lanyue {
namespace {

const std::map<std::string, std::string> kImages{{"boot.img", std::string(2000, 'b')},
                                                 {"system.img", std::string(90000, 's')}};

std::map<std::string, std::string> Scripts() {
    return test::MakerScripts("aries", {{"boot", "boot.img"}, {"system", "system.img"}});
}

class FlashCli : public ::testing::Test {
protected:
    // Runs lanyue-cli with the network phones named in its endpoints file and its log kept here.
    test::CliResult Run(const std::vector<std::string>& args, const std::vector<std::string>& phones,
                        std::map<std::string, std::string> env = {}) {
        return test::RunCli(args, Environment(phones, std::move(env)));
    }
    std::map<std::string, std::string> Environment(const std::vector<std::string>& phones,
                                                   std::map<std::string, std::string> env = {}) {
        std::string serials;
        for (const auto& serial : phones) serials += (serials.empty() ? "" : ",") + serial;
        std::ofstream(dir_.File("endpoints")) << "flash_network_phones=" << serials << "\n";
        env["LANYUE_ENDPOINTS"] = dir_.File("endpoints");
        env["XDG_DATA_HOME"] = dir_.Path().string();
        return env;
    }
    std::string LinePackage(bool rightMd5 = true) {
        return test::WriteLinePackage(dir_.Path().string(), "aries", Scripts(), kImages, rightMd5);
    }
    static bool NothingWritten(const test::FastbootTestPhone& phone) {
        for (const auto& command : phone.Commands())
            if (command.rfind("getvar:", 0) != 0) return false;
        return true;
    }

    test::TempDir dir_;
};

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

TEST_F(FlashCli, ExitCodes) {
    {
        test::FastbootTestPhone phone({{"product", "aries"}});
        const test::CliResult r = Run({"flash", LinePackage(false), "--yes"}, {phone.Serial()});
        EXPECT_EQ(r.exitCode, 4) << r.err;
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
        EXPECT_NE(r.err.find("fastboot"), std::string::npos) << r.err;
    }
}

// Ctrl-C while a partition is written lets that step end, then stops before the next one.
TEST_F(FlashCli, CtrlCStopsAfterTheRunningStep) {
    test::FastbootTestPhone phone({{"product", "aries"}});
    const std::string package = LinePackage();
    std::atomic<test::CliProcess*> running{nullptr};
    std::atomic<bool> sent{false};
    phone.SetLog([&](const std::string& line) {
        if (line != "fastboot > flash:boot") return;
        // The phone answers once the signal is on its way: the step is still running when it comes.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (running == nullptr && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (test::CliProcess* run = running) {
            run->Signal(SIGINT);
            sent = true;
        }
    });
    test::CliProcess run({"flash", package, "--yes"}, Environment({phone.Serial()}));
    running = &run;
    const test::CliResult r = run.Finish();
    running = nullptr;
    ASSERT_TRUE(sent) << r.out << r.err;
    EXPECT_EQ(r.exitCode, 130) << r.out << r.err;
    EXPECT_EQ(phone.FlashOrder(), std::vector<std::string>{"boot"});
    EXPECT_TRUE(phone.Erased().empty());
    EXPECT_FALSE(phone.Rebooted());
}

TEST_F(FlashCli, WithoutATerminalTheAnswerIsNo) {
    test::FastbootTestPhone phone({{"product", "aries"}});
    const test::CliResult r = Run({"flash", LinePackage()}, {phone.Serial()});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("将会"), std::string::npos) << "the confirmation still tells what would be erased";
    EXPECT_TRUE(NothingWritten(phone));
}

TEST_F(FlashCli, CardFlashAndDevices) {
    test::PrivateAdbServer server;
    ASSERT_TRUE(server.Started());
    test::AdbTestPhone adbPhone({{"ro.product.device", "aries"}});
    test::FastbootTestPhone fastbootPhone({{"product", "aries"}});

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
    EXPECT_EQ(adbPhone.Files().count("/sdcard/update.zip"), 1u);
    EXPECT_EQ(adbPhone.Reboots(), std::vector<std::string>{"recovery"});
    EXPECT_NE(r.out.find("将 update.zip 安装至系统一"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace lanyue
