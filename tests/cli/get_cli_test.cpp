#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "core/download/control_file.h"
#include "core/download/partial_download.h"
#include "support/range_file_server.h"
#include "support/sha256.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

using namespace std::chrono_literals;
constexpr int64_t kMiB = 1 << 20;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// lanyue-cli running in `folder`, its output going to files there.
class CliRun {
public:
    // `inChild` runs in the child before lanyue-cli starts (limits, another user).
    CliRun(const std::vector<std::string>& args, const std::filesystem::path& folder,
           const std::function<void()>& inChild = {})
        : out_((folder / "stdout.txt").string()), err_((folder / "stderr.txt").string()) {
        std::vector<std::string> argv{LANYUE_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (auto& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        const std::string cwd = folder.string();
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            if (inChild) inChild();
            ::execv(raw[0], raw.data());
            ::_exit(127);
        }
    }
    ~CliRun() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    void Interrupt() const { ::kill(pid_, SIGINT); }
    void Kill() const { ::kill(pid_, SIGKILL); }
    // The exit code, or -1 when it did not end in time.
    int Wait(std::chrono::seconds limit = 60s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }
    [[nodiscard]] std::string Out() const { return ReadAll(out_); }
    [[nodiscard]] std::string Err() const { return ReadAll(err_); }

private:
    std::string out_, err_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

TEST(GetCommand, DownloadsAndPrintsTheFullProgressTexts) {
    const std::string body = test::RandomBytes(3 * kMiB + 77, 21);
    test::RangeFileServer server(body);
    test::TempDir dir;
    CliRun run({"get", server.Url(), "-o", "rom.zip", "-x", "4"}, dir.Path());
    ASSERT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_EQ(test::FileSha256Hex(dir.File("rom.zip")), test::Sha256Hex(body));
    EXPECT_FALSE(std::filesystem::exists(ControlFilePath(dir.File("rom.zip"))));
    // Not a terminal: whole lines, the last one at the end of the download.
    const std::string out = run.Out();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(out.find('\r'), std::string::npos);
    const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
    EXPECT_NE(last.find("文件大小：3 MB"), std::string::npos) << last;
    EXPECT_NE(last.find("已下载 3 MB"), std::string::npos) << last;
    EXPECT_NE(last.find("剩余：0 MB"), std::string::npos) << last;
    EXPECT_EQ(run.Err(), "");
}

TEST(GetCommand, SavesUnderTheAddressesLastNameByDefault) {
    const std::string body = test::RandomBytes(200000, 22);
    test::RangeFileServer server(body);
    test::TempDir dir;
    CliRun run({"get", server.Url() + "?token=1"}, dir.Path());
    ASSERT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_EQ(test::FileSha256Hex(dir.File("file.bin")), test::Sha256Hex(body));
}

TEST(GetCommand, FailuresExitNonZeroWithAOneLineReason) {
    test::RangeFileServer server(test::RandomBytes(2 * kMiB, 23));
    std::string closedPort;
    {
        test::RangeFileServer gone("x");
        closedPort = gone.Url();
    }
    struct Case {
        std::string url;
        std::string output;
        std::string reasonPart;
    };
    const Case cases[] = {
        {server.Base() + "/nothing-here.zip", "a.zip", "404"},
        {"gopher://127.0.0.1/x", "b.zip", "not an http, https or ftp address"},
        {closedPort, "c.zip", ""},
        {server.Url(), "/dev/full", "disk full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        test::TempDir dir;
        CliRun run({"get", c.url, "-o", c.output}, dir.Path());
        const int code = run.Wait();
        EXPECT_NE(code, 0);
        EXPECT_NE(code, -1);
        const std::string err = run.Err();
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        EXPECT_NE(err.find(c.reasonPart), std::string::npos) << err;
        if (c.output != "/dev/full") {
            EXPECT_FALSE(std::filesystem::exists(dir.Path() / c.output));
            EXPECT_FALSE(std::filesystem::exists(PartialFilePath((dir.Path() / c.output).string())));
        }
    }
}

// The maker's package names carry the start of the package's MD5: a finished download of such a
// package is checked against it, whatever name it was saved under.
TEST(GetCommand, ChecksAPackageAgainstTheMd5FragmentOfItsName) {
    // More than the first range the engine asks for, which cpp-httplib would answer with a bad
    // Content-Range. MD5 6a11a8872b36343799a15617bea78cef.
    const std::string body(3 * kMiB, 'a');
    std::string damaged = body;
    damaged[body.size() / 2] = 'b';
    test::TestServer server;
    server.http.Get(R"(/good/.*)", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/zip");
    });
    server.http.Get(R"(/damaged/.*)", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(damaged, "application/zip");
    });
    server.Start();
    const std::string kPassed = "MD5校验通过\n";
    const std::string kFailed = "MD5校验失败，文件可能已损坏，请勿用于刷机\n";
    struct Case {
        std::string path;
        std::string output;  // empty: the address's own name
        int exitCode;
        std::string verdictOut, verdictErr;
    };
    const Case cases[] = {
        {"/good/miui_MI2_JLB22.0_6a11a8872b_4.1.zip", "MI2_JLB22.0_6a11a8872b_4.1.zip", 0, kPassed, ""},
        {"/good/aries_images_JLB22.0_4.1_cn_6a11a8872b.tgz?auth=1", "", 0, kPassed, ""},
        {"/damaged/miui_MI2_JLB22.0_6a11a8872b_4.1.zip", "rom.zip", 4, "", kFailed},
        {"/good/miui_MI2_JLB22.0_6a11a8872c_4.1.zip", "", 4, "", kFailed},
        // No fragment in the name, or ten hex digits in another field: nothing is checked.
        {"/damaged/miui_MI2_JLB22.0_4.1.zip", "rom.zip", 0, "", ""},
        {"/damaged/miui_MI2_JLB22.0_4.1_6a11a8872b.zip", "", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        test::TempDir dir;
        std::vector<std::string> args{"get", server.Url(c.path), "-x", "2"};
        if (!c.output.empty()) args.insert(args.end(), {"-o", c.output});
        CliRun run(args, dir.Path());
        ASSERT_EQ(run.Wait(), c.exitCode) << run.Err();
        const std::string out = run.Out();
        if (c.verdictOut.empty())
            EXPECT_EQ(out.find("MD5"), std::string::npos) << out;
        else
            EXPECT_TRUE(out.ends_with(c.verdictOut)) << out;
        EXPECT_EQ(run.Err(), c.verdictErr);
        // A package that fails the check is left complete where it was saved, for the user to see.
        std::string saved = c.output;
        if (saved.empty()) {
            saved = c.path.substr(c.path.rfind('/') + 1);
            saved = saved.substr(0, saved.find('?'));
        }
        EXPECT_EQ(test::FileSha256Hex(dir.File(saved)),
                  test::Sha256Hex(c.path.rfind("/damaged/", 0) == 0 ? damaged : body));
    }
}

// The files a finished download leaves in its folder: the file and the run's own output.
std::set<std::string> FolderNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

const std::set<std::string> kFinishedFolder{"rom.zip", "stdout.txt", "stderr.txt"};

// Ctrl-C leaves the bytes under rom.zip.part; the same command goes on from there, while the same
// file name with another address starts over.
TEST(GetCommand, CtrlCLeavesThePartialFileAndTheSameCommandResumes) {
    const std::string body = test::RandomBytes(4 * kMiB, 24);
    for (const bool sameAddress : {true, false}) {
        SCOPED_TRACE(sameAddress ? "same address" : "another address");
        test::ServerFaults slow;
        slow.throttle = [](int64_t) { return kMiB; };
        test::RangeFileServer server(body, slow);
        test::TempDir dir;
        const std::string path = dir.File("rom.zip");
        {
            CliRun run({"get", server.Url(), "-o", "rom.zip", "-x", "2"}, dir.Path());
            const auto until = std::chrono::steady_clock::now() + 20s;
            while (server.BytesSent() < kMiB && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(10ms);
            run.Interrupt();
            EXPECT_EQ(run.Wait(), 130);
            EXPECT_NE(run.Err().find("stopped"), std::string::npos) << run.Err();
        }
        EXPECT_FALSE(std::filesystem::exists(path));
        ASSERT_TRUE(std::filesystem::exists(PartialFilePath(path)));
        const auto control = ParseControl(ReadControlFile(ControlFilePath(path)));
        ASSERT_TRUE(control);
        EXPECT_GT(TotalSize(control->completed), 0);

        server.SetFaults({});
        server.ClearCounts();
        const std::string url = sameAddress ? server.Url() : server.Url() + "?mirror=2";
        CliRun again({"get", url, "-o", "rom.zip", "-x", "2"}, dir.Path());
        ASSERT_EQ(again.Wait(), 0) << again.Err();
        EXPECT_EQ(test::FileSha256Hex(path), test::Sha256Hex(body));
        EXPECT_EQ(FolderNames(dir.Path()), kFinishedFolder);
        const auto requests = server.Requests();
        ASSERT_FALSE(requests.empty());
        bool fromZero = false;
        for (const auto& r : requests) fromZero |= r.rangeBegin <= 0;
        EXPECT_EQ(fromZero, !sameAddress);
    }
}

// A process killed outright has no chance to write its control file: the checkpoints it wrote
// while running are what the next run resumes from.
TEST(GetCommand, AKilledDownloadResumesFromItsLastCheckpoint) {
    const std::string body = test::RandomBytes(8 * kMiB, 25);
    test::ServerFaults slow;
    slow.throttle = [](int64_t) { return kMiB; };
    test::RangeFileServer server(body, slow);
    test::TempDir dir;
    const std::string path = dir.File("rom.zip");
    auto checkpointed = [&] {
        const auto control = ParseControl(ReadControlFile(ControlFilePath(path)));
        return control ? TotalSize(control->completed) : 0;
    };
    const std::vector<std::string> args{"get", server.Url(),      "-o", "rom.zip", "-x",
                                        "2",   "--checkpoint-ms", "100"};
    {
        CliRun run(args, dir.Path());
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (checkpointed() < static_cast<int64_t>(body.size()) / 2 &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        run.Kill();
        EXPECT_EQ(run.Wait(), 128 + SIGKILL);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(std::filesystem::exists(PartialFilePath(path)));
    const int64_t kept = checkpointed();
    ASSERT_GE(kept, static_cast<int64_t>(body.size()) / 2);

    server.SetFaults({});
    server.ClearCounts();
    CliRun again(args, dir.Path());
    ASSERT_EQ(again.Wait(), 0) << again.Err();
    EXPECT_EQ(test::FileSha256Hex(path), test::Sha256Hex(body));
    EXPECT_EQ(FolderNames(dir.Path()), kFinishedFolder);
    // What was kept is not fetched again; the first answer of a resume may run up to 1 MiB past
    // a small gap before the connection is cut.
    const int64_t sent = server.BytesSent();
    EXPECT_LE(sent, static_cast<int64_t>(body.size()) - kept + kMiB);
    EXPECT_LT(sent, static_cast<int64_t>(body.size()) * 3 / 4);
    for (const auto& r : server.Requests()) EXPECT_GT(r.rangeBegin, 0) << "the rerun asked for byte 0";
}

// Where the file cannot be written: a disk that fills up (a file-size limit on the process stands
// in for it, which needs no mount) and a folder the user may not write in. The user is told why in
// one line, and nothing under the chosen name claims to be the file.
TEST(GetCommand, AnUnwritablePlaceEndsWithAReasonAndNoFile) {
    const std::string body = test::RandomBytes(3 * kMiB, 26);
    test::RangeFileServer server(body);
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& folder)> before;
        std::function<void()> inChild;
        std::string reasonPart;
    };
    const Case cases[] = {
        {"the disk fills up after 1 MiB",
         {},
         [] {
             // Ignored, the signal turns into EFBIG from write, as ENOSPC comes from a full disk.
             ::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{kMiB, kMiB};
             if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
         },
         "File too large"},
        {"a folder without write permission",
         [root](const std::filesystem::path& folder) {
             std::filesystem::permissions(folder,
                                          root ? std::filesystem::perms(0755) : std::filesystem::perms(0555));
         },
         [root] {
             // Root writes anywhere: the run becomes nobody, for whom the folder is read-only.
             if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                 ::_exit(125);
         },
         "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // Output files first: they belong to the test, whoever the run is.
        std::ofstream(dir.File("stdout.txt")).close();
        std::ofstream(dir.File("stderr.txt")).close();
        if (c.before) c.before(dir.Path());
        CliRun run({"get", server.Url(), "-o", "rom.zip", "-x", "2"}, dir.Path(), c.inChild);
        const int code = run.Wait();
        if (code == 125 || code == 126) GTEST_SKIP() << "this system does not allow " << c.name;
        EXPECT_NE(code, 0);
        EXPECT_NE(code, -1) << "no end in time";
        const std::string err = run.Err();
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        EXPECT_NE(err.find(c.reasonPart), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "rom.zip"));
        // Left beside it: nothing, or a download the same command continues.
        if (std::filesystem::exists(PartialFilePath(dir.File("rom.zip")))) {
            EXPECT_TRUE(FindResumableDownload(dir.File("rom.zip"), server.Url()))
                << "a partial file nobody can resume";
        }
        std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
    }
}

// Whatever lies beside the chosen name from an earlier run, the download brings the server's file:
// a control record cut short, one of random bytes, or one of another address whose partial file
// holds other bytes.
TEST(GetCommand, ADamagedOrForeignControlFileIsNotTrusted) {
    const std::string body = test::RandomBytes(3 * kMiB, 27);
    test::RangeFileServer server(body);
    ControlData record;
    record.url = server.Url();
    record.length = static_cast<int64_t>(body.size());
    record.acceptsRanges = true;
    record.completed = {{0, kMiB}, {2 * kMiB, 3 * kMiB - 1}};
    const std::string whole = SerializeControl(record);
    ControlData foreign = record;
    foreign.url = server.Base() + "/other.bin";
    struct Case {
        const char* name;
        std::string control;
        std::string partial;  // the partial file's bytes
    };
    // The partial file holds the server's bytes where the record claims them, and other bytes elsewhere.
    std::string truthful(body.size(), 'x');
    truthful.replace(0, kMiB, body.substr(0, kMiB));
    truthful.replace(2 * kMiB, kMiB - 1, body.substr(2 * kMiB, kMiB - 1));
    const Case cases[] = {
        {"cut in the header", whole.substr(0, 9), truthful},
        {"cut in the address", whole.substr(0, whole.find("url ") + 10), truthful},
        {"cut in the length", whole.substr(0, whole.find("length ") + 9), truthful},
        {"cut in the last range", whole.substr(0, whole.size() - 4), truthful},
        {"random bytes", test::RandomBytes(200, 28), std::string(body.size(), 'x')},
        {"another address", SerializeControl(foreign), std::string(body.size(), 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.File("rom.zip");
        std::ofstream(ControlFilePath(path), std::ios::binary) << c.control;
        std::ofstream(PartialFilePath(path), std::ios::binary) << c.partial;
        CliRun run({"get", server.Url(), "-o", "rom.zip", "-x", "2"}, dir.Path());
        ASSERT_EQ(run.Wait(), 0) << run.Err();
        EXPECT_EQ(test::FileSha256Hex(path), test::Sha256Hex(body));
        EXPECT_EQ(FolderNames(dir.Path()), kFinishedFolder);
    }
}

// Two `get -o` of one path at once: the second ends at once with one line and a non-zero exit,
// whether it would have started afresh (another address) or resumed the first one's control file
// (the same address); the first ends with the whole file.
TEST(GetCommand, ASecondRunOnAFileBeingDownloadedIsRefused) {
    const std::string body = test::RandomBytes(4 * kMiB, 26);
    test::ServerFaults slow;
    slow.throttle = [](int64_t) { return kMiB; };
    test::RangeFileServer server(body, slow);
    test::TempDir dir;
    const std::string path = dir.File("rom.zip");
    const auto firstFolder = std::filesystem::path(dir.Path()) / "first";
    std::filesystem::create_directory(firstFolder);
    CliRun first({"get", server.Url(), "-o", path, "-x", "2", "--checkpoint-ms", "50"}, firstFolder);
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!FindResumableDownload(path, server.Url()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(FindResumableDownload(path, server.Url()));

    for (const std::string& url : {server.Url(), server.Url() + "?mirror=2"}) {
        SCOPED_TRACE(url);
        const auto folder = std::filesystem::path(dir.Path()) / ("second" + std::to_string(url.size()));
        std::filesystem::create_directory(folder);
        CliRun second({"get", url, "-o", path, "-x", "2"}, folder);
        EXPECT_EQ(second.Wait(10s), 1);
        const std::string err = second.Err();
        EXPECT_EQ(err, "lanyue-cli: 该文件正在下载中：" + path + "\n");
        EXPECT_TRUE(std::filesystem::exists(PartialFilePath(path)));
        EXPECT_FALSE(std::filesystem::exists(path));
    }

    server.SetFaults({});
    ASSERT_EQ(first.Wait(), 0) << first.Err();
    EXPECT_EQ(test::FileSha256Hex(path), test::Sha256Hex(body));
    EXPECT_FALSE(std::filesystem::exists(PartialFilePath(path)));
    EXPECT_FALSE(std::filesystem::exists(ControlFilePath(path)));
}

}  // namespace
}  // namespace lanyue
