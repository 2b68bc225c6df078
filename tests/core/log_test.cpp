/*
 * Checks what reaches the log: how addresses are shortened, what page reads and downloads write,
 * when the file is moved aside and how level names are parsed. The file tests open a log in a
 * temporary folder, do real work against a local server and search the text afterwards. The log is
 * shared by the whole process, so the fixture closes it after each test. It is read while still
 * open, so a line has to be in the file once the call that wrote it returns.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/download/download_engine.h"
#include "core/log/log.h"
#include "core/net/read_url.h"
#include "core/net/web_access.h"
#include "support/engine_tasks.h"
#include "support/event_log.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

// A missing file gives an empty string, in which no secret would be found either. Checks for
// absent text therefore need a check for present text beside them.
std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LoggableAddress, DropsCredentialsAndSecretQueryValues) {
    // Names of secret values stay readable and their values become "…", whatever the case of the
    // name (AuthToken). Login data before the host and the fragment are dropped. An "@" in the
    // path is no login data, so mail@box stays.
    const std::pair<std::string, std::string> cases[] = {
        {"http://host/a/b.zip", "http://host/a/b.zip"},
        {"http://user:pw@host:8080/x?a=1", "http://host:8080/x?a=1"},
        {"http://host/p?formhash=abc&qdxq=kx", "http://host/p?formhash=…&qdxq=kx"},
        {"http://host/p?shareid=1&uk=2&sid=9&AuthToken=t", "http://host/p?shareid=1&uk=2&sid=…&AuthToken=…"},
        {"http://host/p?x=1#frag", "http://host/p?x=1"},
        {"http://host/mail@box/p", "http://host/mail@box/p"},
        {"", ""},
    };
    for (const auto& [address, shown] : cases) EXPECT_EQ(LoggableAddress(address), shown) << address;
}

class LogFileTest : public ::testing::Test {
protected:
    // Runs before dir_ is destroyed, so the log is closed before its folder is removed.
    void TearDown() override { CloseLogFile(); }
    test::TempDir dir_;
};

// A page read leaves one line with its address, status and size; the secret query value and
// the cookie it carried do not appear.
TEST_F(LogFileTest, PageReadsAreLoggedWithoutSecrets) {
    test::TestServer server;
    server.http.Get("/page", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "bbs_auth=SESSIONVALUE; path=/");
        res.set_content("hello", "text/plain");
    });
    server.Start();
    // The "logs" folder does not exist yet in the fresh directory, so opening the log has to
    // create it.
    const std::string path = dir_.File("logs/lanyue.log");
    ASSERT_TRUE(OpenLogFile(path));
    (void)ReadUrl(server.Url("/page?formhash=SECRETHASH&x=1"));
    (void)ReadUrl("http://127.0.0.1:1/closed");
    const std::string text = FileText(path);
    EXPECT_NE(text.find("INFO page GET " + server.Url("/page?formhash=…&x=1") + ": status 200, 5 bytes"),
              std::string::npos)
        << text;
    // The reason after "failed: " is left out of the comparison, because its wording depends on
    // the system.
    EXPECT_NE(text.find("page GET http://127.0.0.1:1/closed failed: "), std::string::npos) << text;
    EXPECT_EQ(text.find("SECRETHASH"), std::string::npos);
    EXPECT_EQ(text.find("SESSIONVALUE"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask removes the file type bits. What remains has to be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LogFileTest, AFullFileMovesAsideAndANewOneStarts) {
    const std::string path = dir_.File("lanyue.log");
    // Ten lines of at least 28 characters and a line end make 290 bytes or more, so a limit of 200
    // forces at least one move.
    ASSERT_TRUE(OpenLogFile(path, 200));
    for (int i = 0; i < 10; ++i) Log(LogLevel::Info, "line " + std::to_string(i) + " of a long enough text");
    Log(LogLevel::Debug, "debug lines stay out of the file");
    const std::string current = FileText(path);
    const std::string previous = FileText(path + ".1");
    EXPECT_NE(current.find("line 9 "), std::string::npos) << current;
    EXPECT_FALSE(previous.empty());
    // The extra 100 bytes leave room for a line that crosses the limit.
    EXPECT_LE(current.size(), 200u + 100u);
    EXPECT_EQ((current + previous).find("debug lines"), std::string::npos);
    EXPECT_EQ(current.find("line 0 "), std::string::npos) << "the oldest lines went with the moved file";
}

// A download's start, its retries with their reason and its end are in the log.
TEST_F(LogFileTest, DownloadsAreLoggedFromStartToEnd) {
    const std::string body(3 * test::kMiB, 'x');
    test::ServerFaults faults;
    // One dropped answer forces a retry, without which the log would have no retry line to find.
    faults.dropAnswers = 1;
    test::RangeFileServer server(body, faults);
    const std::string path = dir_.File("lanyue.log");
    ASSERT_TRUE(OpenLogFile(path));
    test::EventLog events;
    DownloadEngine engine;
    engine.AddTask(test::MakeTask(server.Url(), dir_.File("file.bin"), 2, events));
    // The log is read as soon as the end event arrives, so the engine has to write its last line
    // before it reports the end.
    const auto ended = events.WaitEnded();
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(ended->complete);
    const std::string text = FileText(path);
    EXPECT_NE(text.find("download starts " + server.Url() + " into " + dir_.File("file.bin") +
                        " with 2 connections"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("retries a connection: "), std::string::npos) << text;
    // The size is that of the body, 3 * 1024 * 1024 = 3145728 bytes.
    EXPECT_NE(text.find("download complete " + server.Url() + ": 3145728 bytes"), std::string::npos) << text;

    // A separate event log keeps the end of this task apart from that of the first, which ran on
    // the same engine.
    test::EventLog missing;
    engine.AddTask(test::MakeTask(server.Url() + ".missing", dir_.File("missing.bin"), 2, missing));
    ASSERT_TRUE(missing.WaitEnded().has_value());
    EXPECT_NE(FileText(path).find("WARN download " + server.Url() + ".missing ended without the whole file"),
              std::string::npos)
        << FileText(path);
}

TEST(LogLevels, NamesParse) {
    EXPECT_EQ(ParseLogLevel("debug"), LogLevel::Debug);
    EXPECT_EQ(ParseLogLevel("WARN"), LogLevel::Warn);
    EXPECT_EQ(ParseLogLevel("off"), LogLevel::Off);
    // An unknown name gives no level instead of a default, so the caller can tell a typing error
    // from "off", which is a level of its own.
    EXPECT_EQ(ParseLogLevel("verbose"), std::nullopt);
}

}  // namespace
}  // namespace lanyue
