#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "run_cli.h"
#include "support/temp_dir.h"
#include "support/test_phones.h"

extern char** environ;

namespace lanyue {
namespace {

const std::filesystem::path kWorld =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "world";

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fixture world (serve.py) that the demo runs against: its mi2 development page offers real
// packages whose names carry their right MD5 fragment (3.11.22, small files) and one package whose
// name carries a wrong one.
class PackageWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string serve = (kWorld / "serve.py").string(), world = kWorld.string();
        const std::string portFile = dir_.File("world.port");
        char* argv[] = {const_cast<char*>("python3"), const_cast<char*>(serve.c_str()),
                        const_cast<char*>(world.c_str()), const_cast<char*>(portFile.c_str()), nullptr};
        ASSERT_EQ(posix_spawnp(&pid_, "python3", nullptr, nullptr, argv, environ), 0);
        std::string port;
        for (int i = 0; i < 1000 && port.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            port = ReadWhole(portFile);
        }
        ASSERT_FALSE(port.empty()) << "the fixture world did not start";
        base_ = "http://127.0.0.1:" + port;
        std::ofstream(dir_.File("endpoints"))
            << "rom_site=" << base_ << "\nupdate_page=" << base_
            << "/rvbenoc/item/lanyue-current\nconnection_test=" << base_ << "/\n";
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    test::CliResult Run(const std::vector<std::string>& args) {
        return test::RunCli(
            args, {{"LANYUE_ENDPOINTS", dir_.File("endpoints")}, {"XDG_DATA_HOME", dir_.Path().string()}});
    }

    // The dry run lists the phones in adb mode too: through a server of the test's own.
    test::PrivateAdbServer adb_;
    test::TempDir dir_;
    pid_t pid_ = 0;
    std::string base_;
};

TEST_F(PackageWorldTest, SizesAndTheDigestCheckOfTheDemoPackages) {
    const auto sizes = Run({"roms", "mi2", "dev", "--json", "--sizes"});
    ASSERT_EQ(sizes.exitCode, 0) << sizes.err;
    auto count = [&sizes](const std::string& text) {
        size_t n = 0;
        for (size_t at = sizes.out.find(text); at != std::string::npos; at = sizes.out.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Size\": " + std::to_string(48 * 1024 * 1024)), 6u) << sizes.out;
    const auto realSize = [](const char* name) {
        return std::to_string(std::filesystem::file_size(kWorld / "bigota" / "3.11.22" / name));
    };
    EXPECT_EQ(count("Size\": " + realSize("miui_MI2_3.11.22_4784647ecf_4.1.zip")), 1u) << sizes.out;
    EXPECT_EQ(count("Size\": " + realSize("miui_MI2_3.11.22_4.1.exe")), 1u) << sizes.out;

    const std::string pass = base_ + "/bigota/3.11.22/miui_MI2_3.11.22_4784647ecf_4.1.zip";
    const std::string fastboot = base_ + "/bigota/3.11.22/aries_images_3.11.22_4.1_612c4933cd.tgz";
    // The list pages name line-flash packages by ".exe" (3.11.22's is a real self-extracting
    // program carrying the fastboot package); the .tgz is served beside it for the flash
    // window's own choice from disk.
    const std::string fail = base_ + "/bigota/3.11.15/miui_MI2_3.11.15_475bc4af51_4.1.zip";
    EXPECT_NE(sizes.out.find(pass), std::string::npos) << sizes.out;
    EXPECT_NE(sizes.out.find(fail), std::string::npos) << sizes.out;
    // The world paces each connection: many connections keep the two downloads short.
    auto passed = std::async(std::launch::async, [&] {
        return Run({"get", pass, "-o", dir_.File("pass.zip"), "-x", "24"});
    });
    auto failed = std::async(std::launch::async, [&] {
        return Run({"get", fail, "-o", dir_.File("fail.zip"), "-x", "24"});
    });
    const auto good = passed.get(), bad = failed.get();
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_TRUE(good.out.ends_with("MD5校验通过\n")) << good.out;
    EXPECT_EQ(ReadWhole(dir_.File("pass.zip")),
              ReadWhole(kWorld / "bigota" / "3.11.22" / "miui_MI2_3.11.22_4784647ecf_4.1.zip"));
    const auto line = Run({"get", fastboot, "-o", dir_.File("line.tgz")});
    EXPECT_EQ(line.exitCode, 0) << line.err;
    EXPECT_TRUE(line.out.ends_with("MD5校验通过\n")) << line.out;
    // The line package as the list page names it, saved under the name the download window
    // offers, is flashed from what it carries: the plan is read from the scripts inside.
    const auto program = Run({"get", base_ + "/bigota/3.11.22/miui_MI2_3.11.22_4.1.exe", "-o",
                              dir_.File("MI2_3.11.22_4.1.exe")});
    EXPECT_EQ(program.exitCode, 0) << program.err;
    const auto plan = Run({"flash", dir_.File("MI2_3.11.22_4.1.exe"), "--dry-run"});
    EXPECT_NE(plan.out.find("第 1 步：刷入 boot（images/boot.img）"), std::string::npos) << plan.out << plan.err;
    EXPECT_NE(plan.out.find("无法校验MD5：文件名中没有MD5"), std::string::npos) << plan.out;
    EXPECT_EQ(bad.exitCode, 4) << bad.err;
    EXPECT_EQ(bad.err, "MD5校验失败，文件可能已损坏，请勿用于刷机\n");
}

}  // namespace
}  // namespace lanyue
