/*
 * Runs the real program's update and info commands against a local server and checks exit codes,
 * printed texts and the files left in the download folder. A download passes through the whole
 * chain: the update page names a version and a share link, the share page gives a file id, the
 * download service turns that into a release address, and the release is fetched from there. A
 * test first puts a page in place, then runs the program with an endpoints file naming this
 * server. Handlers run on the server's threads, so what they share with the test is locked, atomic
 * or fixed before the start.
 */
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
    // Routes are registered before Start, and the endpoints file is written after it because
    // Base() must name the running server.
    void SetUp() override {
        release_ = std::string(3 * 1024 * 1024, '\0');
        // The bytes vary with their position, so a lost or shifted piece shows up in a comparison:
        // i = 0 gives 0, i = 1 gives 7919 >> 5 = 247, i = 2 gives 494, which is cut to 238.
        for (size_t i = 0; i < release_.size(); ++i) release_[i] = static_cast<char>((i * 7919) >> 5);
        server_.http.Get("/update", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(page_, "text/html; charset=utf-8");
        });
        // Share 33 holds the release, share 34 a file the server no longer has, share 36 the release
        // coming slowly, share 37 a file of 256 MiB and a byte; others are not there.
        server_.http.Get("/share/link", [](const httplib::Request& req, httplib::Response& res) {
            const std::string share = req.get_param_value("shareid");
            if (share != "33" && share != "34" && share != "36" && share != "37") return;  // 404
            // Each share has its own file id, which is all the download service gets to see: share
            // 36 becomes file 13, and that becomes /release/slow.
            const std::string file = share == "33"   ? "11"
                                     : share == "34" ? "12"
                                     : share == "36" ? "13"
                                                     : "14";
            res.set_content("<script>yunData.fsId=\"" + file +
                                "\";yunData.share_uk=\"22\";yunData.share_id=\"" + share + "\";</script>",
                            "text/html; charset=utf-8");
        });
        server_.http.Get("/share/download", [this](const httplib::Request& req, httplib::Response& res) {
            // The parameter arrives here already decoded, so the brackets are plain characters.
            const std::string files = req.get_param_value("fid_list");
            if (files != "[11]" && files != "[12]" && files != "[13]" && files != "[14]")
                return res.set_content(R"({"errno":2})", "application/json");
            // No route serves /release/missing, so share 34 gets a valid address that then answers
            // 404.
            const std::string name = files == "[11]"   ? "new"
                                     : files == "[12]" ? "missing"
                                     : files == "[13]" ? "slow"
                                                       : "huge";
            res.set_content(R"({"errno":0,"dlink":"http:\/\/127.0.0.1:)" + std::to_string(server_.Port()) +
                                R"(\/release\/)" + name + R"("})",
                            "application/json");
        });
        server_.http.Get("/release/new", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(release_, "application/octet-stream");
        });
        // 64 KiB at a time, each held back until the test lets the rest go.
        server_.http.Get("/release/slow", [this](const httplib::Request&, httplib::Response& res) {
            // The full length is announced up front, and the provider is then called again until 3
            // MiB are sent, at 64 KiB each 48 pieces.
            res.set_content_provider(release_.size(), "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         const size_t piece = std::min<size_t>(length, 64 * 1024);
                                         if (!sink.write(release_.data() + offset, piece)) return false;
                                         // Set only after a piece was written, so a test that sees
                                         // it knows the download has begun and is not complete.
                                         slowSent_ = true;
                                         // The second condition ends the wait when the client has
                                         // gone, so a stopped program does not keep this thread
                                         // here.
                                         while (holdSlow_ && sink.is_writable())
                                             std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                         return true;
                                     });
        });
        server_.http.Get("/release/huge", [this](const httplib::Request&, httplib::Response& res) {
            // One byte over 256 MiB, 268435457 in all, is announced before any content; the pieces
            // are made on the fly so that the file never sits in memory.
            res.set_content_provider(size_t{256} * 1024 * 1024 + 1, "application/octet-stream",
                                     [this](size_t, size_t length, httplib::DataSink& sink) {
                                         const std::string piece(std::min<size_t>(length, 64 * 1024), 'h');
                                         // Counts what is handed to the connection, which can be
                                         // more than the program reads.
                                         hugeSent_ += piece.size();
                                         return sink.write(piece.data(), piece.size());
                                     });
        });
        server_.Start();
        endpoints_ = WriteEndpoints(server_.Base());
    }
    // Frees a slow handler that is still waiting, also when a failed ASSERT left the test before
    // it could do so itself.
    void TearDown() override { holdSlow_ = false; }

    // Each call writes a new file, numbered from 1, so endpoints made earlier in a test stay
    // valid. An empty publicKey still writes the key's line, with nothing after the equals sign.
    std::string WriteEndpoints(const std::string& base, const std::string& publicKey = {}) {
        const std::string path = dir_.File("endpoints-" + std::to_string(++files_));
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a program is started with its path.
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
        // An empty checksum or signature leaves its whole paragraph out, which stands for a page
        // that does not offer one.
        if (!checksum.empty()) page += "<p>DUZuzi校验码：" + checksum + "--</p>";
        if (!signature.empty()) page += "<p>DUZuzi签名：" + signature + "--</p>";
        // The page is built first and the lock held only for the assignment, as the /update
        // handler takes the same lock.
        std::lock_guard lock(mutex_);
        page_ = page;
    }
    // Waits for the program to end. Empty endpoints mean the file SetUp wrote, which lets the case
    // tables use "" for the normal server.
    test::CliResult Run(const std::vector<std::string>& args, const std::string& endpoints = {}) {
        return test::RunCli(args, {{"LANYUE_ENDPOINTS", endpoints.empty() ? endpoints_ : endpoints}});
    }
    static std::vector<std::string> Files(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order; sorting makes the result comparable with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // A file that cannot be opened reads as empty, so a comparison with the release fails instead
    // of throwing.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    test::TempDir dir_;
    test::TestServer server_;
    // Guards page_ alone. It must not be held while a program runs, or the /update handler would
    // wait for it and the program for the handler.
    std::mutex mutex_;
    std::string page_;
    // Filled before the server starts and not changed afterwards, so the handlers read it without
    // the lock.
    std::string release_;
    std::string endpoints_;
    int files_ = 0;
    std::atomic<bool> slowSent_{false};
    std::atomic<bool> holdSlow_{true};
    std::atomic<size_t> hugeSent_{0};
};

// Exit 10 only for a higher version online; an older one is no update (exit 0). This build
// trusts no key, which is said where a new version is offered.
TEST_F(UpdateCliTest, CheckExitCodes) {
    const std::string noKey = "lanyue-cli update: 此版本未配置更新签名公钥，无法验证更新来源\n";
    struct Case {
        std::string page;  // online version; "-" for a page without the key
        bool reachable;
        int exitCode;
        std::string online;
        std::string err;
    };
    // The parts compare as numbers, not as text: 3.11.100 is newer than 3.11.12 because 100 > 12,
    // and 3.9.99 is older because 9 < 11, while text order would turn both round.
    const Case cases[] = {
        {"3.11.12", true, 0, "3.11.12", ""},
        {"3.11.12 ", true, 0, "3.11.12 ", ""},
        {"3.12.1", true, 10, "3.12.1", noKey},
        {"3.11.100", true, 10, "3.11.100", noKey},
        {"3.10.1", true, 0, "3.10.1", ""},
        {"3.9.99", true, 0, "3.9.99", ""},
        {"-", true, 2, "", "lanyue-cli update: 无法读取更新网页\n"},
        {"3.12.1", false, 2, "", "lanyue-cli update: 无法读取更新网页\n"},
    };
    // Nothing is expected to listen on port 1 of this machine, so the page cannot be fetched.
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
        // Both lines are printed even when the page gives no version; the second then ends after
        // its colon.
        EXPECT_EQ(r.out, "本机版本：3.11.12\n网络版本：" + c.online + "\n") << c.page;
        EXPECT_EQ(r.err, c.err) << c.page;
    }
}

// The key warning follows the key the program trusts: none without a warning for a valid key,
// the configuration error for a broken one. An empty key in the endpoints file is no key here
// only because this build has none.
TEST_F(UpdateCliTest, TheNewVersionComesWithTheKeysWarning) {
    const test::SigningKey publisher;
    struct Case {
        const char* what;
        std::string key;
        std::string err;
    };
    // The 16 byte key is proper base64 of the wrong length, and it gets the same message as text
    // that is no base64 at all.
    const Case cases[] = {
        {"a valid key", publisher.PublicKeyBase64(), ""},
        {"no key", "", "lanyue-cli update: 此版本未配置更新签名公钥，无法验证更新来源\n"},
        {"a key that is no base64", "not-a-key", "lanyue-cli update: 更新签名公钥配置有误，无法验证更新\n"},
        {"a key of 16 bytes", test::Base64(std::string(16, 'k')),
         "lanyue-cli update: 更新签名公钥配置有误，无法验证更新\n"},
    };
    SetPage("3.12.1", "");
    for (const auto& c : cases) {
        const auto r = Run({"update", "--check"}, WriteEndpoints(server_.Base(), c.key));
        // The key affects only the warning: a newer version is reported with 10 even when the key
        // is broken.
        EXPECT_EQ(r.exitCode, 10) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

TEST_F(UpdateCliTest, DownloadSavesTheVerifiedReleaseUnderTheNameRuleAndNeverOverwrites) {
    SetPage("3.12.1", Sha256Hex(release_));
    const std::string folder = dir_.File("new");
    std::filesystem::create_directory(folder);
    // The name the program should choose, without its ending; the later runs differ from it only
    // by the 1 before .exe.
    const std::string stem = folder + "/DUZuzi(墨川)" + TodayVersionTag();

    const auto first = Run({"update", "--download", folder});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, stem + ".exe\n");
    EXPECT_EQ(Read(stem + ".exe"), release_);

    const auto second = Run({"update", "--download", folder});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, stem + "1.exe\n");
    EXPECT_EQ(Read(stem + "1.exe"), release_);

    // Other content under the second name shows whether the third run touched the file. With both
    // names taken the program gives up instead of trying a 2.
    std::ofstream(stem + "1.exe", std::ios::binary | std::ios::trunc) << "mine";
    const auto third = Run({"update", "--download", folder});
    EXPECT_EQ(third.exitCode, 1);
    EXPECT_EQ(third.out, "");
    EXPECT_NE(third.err.find("1.exe 已存在，没有覆盖它"), std::string::npos) << third.err;
    EXPECT_EQ(Read(stem + "1.exe"), "mine");
    const auto prefix = std::filesystem::path(stem).filename().string();
    // No third file and no partial one may remain. The order is the sorted one, since '.' comes
    // before '1'.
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
    // The last two rows carry no checksum, so they fail for want of the file or the share page and
    // not in the comparison. Share 35 is one the server does not know.
    const Case cases[] = {
        {"checksum of another file", Sha256Hex("another release"), "33", 1, "校验失败"},
        {"checksum that is no SHA-256", "12345", "33", 1, "校验失败"},
        {"release not on the server", "", "34", 1, "更新未完成"},
        {"share page not there", "", "35", 1, "分享页面没有给出下载地址"},
    };
    for (const auto& c : cases) {
        SetPage("3.12.1", c.checksum, c.shareId);
        // A new folder for each case, so a leftover is blamed on the right one.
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
    // The limit keeps the test from hanging if the program never gets as far as the release.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!slowSent_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Leaving here is clean: the destructor of run kills the program, then TearDown frees the
    // handler.
    ASSERT_TRUE(slowSent_) << "the release was never asked for";
    run.Signal(SIGINT);
    const auto r = run.Finish();
    // Released only after the program has ended, so the download cannot complete before the signal
    // is dealt with.
    holdSlow_ = false;
    // 130 is 128 + 2, the number of SIGINT. Finish gives -1 for a process killed by a signal, so
    // the program must have caught it and exited by itself.
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_EQ(r.err,
              "lanyue-cli update: 此版本未配置更新签名公钥，无法验证更新来源\n"
              "lanyue-cli update: 已停止，没有保存任何文件\n");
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
    // The checksum is right in all rows, so the signature alone decides. It must cover version and
    // file together: one over the bare file is refused, and so is a genuine one made for 3.11.13.
    const Case cases[] = {
        {"no signature", "", 1},
        {"a stranger's signature", stranger.SignRelease("3.12.1", release_), 1},
        {"garbled signature", "%%%", 1},
        {"a signature of the bare file", publisher.SignBase64(release_), 1},
        // the publisher's old release passed off as 3.12.1
        {"the publisher's signature for another version", publisher.SignRelease("3.11.13", release_), 1},
        {"the publisher's signature", publisher.SignRelease("3.12.1", release_), 0},
    };
    for (const auto& c : cases) {
        SetPage("3.12.1", Sha256Hex(release_), "33", c.signature);
        test::TempDir folder;
        const auto r = Run({"update", "--download", folder.Path().string()}, trusting);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err;
        if (c.exitCode == 0) {
            EXPECT_EQ(r.err, "") << c.what;
            ASSERT_EQ(Files(folder.Path()).size(), 1u) << c.what;
            // The output is the saved path and a newline; the last character is cut off to get the
            // path.
            EXPECT_EQ(Read(r.out.substr(0, r.out.size() - 1)), release_) << c.what;
            continue;
        }
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_NE(r.err.find("签名无效"), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(Files(folder.Path()), std::vector<std::string>{}) << c.what;
    }
}

// An older release is never saved, however well signed: the page is plain HTTP and could offer a
// replayed old release to roll the program back. The same version is still fetched when asked.
TEST_F(UpdateCliTest, AnOlderVersionIsNeverSaved) {
    const test::SigningKey publisher;
    const std::string trusting = WriteEndpoints(server_.Base(), publisher.PublicKeyBase64());
    struct Case {
        std::string version;
        int exitCode;
    };
    // 3.11.012 is refused although 012 is 12 as a number, while the program's own version,
    // 3.11.12, is still fetched.
    const Case cases[] = {{"3.10.1", 1}, {"3.11.11", 1}, {"3.9.99", 1}, {"3.11.012", 1}, {"3.11.12", 0}};
    for (const auto& c : cases) {
        // Checksum and signature are valid for each version, so its age is the only ground for a
        // refusal.
        SetPage(c.version, Sha256Hex(release_), "33", publisher.SignRelease(c.version, release_));
        test::TempDir folder;
        const auto r = Run({"update", "--download", folder.Path().string()}, trusting);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.version << ": " << r.err;
        if (c.exitCode == 0) {
            EXPECT_EQ(Files(folder.Path()).size(), 1u) << c.version;
            continue;
        }
        EXPECT_EQ(r.out, "") << c.version;
        EXPECT_EQ(r.err,
                  "lanyue-cli update: 网络版本 " + c.version + " 不比本机版本 3.11.12 新，不下载旧版本\n");
        EXPECT_EQ(Files(folder.Path()), std::vector<std::string>{}) << c.version;
    }
}

// Without a key the download goes ahead, with the warning; a broken key stops it before
// anything is fetched, as the configuration error it is.
TEST_F(UpdateCliTest, DownloadSaysWhatTheKeyCannotVouchFor) {
    SetPage("3.12.1", Sha256Hex(release_));
    test::TempDir folder;
    const auto unsigned_ = Run({"update", "--download", folder.Path().string()});
    EXPECT_EQ(unsigned_.exitCode, 0) << unsigned_.err;
    EXPECT_EQ(unsigned_.err, "lanyue-cli update: 此版本未配置更新签名公钥，无法验证更新来源\n");
    EXPECT_EQ(Read(unsigned_.out.substr(0, unsigned_.out.size() - 1)), release_);

    const test::SigningKey publisher;
    // The page is now in order throughout, which leaves the broken key as the only reason to stop.
    SetPage("3.12.1", Sha256Hex(release_), "33", publisher.SignRelease("3.12.1", release_));
    test::TempDir other;
    // One key is no base64, the other decodes to 31 bytes. Both runs share a folder, as neither
    // may save anything.
    for (const std::string& key : {std::string("not-a-key"), test::Base64(std::string(31, 'k'))}) {
        const auto r =
            Run({"update", "--download", other.Path().string()}, WriteEndpoints(server_.Base(), key));
        // 2 marks a fault in the configuration, unlike the 1 of a release that was refused.
        EXPECT_EQ(r.exitCode, 2) << key;
        EXPECT_EQ(r.out, "") << key;
        EXPECT_EQ(r.err, "lanyue-cli update: 更新签名公钥配置有误，无法验证更新，没有下载新版本\n") << key;
        EXPECT_EQ(r.err.find("签名无效"), std::string::npos) << key;
        EXPECT_EQ(Files(other.Path()), std::vector<std::string>{}) << key;
    }
}

// A release longer than any update may be is refused before a byte of it is written.
TEST_F(UpdateCliTest, AnOversizedReleaseIsRefusedAndLeavesNothing) {
    SetPage("3.12.1", "", "37");
    test::TempDir folder;
    const auto r = Run({"update", "--download", folder.Path().string()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("lanyue-cli update: 更新文件过大："), std::string::npos) << r.err;
    EXPECT_EQ(Files(folder.Path()), std::vector<std::string>{});
    // Not zero, because the server can push some pieces into the connection's buffers before the
    // program hangs up; 16 of 256 MiB leaves room for that.
    EXPECT_LT(hugeSent_.load(), size_t{16} * 1024 * 1024);  // it stopped at the announced length
}

// Nothing of the page reaches the terminal as a control character: the version lanyue-cli update
// prints, and every value of lanyue-cli info; its JSON escapes them instead.
TEST_F(UpdateCliTest, PageTextsReachTheTerminalWithoutControlCharacters) {
    // Holds a title and a clear-screen sequence, carriage return, tab, DEL and the two-byte
    // characters U+009B and U+0085. The literal is split after \x9b because the digits 31 would
    // otherwise be read as part of the escape.
    const std::string hostile =
        "\x1b]0;x\x07\x1b[2J\r\t\x7f\xc2\x9b"
        "31m\xc2\x85";
    {
        // The braces end the lock before the first Run, whose page request needs it.
        std::lock_guard lock(mutex_);
        page_ = "<p>DUZuzi版本：3.12.1" + hostile + "--</p><p>DUZuzi更新信息1：修正" + hostile +
                "下载-</p><p>ROM更新下载连接+pan.example.net/s/1" + hostile + "+</p><p>ROM滚动条信息：欢迎" +
                hostile + "--</p>";
    }
    const auto noControl = [](const std::string& out) {
        for (size_t i = 0; i < out.size(); ++i) {
            // Plain char may be signed, and the bytes of Chinese text would then be negative and
            // count as below 0x20.
            const auto c = static_cast<unsigned char>(out[i]);
            if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
            // In UTF-8 the control characters U+0080 to U+009F are C2 followed by 80 to 9F, so the
            // lead byte has to be looked at together with the next one.
            if (c == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) <= 0x9F)
                return false;
        }
        return true;
    };
    // What is left of the hostile text once the control characters are dropped; the printable rest
    // of each sequence stays and is harmless without its ESC.
    const std::string shown = "]0;x[2J31m";

    const auto check = Run({"update", "--check"});
    EXPECT_EQ(check.exitCode, 0) << check.err;  // not a version: never offered
    EXPECT_EQ(check.out, "本机版本：3.11.12\n网络版本：3.12.1" + shown + "\n");

    test::TempDir folder;
    // The garbled version does not count as newer, so the refusal message quotes it, and that text
    // must be filtered too.
    const auto download = Run({"update", "--download", folder.Path().string()});
    EXPECT_EQ(download.exitCode, 1);
    EXPECT_TRUE(noControl(download.err)) << download.err;
    EXPECT_NE(download.err.find("网络版本 3.12.1" + shown + " 不比本机版本"), std::string::npos)
        << download.err;

    const auto info = Run({"info"});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_TRUE(noControl(info.out)) << info.out;
    EXPECT_NE(info.out.find("网络版本：3.12.1" + shown + "\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("更新信息1：修正" + shown + "下载\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("软件永久更新网址：http://pan.example.net/s/1" + shown + "\n"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("滚动条信息：欢迎" + shown + "\n"), std::string::npos) << info.out;

    const auto json = Run({"info", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_TRUE(noControl(json.out)) << json.out;
    // In JSON nothing is dropped: each control character appears as an escape, so a reader gets
    // the page's exact value back.
    EXPECT_NE(json.out.find(R"("onlineVersion": "3.12.1\u001b]0;x\u0007\u001b[2J\r\t\u007f\u009b31m\u0085")"),
              std::string::npos)
        << json.out;
}

TEST_F(UpdateCliTest, DownloadWithoutChecksumOnThePageRestsOnCompleteness) {
    SetPage("3.12.1", "");
    test::TempDir folder;
    const auto r = Run({"update", "--download", folder.Path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // With no checksum to compare, the test itself makes sure that all 3 MiB arrived unchanged.
    EXPECT_EQ(Read(r.out.substr(0, r.out.size() - 1)), release_);
}

TEST_F(UpdateCliTest, BadInput) {
    SetPage("3.12.1", "");
    const std::string closed = WriteEndpoints("http://127.0.0.1:1");
    struct Case {
        std::vector<std::string> args;
        std::string endpoints;
    };
    // Neither mode, both modes, a folder that is not there, and a page that cannot be reached. The
    // rows with a real folder use dir_, so the folder is not what fails there.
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
