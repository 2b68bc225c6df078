/*
 * Follows the addresses the program builds to a local HTTP server and checks that files are really
 * served there. The suite starts serve.py once as a child process, learns its port from a file,
 * fills the endpoints template with that address and stops the child at the end. Each test makes
 * those endpoints the active ones and resets them afterwards. Share and page links are first
 * resolved through the server; ServedSize then asks for a few bytes only, so a large file need not
 * be read to learn its size.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "core/centre/fixed_targets.h"
#include "core/centre/software_entries.h"
#include "core/centre/software_page.h"
#include "core/config/endpoints.h"
#include "core/download/share_link.h"
#include "core/net/read_url.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

// Passed to posix_spawnp so that the child gets this process's environment.
extern char** environ;

namespace lanyue {
namespace {

const std::filesystem::path kWorld =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "world";

std::string ReadWhole(const std::filesystem::path& path) {
    // A missing file gives an empty string, which the wait for the port file depends on.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The whole size of a file the world serves at `address` (on the world's host), read from
// the answer to a request for its first bytes; -1 when it is not served that way.
long ServedSize(const std::string& base, const std::string& address) {
    if (address.rfind(base + "/", 0) != 0) return -1;
    httplib::Client client(base);
    const auto answer = client.Get(address.substr(base.size()), {{"Range", "bytes=0-15"}});
    // Exactly 16 bytes with a 206 are required, so a server that ignores the range or a file
    // shorter than that counts as not served.
    if (!answer || answer->status != 206 || answer->body.size() != 16) return -1;
    const std::string range = answer->get_header_value("Content-Range");
    // The total follows the slash: "bytes 0-15/524288" gives 524288.
    const auto slash = range.find('/');
    return slash == std::string::npos ? -1 : std::stol(range.substr(slash + 1));
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains `from` is not
    // replaced again. `from` must not be empty.
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
}

// The fixture world's own server (serve.py), started once for these tests, with the
// endpoints its template gives the program.
class CentreWorldTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        // These strings have to live until the spawn call, because argv only points into them.
        const std::string serve = (kWorld / "serve.py").string();
        const std::string world = kWorld.string();
        const std::string portFile = dir_->File("world.port");
        char* argv[] = {const_cast<char*>("python3"), const_cast<char*>(serve.c_str()),
                        const_cast<char*>(world.c_str()), const_cast<char*>(portFile.c_str()), nullptr};
        ASSERT_EQ(posix_spawnp(&pid_, "python3", nullptr, nullptr, argv, environ), 0);
        std::string port;
        // Polls every 10 ms for at most 1000 rounds, roughly ten seconds, and stops as soon as the
        // file has content.
        for (int i = 0; i < 1000 && port.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            port = ReadWhole(portFile);
        }
        ASSERT_FALSE(port.empty()) << "the fixture world did not start";
        base_ = "http://127.0.0.1:" + port;

        std::string endpoints = ReadWhole(kWorld / "endpoints.template");
        ReplaceAll(endpoints, "@BASE@", base_);
        ReplaceAll(endpoints, "@PAGE@", "lanyue-current");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // SetUp reads it.
        std::ofstream(dir_->File("endpoints")) << endpoints;
    }
    static void TearDownTestSuite() {
        // The guard is needed because kill with pid 0 would signal this process's whole group.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Collects the child and waits until it has ended, so it is gone before its directory
            // is deleted.
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUpTestSuite only leaves that function; this check keeps each test
        // from running without a server.
        ASSERT_FALSE(base_.empty());
        // Every key of the template must be one the program knows.
        endpoints_ = ReadEndpointsFile(dir_->File("endpoints"));
        SetActiveEndpoints(endpoints_);
    }
    // The active endpoints outlive a single test, so they go back to the defaults for whatever
    // runs next.
    void TearDown() override { SetActiveEndpoints({}); }

    static inline pid_t pid_ = 0;
    // A pointer, so that the directory lasts exactly from suite set-up to suite tear-down.
    static inline test::TempDir* dir_ = nullptr;
    static inline std::string base_;
    Endpoints endpoints_;
};

TEST_F(CentreWorldTest, SoftwarePageEntriesPointIntoTheWorld) {
    const std::string page = FetchUtf8Text(endpoints_.softwarePage);  // as the centre reads it
    EXPECT_FALSE(CutSoftwareNotice(page).empty());
    for (const SoftwareGroup& group : SoftwareGroups()) {
        for (const SoftwareEntry& e : group.entries) {
            if (e.kind != SoftwareEntryKind::Page) continue;
            const SoftwareTarget target = TargetOf(e, page, endpoints_);
            // The name is cut from the page the server sent, so this also shows that the page's
            // own links name the server's base address.
            EXPECT_EQ(target.address, base_ + "/soft/" + target.fileName) << e.caption;
        }
    }
}

TEST_F(CentreWorldTest, EveryShareLinkResolvesByTheDownloadRequest) {
    std::vector<std::string> pages;
    for (FixedTargetId id : {FixedTargetId::UpgradeTool, FixedTargetId::Assistant,
                             FixedTargetId::AttachmentTool, FixedTargetId::BrowserEdition}) {
        const FixedTarget target = FixedTargetOf(id, endpoints_);
        EXPECT_EQ(target.method, LinkMethod::DownloadRequest);
        pages.push_back(target.address);
    }
    for (const SoftwareGroup& group : SoftwareGroups())
        for (const SoftwareEntry& e : group.entries)
            if (e.kind == SoftwareEntryKind::ShareLink) pages.push_back(TargetOf(e, "", endpoints_).address);
    // Four fixed targets and the 13 share-link entries of the software page.
    ASSERT_EQ(pages.size(), 17u);
    for (const std::string& page : pages) {
        // The share page is not the file: it has to be resolved first, and the result must lie
        // under /files/ on the same server.
        const std::string link = ResolveShareLink(page);
        EXPECT_EQ(link.rfind(base_ + "/files/", 0), 0u) << page << " -> " << link;
        EXPECT_GT(ServedSize(base_, link), 0) << link;
    }
    // One link is compared in full, so resolving every page to the same existing file would not
    // pass.
    EXPECT_EQ(ResolveShareLink(FixedTargetOf(FixedTargetId::UpgradeTool, endpoints_).address),
              base_ + "/files/upgrade_tool_1.0.12.4120.zip");
}

TEST_F(CentreWorldTest, ApkResolvesByThePageLinkAndDownloadsWhole) {
    const FixedTarget apk = FixedTargetOf(FixedTargetId::Apk, endpoints_);
    ASSERT_EQ(apk.method, LinkMethod::PageLink);
    const std::string link = ReadPageLink(apk.address);
    EXPECT_EQ(link, base_ + "/files/" + apk.fileName);
    const std::string bytes = ReadUrl(link);
    EXPECT_GE(bytes.size(), 512u * 1024);
    // ServedSize takes the total from Content-Range, independently of this read, so a download
    // that was cut short shows up.
    EXPECT_EQ(static_cast<long>(bytes.size()), ServedSize(base_, link));
}

TEST_F(CentreWorldTest, DirectTargetsAreServed) {
    for (FixedTargetId id :
         {FixedTargetId::Driver, FixedTargetId::FlashTool, FixedTargetId::Installer1,
          FixedTargetId::Installer2, FixedTargetId::Installer3, FixedTargetId::Installer4}) {
        const FixedTarget target = FixedTargetOf(id, endpoints_);
        // Direct means that the address is the file itself, so it is requested without a resolving
        // step.
        EXPECT_EQ(target.method, LinkMethod::Direct);
        EXPECT_EQ(target.address.rfind(base_ + "/", 0), 0u) << target.address;
        EXPECT_GT(ServedSize(base_, target.address), 0) << target.address;
    }
}

}  // namespace
}  // namespace lanyue
