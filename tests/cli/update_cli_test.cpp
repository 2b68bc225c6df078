#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "core/update/sha256.h"
#include "core/update/version_tag.h"
#include "run_cli.h"
#include "support/signing_key.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

// The update page, the share service and the release on one local server.
class UpdateCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        release_ = std::string(3 * 1024 * 1024, '\0');
        for (size_t i = 0; i < release_.size(); ++i) release_[i] = static_cast<char>((i * 7919) >> 5);
        server_.http.Get("/update", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(page_, "text/html; charset=utf-8");
        });
        // Share 33 holds the release, share 34 a file the server no longer has, share 36 the release
        // coming slowly; others are not there.
        server_.http.Get("/share/link", [](const httplib::Request& req, httplib::Response& res) {
            const std::string share = req.get_param_value("shareid");
            if (share != "33" && share != "34" && share != "36") return;  // 404
            const std::string file = share == "33" ? "11" : share == "34" ? "12" : "13";
            res.set_content("<script>yunData.fsId=\"" + file +
                                "\";yunData.share_uk=\"22\";yunData.share_id=\"" + share + "\";</script>",
                            "text/html; charset=utf-8");
        });
        server_.http.Get("/share/download", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string files = req.get_param_value("fid_list");
            if (files != "[11]" && files != "[12]" && files != "[13]")
                return res.set_content(R"({"errno":2})", "application/json");
            const std::string name = files == "[11]" ? "new" : files == "[12]" ? "missing" : "slow";
            res.set_content(R"({"errno":0,"dlink":"http:\/\/127.0.0.1:)" + std::to_string(server_.Port()) +
                                R"(\/release\/)" + name + R"("})",
                            "application/json");
        });
        server_.http.Get("/release/new", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(release_, "application/octet-stream");
        });
        // 64 KiB at a time, each held back until the test lets the rest go.
        server_.http.Get("/release/slow", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(release_.size(), "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         const size_t piece = std::min<size_t>(length, 64 * 1024);
                                         if (!sink.write(release_.data() + offset, piece)) return false;
                                         slowSent_ = true;
                                         while (holdSlow_ && sink.is_writable())
                                             std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                         return true;
                                     });
        });
        server_.Start();
        endpoints_ = WriteEndpoints(server_.Base());
    }
    void TearDown() override { holdSlow_ = false; }

    std::string WriteEndpoints(const std::string& base, const std::string& publicKey = {}) {
        const std::string path = dir_.File("endpoints-" + std::to_string(++files_));
        std::ofstream(path) << "update_page=" << base << "/update\nshare_service=" << base
                            << "\nconnection_test=" << base << "/\nupdate_public_key=" << publicKey << "\n";
        return path;
    }
    // An update page offering `version`; its link leads to the share page of share id `shareId`.
    void SetPage(const std::string& version, const std::string& checksum, const std::string& shareId = "33",
                 const std::string& signature = {}) {
        std::string page = "<p>DUZuzi版本：" + version +
                           "--</p><p>ROM更新下载连接+127.0.0.1:" + std::to_string(server_.Port()) +
                           "/share/link?shareid=" + shareId + "&uk=22+</p>";
        if (!checksum.empty()) page += "<p>DUZuzi校验码：" + checksum + "--</p>";
        if (!signature.empty()) page += "<p>DUZuzi签名：" + signature + "--</p>";
        std::lock_guard lock(mutex_);
        page_ = page;
    }
    test::CliResult Run(const std::vector<std::string>& args, const std::string& endpoints = {}) {
        return test::RunCli(args, {{"LANYUE_ENDPOINTS", endpoints.empty() ? endpoints_ : endpoints}});
    }
    static std::vector<std::string> Files(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    test::TempDir dir_;
    test::TestServer server_;
    std::mutex mutex_;
    std::string page_;
    std::string release_;
    std::string endpoints_;
    int files_ = 0;
    std::atomic<bool> slowSent_{false};
    std::atomic<bool> holdSlow_{true};
};

TEST_F(UpdateCliTest, CheckExitCodes) {
    struct Case {
        std::string page;  // online version; "-" for a page without the key
        bool reachable;
        int exitCode;
        std::string online;
    };
    const Case cases[] = {
        {"3.11.12", true, 0, "3.11.12"},
        {"3.11.12 ", true, 0, "3.11.12 "},
        {"3.12.1", true, 10, "3.12.1"},
        {"3.10.1", true, 10, "3.10.1"},
        {"-", true, 2, ""},
        {"3.12.1", false, 2, ""},
    };
    const std::string closed = WriteEndpoints("http://127.0.0.1:1");
    for (const auto& c : cases) {
        if (c.page == "-") {
            std::lock_guard lock(mutex_);
            page_ = "<p>nothing here</p>";
        } else {
            SetPage(c.page, "");
        }
        const auto r = Run({"update", "--check"}, c.reachable ? "" : closed);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.page << r.err;
        EXPECT_EQ(r.out, "本机版本：3.11.12\n网络版本：" + c.online + "\n") << c.page;
        EXPECT_EQ(r.err.empty(), c.exitCode != 2) << r.err;
    }
}

TEST_F(UpdateCliTest, DownloadSavesTheVerifiedReleaseUnderTheNameRuleAndNeverOverwrites) {
    SetPage("3.12.1", Sha256Hex(release_));
    const std::string folder = dir_.File("new");
    std::filesystem::create_directory(folder);
    const std::string stem = folder + "/DUZuzi(墨川)" + TodayVersionTag();

    const auto first = Run({"update", "--download", folder});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, stem + ".exe\n");
    EXPECT_EQ(Read(stem + ".exe"), release_);

    const auto second = Run({"update", "--download", folder});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, stem + "1.exe\n");
    EXPECT_EQ(Read(stem + "1.exe"), release_);

    std::ofstream(stem + "1.exe", std::ios::binary | std::ios::trunc) << "mine";
    const auto third = Run({"update", "--download", folder});
    EXPECT_EQ(third.exitCode, 1);
    EXPECT_EQ(third.out, "");
    EXPECT_NE(third.err.find("1.exe already exists"), std::string::npos) << third.err;
    EXPECT_EQ(Read(stem + "1.exe"), "mine");
    const auto prefix = std::filesystem::path(stem).filename().string();
    EXPECT_EQ(Files(folder), (std::vector<std::string>{prefix + ".exe", prefix + "1.exe"}));
}

TEST_F(UpdateCliTest, RefusedOrIncompleteDownloadLeavesNothing) {
    struct Case {
        const char* what;
        std::string checksum;
        std::string shareId;
        int exitCode;
        std::string mention;
    };
    const Case cases[] = {
        {"checksum of another file", Sha256Hex("another release"), "33", 1, "校验失败"},
        {"checksum that is no SHA-256", "12345", "33", 1, "校验失败"},
        {"release not on the server", "", "34", 1, "更新未完成"},
        {"share page not there", "", "35", 1, "no download address"},
    };
    for (const auto& c : cases) {
        SetPage("3.12.1", c.checksum, c.shareId);
        test::TempDir folder;
        const auto r = Run({"update", "--download", folder.Path().string()});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(Files(folder.Path()), std::vector<std::string>{}) << c.what;
    }
}

// With a trusted key (update_public_key) only a release signed by it is kept.
// Ctrl-C while the release comes in stops the download; nothing is left in the folder.
TEST_F(UpdateCliTest, CtrlCStopsTheDownloadAndLeavesNothing) {
    SetPage("3.12.1", "", "36");
    test::TempDir folder;
    test::CliProcess run({"update", "--download", folder.Path().string()},
                         {{"LANYUE_ENDPOINTS", endpoints_}});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!slowSent_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(slowSent_) << "the release was never asked for";
    run.Signal(SIGINT);
    const auto r = run.Finish();
    holdSlow_ = false;
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_NE(r.err.find("stopped; nothing was saved"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Files(folder.Path()), std::vector<std::string>{});
}

TEST_F(UpdateCliTest, WithATrustedKeyOnlyASignedReleaseIsKept) {
    const test::SigningKey publisher;
    const test::SigningKey stranger;
    const std::string trusting = WriteEndpoints(server_.Base(), publisher.PublicKeyBase64());
    struct Case {
        const char* what;
        std::string signature;
        int exitCode;
    };
    const Case cases[] = {
        {"no signature", "", 1},
        {"a stranger's signature", stranger.SignBase64(release_), 1},
        {"garbled signature", "%%%", 1},
        {"the publisher's signature", publisher.SignBase64(release_), 0},
    };
    for (const auto& c : cases) {
        SetPage("3.12.1", Sha256Hex(release_), "33", c.signature);
        test::TempDir folder;
        const auto r = Run({"update", "--download", folder.Path().string()}, trusting);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err;
        if (c.exitCode == 0) {
            ASSERT_EQ(Files(folder.Path()).size(), 1u) << c.what;
            EXPECT_EQ(Read(r.out.substr(0, r.out.size() - 1)), release_) << c.what;
            continue;
        }
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_NE(r.err.find("签名无效"), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(Files(folder.Path()), std::vector<std::string>{}) << c.what;
    }
}

TEST_F(UpdateCliTest, DownloadWithoutChecksumOnThePageRestsOnCompleteness) {
    SetPage("3.12.1", "");
    test::TempDir folder;
    const auto r = Run({"update", "--download", folder.Path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Read(r.out.substr(0, r.out.size() - 1)), release_);
}

TEST_F(UpdateCliTest, BadInput) {
    SetPage("3.12.1", "");
    const std::string closed = WriteEndpoints("http://127.0.0.1:1");
    struct Case {
        std::vector<std::string> args;
        std::string endpoints;
    };
    const Case cases[] = {
        {{"update"}, ""},
        {{"update", "--check", "--download", dir_.Path().string()}, ""},
        {{"update", "--download", dir_.File("no-such-folder")}, ""},
        {{"update", "--download", dir_.Path().string()}, closed},
    };
    for (const auto& c : cases) {
        const auto r = Run(c.args, c.endpoints);
        EXPECT_EQ(r.exitCode, 2) << c.args.size();
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
}  // namespace lanyue
