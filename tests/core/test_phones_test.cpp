// The emulated phones against Debian's real fastboot and adb: what these programs send is what
// the phones must understand, so the flashing tests that stand on them mean something.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/flash_packages.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_phones.h"

namespace lanyue {
namespace {

using test::AdbTestPhone;
using test::FastbootTestPhone;
using test::PrivateAdbServer;
using test::ProgramResult;
using test::RunProgram;

// Full paths, so the programs run do not depend on PATH.
constexpr const char* kFastboot = "/usr/bin/fastboot";
constexpr const char* kAdb = "/usr/bin/adb";

// The temporary stream is destroyed at the end of its statement, which flushes and closes the
// file. The bytes are therefore on disk before a program is given the returned path.
std::string WriteFile(const test::TempDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Connects, sends fastboot's greeting and returns what comes back before the phone hangs up.
std::string Greet(int port) {
    // A refused connection, a failed send and a hang-up without a reply all give an empty string.
    // The read loop ends when the peer closes or an error occurs, so this suits a phone that is
    // expected to hang up; one that kept the connection open would block it. MSG_NOSIGNAL turns a
    // write to a closed connection into an error instead of a SIGPIPE that would end the test
    // program.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::string answer;
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(s, "FB01", 4, MSG_NOSIGNAL) == 4) {
        char buffer[16];
        for (ssize_t n; (n = ::recv(s, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(s);
    return answer;
}

// Runs the real fastboot against an emulated phone. GTEST_SKIP in SetUp also keeps the test body
// from running, so a computer without fastboot reports skipped tests and not failures.
class FastbootPhoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::ProgramPresent(kFastboot))
            GTEST_SKIP() << kFastboot << " is not installed (package fastboot)";
    }
    ProgramResult Fastboot(const FastbootTestPhone& phone, std::vector<std::string> args) {
        // The options go in front because fastboot expects them before its command. The tcp:
        // serial makes it connect over the network rather than search USB.
        args.insert(args.begin(), {kFastboot, "-s", phone.Serial()});
        return RunProgram(args);
    }
};

TEST_F(FastbootPhoneTest, AnswersGetvarAsTheBootloaderDoes) {
    FastbootTestPhone phone({{"product", "aries"}, {"version-bootloader", "1.0"}});
    EXPECT_EQ(phone.Serial(), "tcp:127.0.0.1:" + std::to_string(phone.Port()));

    const auto product = Fastboot(phone, {"getvar", "product"});
    EXPECT_EQ(product.exitCode, 0) << product.err;
    // fastboot prints variables on standard error, which the maker's scripts fold in with 2>&1.
    EXPECT_NE(product.err.find("product: aries\n"), std::string::npos) << product.err;

    // The phone was given no serialno, so it refuses the query. The refusal must show up as an
    // error text and not as a variable with an empty value.
    const auto unknown = Fastboot(phone, {"getvar", "serialno"});
    EXPECT_NE(unknown.err.find("GetVar Variable Not found"), std::string::npos) << unknown.err;
    EXPECT_EQ(unknown.err.find("serialno:"), std::string::npos) << unknown.err;

    // The list is compared whole, so it also shows that fastboot sent nothing besides the two
    // queries.
    EXPECT_EQ(phone.Commands(), (std::vector<std::string>{"getvar:product", "getvar:serialno"}));
    EXPECT_TRUE(phone.FlashOrder().empty());
    EXPECT_FALSE(phone.Rebooted());
}

// Flashes two images one after the other and checks three records of the phone: the order of
// partitions, the bytes kept for each, and the raw commands. Neither image has a round size, so a
// lost or padded tail would show.
TEST_F(FastbootPhoneTest, FlashedBytesArriveExactlyInOrder) {
    test::TempDir dir;
    // The system image spans several of fastboot's transfer packets.
    const std::string boot = test::PartitionImage(5000, 1),
                      system = test::PartitionImage(3 * 1024 * 1024 + 17, 2);
    const std::string bootPath = WriteFile(dir, "boot.img", boot);
    const std::string systemPath = WriteFile(dir, "system.img", system);
    FastbootTestPhone phone({{"product", "aries"}});

    for (const auto& [partition, path] : {std::pair{"boot", bootPath}, std::pair{"system", systemPath}}) {
        const auto r = Fastboot(phone, {"flash", partition, path});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find(std::string("Writing '") + partition + "'"), std::string::npos) << r.err;
    }
    EXPECT_EQ(phone.FlashOrder(), (std::vector<std::string>{"boot", "system"}));
    const auto flashed = phone.Flashed();
    ASSERT_EQ(flashed.size(), 2u);
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data, as
    // EXPECT_EQ would.
    EXPECT_TRUE(flashed.at("boot") == boot);
    EXPECT_TRUE(flashed.at("system") == system);

    // The size announced is the image's, in eight hex digits, before each flash: command.
    const auto commands = phone.Commands();
    // Gives the position of the first match, or the number of commands when there is none.
    auto at = [&commands](const std::string& c) {
        return std::find(commands.begin(), commands.end(), c) - commands.begin();
    };
    // 0x1388 is 5000, the size of the boot image, and 0x300011 is 3145745, which is 3 * 1024 *
    // 1024 + 17.
    EXPECT_LT(at("download:00001388"), at("flash:boot"));
    EXPECT_LT(at("flash:boot"), at("download:00300011"));
    EXPECT_LT(at("download:00300011"), at("flash:system"));
    // An absent command would have the position commands.size(). This last bound, together with
    // the rising chain above it, proves that all four commands were really sent.
    EXPECT_LT(at("flash:system"), static_cast<long>(commands.size()));
}

// The three commands run on one phone, and their order matters: after the plain reboot it no
// longer answers, so that has to come last.
TEST_F(FastbootPhoneTest, EraseAndRebootAreRecordedAndTheRebootedPhoneIsGone) {
    FastbootTestPhone phone({{"product", "aries"}});
    const auto erase = Fastboot(phone, {"erase", "cache"});
    EXPECT_EQ(erase.exitCode, 0) << erase.err;
    EXPECT_EQ(phone.Erased(), std::vector<std::string>{"cache"});

    // Going back to the bootloader does not count as a reboot. The phone must remain reachable,
    // since the next command is sent to it.
    const auto back = Fastboot(phone, {"reboot-bootloader"});
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_FALSE(phone.Rebooted());

    const auto reboot = Fastboot(phone, {"reboot"});
    EXPECT_EQ(reboot.exitCode, 0) << reboot.err;
    EXPECT_TRUE(phone.Rebooted());
    EXPECT_EQ(phone.Commands().back(), "reboot");

    // Started into the system, it is no longer a fastboot phone: the greeting goes unanswered.
    // (fastboot itself would wait for it to come back, as it waits for any absent phone.)
    EXPECT_EQ(Greet(phone.Port()), "");
    // The unanswered greeting must leave no trace, so the last recorded command is still the
    // reboot.
    EXPECT_EQ(phone.Commands().back(), "reboot");
}

TEST_F(FastbootPhoneTest, FailCommandShowsInFastbootsExitAndMessageOnce) {
    test::TempDir dir;
    const std::string path = WriteFile(dir, "system.img", test::PartitionImage(4096, 3));
    FastbootTestPhone phone({{"product", "aries"}});
    // Failures are armed per command with the message the phone is to return. Both are set up
    // front, and each waits for its own command.
    phone.FailCommand("flash:system", "partition table doesn't exist");
    phone.FailCommand("erase:userdata", "erasing is not allowed");

    const auto flash = Fastboot(phone, {"flash", "system", path});
    EXPECT_NE(flash.exitCode, 0);
    // fastboot wraps the phone's message in its own wording, so a match here shows that the text
    // came across the connection unchanged.
    EXPECT_NE(flash.err.find("FAILED (remote: 'partition table doesn't exist')"), std::string::npos)
        << flash.err;
    const auto erase = Fastboot(phone, {"erase", "userdata"});
    EXPECT_NE(erase.exitCode, 0);
    EXPECT_NE(erase.err.find("erasing is not allowed"), std::string::npos) << erase.err;
    // A refused command must not appear among the phone's results, even though the image for the
    // flash had already been offered.
    EXPECT_TRUE(phone.FlashOrder().empty());
    EXPECT_TRUE(phone.Erased().empty());
    EXPECT_TRUE(phone.Flashed().empty());

    // The failure answered once: the same command succeeds the second time.
    const auto again = Fastboot(phone, {"flash", "system", path});
    // The order list holds system once, which also confirms that the refused first attempt was not
    // added later.
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(phone.FlashOrder(), std::vector<std::string>{"system"});
}

TEST_F(FastbootPhoneTest, FailingTheDownloadKeepsTheDataOut) {
    test::TempDir dir;
    const std::string path = WriteFile(dir, "boot.img", test::PartitionImage(2048, 4));
    FastbootTestPhone phone({{"product", "aries"}});
    // The text given is only the start of the real command, download:00000800 for these 2048
    // bytes, so the failure is matched without knowing the size.
    phone.FailCommand("download:", "not enough memory");
    const auto r = Fastboot(phone, {"flash", "boot", path});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("not enough memory"), std::string::npos) << r.err;
    const auto commands = phone.Commands();
    // fastboot gives up once the download is refused, so the flash command that would follow is
    // never sent.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "flash:boot"), 0);
    EXPECT_TRUE(phone.Flashed().empty());
}

// The world's fastboot package is the maker's kind: its own scripts, run by sh with the real
// fastboot (as a person would on a computer with a phone), flash the test phone. The program
// itself never runs them; this shows the fixture and the phone agree with the real tools.
TEST_F(FastbootPhoneTest, TheWorldsFastbootPackageFlashesByItsOwnScripts) {
    // Found from the place of this source file: up from tests/core to tests, then down into
    // fixtures/world. The source tree must therefore be present at run time.
    const std::filesystem::path world =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "world";
    test::TempDir dir;
    const auto unpacked = RunProgram(
        {"tar", "-xzf", (world / "bigota" / "3.11.22" / "aries_images_3.11.22_4.1_612c4933cd.tgz").string(),
         "-C", dir.Path().string()});
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
    const std::filesystem::path folder = dir.Path() / "aries_images_3.11.22_4.1";
    // Reads an unpacked image for comparison with what the phone received. A missing file yields
    // an empty string, which then differs from any partition that received data.
    auto image = [&folder](const std::string& name) {
        std::ifstream in(folder / "images" / (name + ".img"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct Case {
        const char* script;
        std::vector<std::string> order;
        std::vector<std::string> erased;
    };
    // The scripts differ in what they spare. The first erases storage as well as cache, the second
    // leaves storage alone, and the third also leaves userdata unflashed.
    const Case cases[] = {
        {"flash_all.sh", {"boot", "recovery", "system", "userdata"}, {"cache", "storage"}},
        {"flash_all_except_storage.sh", {"boot", "recovery", "system", "userdata"}, {"cache"}},
        {"flash_all_except_data_storage.sh", {"boot", "recovery", "system"}, {"cache"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // A new phone for each script, so the recorded orders and erasures do not add up across
        // cases.
        FastbootTestPhone phone({{"product", "aries"}});
        // The serial is passed to the script, which has to hand it on to its fastboot calls.
        // Otherwise they would not reach this phone.
        const auto run = RunProgram({"sh", (folder / c.script).string(), "-s", phone.Serial()});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(phone.FlashOrder(), c.order);
        EXPECT_EQ(phone.Erased(), c.erased);
        for (const auto& [partition, bytes] : phone.Flashed())
            EXPECT_TRUE(bytes == image(partition)) << partition;
        EXPECT_TRUE(phone.Rebooted());
    }

    // Another phone: the script's own product line stops it before anything is written.
    FastbootTestPhone other({{"product", "cancro"}});
    const auto refused = RunProgram({"sh", (folder / "flash_all.sh").string(), "-s", other.Serial()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.out.find("Missmatching image and device"), std::string::npos) << refused.out;
    EXPECT_EQ(other.Commands(), std::vector<std::string>{"getvar:product"});
}

// Gives each test an adb server of its own and sends commands to it by port. The fixture starts it
// in SetUp and drops it in TearDown, so connected phones do not carry over from one test to the
// next.
class AdbPhoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::ProgramPresent(kAdb)) GTEST_SKIP() << kAdb << " is not installed (package adb)";
        // Held by pointer so that it is created only after adb is known to be present. After a
        // skip the pointer is still null, and the reset in TearDown then does nothing.
        server_ = std::make_unique<PrivateAdbServer>();
        ASSERT_TRUE(server_->Started());
    }
    void TearDown() override { server_.reset(); }

    ProgramResult Adb(std::vector<std::string> args) {
        // -P is a global option and must precede the command. It names the private server instead
        // of adb's default one.
        args.insert(args.begin(), {kAdb, "-P", std::to_string(server_->Port())});
        return RunProgram(args);
    }
    // `adb connect`, then waits until the server has the phone online.
    void Connect(const AdbTestPhone& phone) {
        // The exit code and the printed text are both checked before going on. A failed ASSERT
        // leaves only this helper: the calling test continues with the failure already recorded.
        const auto connect = Adb({"connect", phone.Serial()});
        ASSERT_EQ(connect.exitCode, 0) << connect.err;
        ASSERT_NE(connect.out.find("connected to " + phone.Serial()), std::string::npos) << connect.out;
        // adb connect may return before the handshake with the phone is complete. Without this
        // wait a following shell or push could find the device still offline.
        const auto wait = Adb({"-s", phone.Serial(), "wait-for-device"});
        ASSERT_EQ(wait.exitCode, 0) << wait.err;
    }

    std::unique_ptr<PrivateAdbServer> server_;
};

TEST_F(AdbPhoneTest, PrivateServerNamesItsPortInTheEnvironment) {
    EXPECT_GT(server_->Port(), 0);
    // 5037 is adb's usual port. A different one keeps the tests away from a server that already
    // runs on the computer.
    EXPECT_NE(server_->Port(), 5037);
    // adb reads this variable when no -P is given, so programs started by the test process inherit
    // the private port without being told about it.
    const char* port = std::getenv("ANDROID_ADB_SERVER_PORT");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(std::string(port), std::to_string(server_->Port()));
    // adb without -P reaches the same server: it answers with no devices rather than starting one.
    const auto devices = RunProgram({kAdb, "devices"});
    EXPECT_EQ(devices.exitCode, 0) << devices.err;
    EXPECT_EQ(devices.out.find("daemon started"), std::string::npos) << devices.out;
}

TEST_F(AdbPhoneTest, ConnectsAndListsWithItsBanner) {
    AdbTestPhone phone(
        {{"ro.product.device", "aries"}, {"ro.product.model", "MI 2"}, {"ro.product.name", "aries"}});
    EXPECT_EQ(phone.Serial(), "127.0.0.1:" + std::to_string(phone.Port()));
    Connect(phone);
    // With -l adb adds the product, model and device names that the phone announced in its banner
    // on connecting, so these matches show that the properties given above went into it.
    const auto devices = Adb({"devices", "-l"});
    EXPECT_EQ(devices.exitCode, 0) << devices.err;
    EXPECT_NE(devices.out.find(phone.Serial()), std::string::npos) << devices.out;
    EXPECT_NE(devices.out.find("device:aries"), std::string::npos) << devices.out;
    EXPECT_NE(devices.out.find("product:aries"), std::string::npos) << devices.out;
}

TEST_F(AdbPhoneTest, ShellAnswersGetpropAndSizes) {
    AdbTestPhone phone({{"ro.product.device", "aries"}, {"ro.build.version.release", "4.1.1"}});
    Connect(phone);
    const auto device = Adb({"-s", phone.Serial(), "shell", "getprop", "ro.product.device"});
    EXPECT_EQ(device.exitCode, 0) << device.err;
    // Lines from this phone's shell end in a carriage return and a newline, so code that reads a
    // property has to strip both.
    EXPECT_EQ(device.out, "aries\r\n");
    const auto missing = Adb({"-s", phone.Serial(), "shell", "getprop", "ro.no.such"});
    // An unset property is not an error for getprop, which prints an empty line.
    EXPECT_EQ(missing.out, "\r\n");
    const auto other = Adb({"-s", phone.Serial(), "shell", "pm", "list"});
    // Commands the phone does not emulate are answered as a shell would answer a missing program,
    // rather than with silence.
    EXPECT_EQ(other.out, "/system/bin/sh: pm: not found\r\n");
    const auto size = Adb({"-s", phone.Serial(), "shell", "stat", "-c", "%s", "/sdcard/update.zip"});
    EXPECT_NE(size.out.find("No such file"), std::string::npos) << size.out;
    // adb joins the arguments with single spaces into one command line, and the phone records that
    // line whether or not the command succeeded.
    EXPECT_EQ(phone.ShellCommands(),
              (std::vector<std::string>{"getprop ro.product.device", "getprop ro.no.such", "pm list",
                                        "stat -c %s /sdcard/update.zip"}));
}

TEST_F(AdbPhoneTest, PushedBytesArriveExactlyAndTheSizeIsReported) {
    test::TempDir dir;
    // Several of sync's 64 KiB DATA pieces, the last one short.
    const std::string package = test::PartitionImage(300 * 1024 + 5, 5);
    const std::string path = WriteFile(dir, "miui_MI2_3.11.22_0123456789_4.1.zip", package);
    AdbTestPhone phone({{"ro.product.device", "aries"}});
    Connect(phone);
    const auto push = Adb({"-s", phone.Serial(), "push", path, "/sdcard/update.zip"});
    ASSERT_EQ(push.exitCode, 0) << push.err << push.out;
    const auto files = phone.Files();
    // Asserted before at() is used below, which would throw for a missing path.
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(files.count("/sdcard/update.zip"), 1u);
    EXPECT_TRUE(files.at("/sdcard/update.zip") == package);

    const std::string size = std::to_string(package.size());
    const auto stat = Adb({"-s", phone.Serial(), "shell", "stat", "-c", "%s", "/sdcard/update.zip"});
    // The phone works out the size from the bytes it received, so a push can be verified from the
    // computer without reading the file back.
    EXPECT_EQ(stat.out, size + "\r\n");
    const auto ls = Adb({"-s", phone.Serial(), "shell", "ls", "-l", "/sdcard/update.zip"});
    // The spaces on both sides make the number match as a whole column, not as part of a longer
    // one.
    EXPECT_NE(ls.out.find(" " + size + " "), std::string::npos) << ls.out;
    EXPECT_NE(ls.out.find(" update.zip\r\n"), std::string::npos) << ls.out;

    // Pushed into a folder, the file keeps its own name there.
    const auto intoFolder = Adb({"-s", phone.Serial(), "push", path, "/sdcard/"});
    ASSERT_EQ(intoFolder.exitCode, 0) << intoFolder.err;
    // The trailing slash marks the target as a folder, and the local file name is appended to it.
    // The earlier update.zip is a separate entry.
    EXPECT_EQ(phone.Files().count("/sdcard/miui_MI2_3.11.22_0123456789_4.1.zip"), 1u);
}

TEST_F(AdbPhoneTest, FailedPushShowsAdbsMessageAndKeepsNothing) {
    test::TempDir dir;
    const std::string path = WriteFile(dir, "update.zip", test::PartitionImage(1000, 6));
    AdbTestPhone phone({{"ro.product.device", "aries"}});
    Connect(phone);
    // Armed after connecting and used up by a single push, as the second attempt below shows.
    phone.FailPush("No space left on device");
    const auto push = Adb({"-s", phone.Serial(), "push", path, "/sdcard/update.zip"});
    EXPECT_NE(push.exitCode, 0);
    // Both streams are joined so that the check does not depend on which of them adb writes the
    // message to.
    EXPECT_NE((push.err + push.out).find("No space left on device"), std::string::npos)
        << push.err << push.out;
    // Whatever arrived before the refusal must be dropped, so a failed push cannot be mistaken for
    // a complete package.
    EXPECT_TRUE(phone.Files().empty());

    const auto again = Adb({"-s", phone.Serial(), "push", path, "/sdcard/update.zip"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(phone.Files().size(), 1u);
}

TEST_F(AdbPhoneTest, RebootsAreRecordedByTarget) {
    AdbTestPhone phone({{"ro.product.device", "aries"}});
    Connect(phone);
    const auto recovery = Adb({"-s", phone.Serial(), "reboot", "recovery"});
    EXPECT_EQ(recovery.exitCode, 0) << recovery.err;
    EXPECT_EQ(phone.Reboots(), std::vector<std::string>{"recovery"});
    // adb asks for a reboot through a service of its own and not through the shell, so the target
    // is found in Reboots() and the list of shell commands stays empty.
    EXPECT_TRUE(phone.ShellCommands().empty());
}

}  // namespace
}  // namespace lanyue
