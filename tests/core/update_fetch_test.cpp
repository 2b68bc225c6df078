#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "core/download/download_engine.h"
#include "core/text/gbk.h"
#include "core/update/info_page.h"
#include "core/update/release_signature.h"
#include "core/update/sha256.h"
#include "core/update/update_fetch.h"
#include "support/signing_key.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DecodeBase64, StandardAlphabetWithPadding) {
    EXPECT_EQ(DecodeBase64("aGVsbG8="), "hello");
    EXPECT_EQ(DecodeBase64("aGk="), "hi");
    EXPECT_EQ(DecodeBase64("aGV5"), "hey");
    EXPECT_EQ(DecodeBase64(" aGk=\r\n"), "hi");
    for (const char* bad : {"", "aGk", "aG=k", "a===", "aGk*", "aGVsbG8=aGk=", "=aGk"})
        EXPECT_EQ(DecodeBase64(bad), std::nullopt) << bad;
}

// A real signature check with a key pair made here: only the trusted key's signature of these
// very bytes passes.
TEST(ReleaseSignature, OnlyTheTrustedKeysSignatureOfTheseBytes) {
    test::TempDir dir;
    const std::string body = "#!/bin/sh\necho new version\n";
    const std::string path = dir.File("new.exe");
    std::ofstream(path, std::ios::binary) << body;
    const std::string empty = dir.File("empty.exe");
    std::ofstream(empty, std::ios::binary).flush();

    const test::SigningKey publisher;
    const test::SigningKey stranger;
    const std::string key = publisher.PublicKeyBase64();
    const std::string signature = publisher.SignBase64(body);
    std::string flipped = signature;
    flipped[5] = flipped[5] == 'A' ? 'B' : 'A';

    struct Case {
        const char* what;
        std::string path, signature, key;
        bool valid;
    };
    const Case cases[] = {
        {"the publisher's signature", path, signature, key, true},
        {"an empty file signed", empty, publisher.SignBase64(""), key, true},
        {"no signature", path, "", key, false},
        {"garbled base64", path, "not base64!", key, false},
        {"one character changed", path, flipped, key, false},
        {"signature of other bytes", path, publisher.SignBase64(body + " "), key, false},
        {"a stranger's signature", path, stranger.SignBase64(body), key, false},
        {"the stranger's key", path, signature, stranger.PublicKeyBase64(), false},
        {"a key of the wrong length", path, signature, test::Base64(std::string(31, 'k')), false},
        {"a signature of the wrong length", path, test::Base64(std::string(63, 's')), key, false},
        {"no file", dir.File("gone.exe"), signature, key, false},
        {"a folder", dir.Path().string(), signature, key, false},
    };
    for (const auto& c : cases) EXPECT_EQ(FileSignatureValid(c.path, c.signature, c.key), c.valid) << c.what;

    // Checked after completeness and checksum, and only where a key is trusted.
    const int64_t size = static_cast<int64_t>(body.size());
    EXPECT_EQ(VerifyUpdateFile(path, true, size, {Sha256Hex(body), signature, key}),
              UpdateFileVerdict::Verified);
    EXPECT_EQ(VerifyUpdateFile(path, true, size, {"", "", ""}), UpdateFileVerdict::Verified);
    EXPECT_EQ(VerifyUpdateFile(path, true, size, {"", "", key}), UpdateFileVerdict::SignatureInvalid);
    EXPECT_EQ(VerifyUpdateFile(path, true, size, {"", flipped, key}), UpdateFileVerdict::SignatureInvalid);
    EXPECT_EQ(VerifyUpdateFile(path, true, size, {Sha256Hex("x"), signature, key}),
              UpdateFileVerdict::ChecksumMismatch);
    EXPECT_EQ(VerifyUpdateFile(path, false, size, {"", signature, key}), UpdateFileVerdict::Incomplete);
    EXPECT_EQ(UpdateFileVerdictText(UpdateFileVerdict::SignatureInvalid), "签名无效");
}

TEST(ReleaseSignature, CutFromThePageLikeTheOtherKeys) {
    const std::string signature = std::string(86, 'A') + "==";
    EXPECT_EQ(CutSignature(Gbk("DUZuzi版本：3.12.1--DUZuzi签名：" + signature + "--ROM更新下载连接+x+")),
              signature);
    EXPECT_EQ(CutSignature(Gbk("DUZuzi版本：3.12.1--")), "");
}

// scripts/sign-release writes the page line and the public key the program checks against.
TEST(ReleaseSignature, TheSigningScriptMakesWhatTheProgramAccepts) {
    const fs::path script =
        fs::path(__FILE__).parent_path().parent_path().parent_path() / "scripts" / "sign-release";
    test::TempDir dir;
    const test::SigningKey publisher;
    const std::string pem = dir.File("key.pem");
    std::ofstream(pem) << publisher.PrivatePem();
    const std::string release = dir.File("release");
    std::ofstream(release, std::ios::binary) << std::string(100000, 'r') << "end";

    const auto run = [](const std::string& command) {
        std::string out;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return out;
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
        return out;
    };
    const std::string line = run("'" + script.string() + "' '" + release + "' '" + pem + "'");
    const std::string publicKey = run("'" + script.string() + "' --public '" + pem + "'");
    EXPECT_EQ(publicKey, publisher.PublicKeyBase64() + "\n");
    const std::string signature = CutSignature(Gbk(line));
    ASSERT_FALSE(signature.empty()) << line;
    EXPECT_TRUE(FileSignatureValid(release, signature, publisher.PublicKeyBase64()));
    EXPECT_EQ(ReadFile(pem).find("PRIVATE KEY") != std::string::npos, true);
}

// FetchUpdate on the real engine against a local release server.
class FetchUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < 1536 * 1024 + 5; ++i) release_.push_back(static_cast<char>((i * 7919u) >> 6));
        server_.http.Get("/release", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(release_, "application/octet-stream");
        });
        server_.Start();
        target_ = dir_.File("DUZuzi(墨川)3月5日版本.exe");
    }

    UpdateFetchResult Fetch(const std::string& path, const UpdateRelease& release, bool replace = false) {
        UpdateFetchRequest request{path.empty() ? "" : server_.Url(path), target_, release, replace};
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<DownloadOutcome> outcome;
        std::function<void(const DownloadOutcome&)> ended;
        DownloadEngine engine;
        const auto start = [&](const std::string& url, const std::string& into,
                               std::function<void(const DownloadOutcome&)> whenEnded) {
            ended = std::move(whenEnded);
            DownloadTask task;
            task.url = url;
            task.savePath = into;
            task.timeouts = {2000, 2000, 2000};
            task.callback = [&](const EngineEvent& e) {
                std::lock_guard lock(mutex);
                if (e.kind == CallbackKind::SizeKnown) return;
                outcome = DownloadOutcome{e.complete, static_cast<int64_t>(release_.size()), e.error};
                changed.notify_all();
            };
            engine.AddTask(task);
        };
        std::optional<UpdateFetchResult> result;
        FetchUpdate(request, start, [&result](const UpdateFetchResult& r) { result = r; });
        if (!result) {
            std::unique_lock lock(mutex);
            EXPECT_TRUE(
                changed.wait_for(lock, std::chrono::seconds(60), [&] { return outcome.has_value(); }));
            const DownloadOutcome ended_with = outcome.value_or(DownloadOutcome{});
            lock.unlock();
            ended(ended_with);
        }
        return result.value_or(UpdateFetchResult{});
    }

    std::string release_;
    test::TempDir dir_;
    test::TestServer server_;
    std::string target_;
    test::SigningKey publisher_;
};

TEST_F(FetchUpdateTest, AVerifiedReleaseTakesItsNameAndNothingElseStays) {
    const UpdateRelease release{Sha256Hex(release_), publisher_.SignBase64(release_),
                                publisher_.PublicKeyBase64()};
    const UpdateFetchResult result = Fetch("/release", release);
    ASSERT_EQ(result.verdict, UpdateFileVerdict::Verified) << result.detail;
    EXPECT_EQ(result.file, target_);
    EXPECT_TRUE(result.detail.empty());
    EXPECT_TRUE(ReadFile(target_) == release_);
    EXPECT_NE(fs::status(target_).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(Files(dir_.Path()), std::vector<std::string>{fs::path(target_).filename().string()});
}

TEST_F(FetchUpdateTest, ARefusedReleaseLeavesNothing) {
    const std::string key = publisher_.PublicKeyBase64();
    const test::SigningKey stranger;
    struct Case {
        const char* what;
        std::string path;
        UpdateRelease release;
        UpdateFileVerdict verdict;
    };
    const Case cases[] = {
        {"no signature", "/release", {"", "", key}, UpdateFileVerdict::SignatureInvalid},
        {"a stranger's signature",
         "/release",
         {"", stranger.SignBase64(release_), key},
         UpdateFileVerdict::SignatureInvalid},
        {"garbled signature", "/release", {"", "@@@@", key}, UpdateFileVerdict::SignatureInvalid},
        {"signed, wrong checksum",
         "/release",
         {Sha256Hex("x"), publisher_.SignBase64(release_), key},
         UpdateFileVerdict::ChecksumMismatch},
        {"not on the server", "/missing", {"", "", ""}, UpdateFileVerdict::Incomplete},
        {"no address", "", {"", "", ""}, UpdateFileVerdict::Incomplete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const UpdateFetchResult result = Fetch(c.path, c.release);
        EXPECT_EQ(result.verdict, c.verdict);
        EXPECT_TRUE(result.file.empty());
        EXPECT_FALSE(result.detail.empty());
        EXPECT_EQ(Files(dir_.Path()), std::vector<std::string>{});
    }
}

// A file already at the name is never overwritten unless the caller says so.
TEST_F(FetchUpdateTest, AFileAlreadyThereIsReplacedOnlyWhenAsked) {
    std::ofstream(target_, std::ios::binary) << "mine";
    UpdateFetchResult kept = Fetch("/release", {});
    EXPECT_EQ(kept.verdict, UpdateFileVerdict::Incomplete);
    EXPECT_EQ(ReadFile(target_), "mine");
    EXPECT_EQ(Files(dir_.Path()).size(), 1u);

    // A refused download leaves the file there as it was, even when it might have replaced it.
    UpdateFetchResult refused = Fetch("/release", {"", "", publisher_.PublicKeyBase64()}, true);
    EXPECT_EQ(refused.verdict, UpdateFileVerdict::SignatureInvalid);
    EXPECT_EQ(ReadFile(target_), "mine");
    EXPECT_EQ(Files(dir_.Path()).size(), 1u);

    UpdateFetchResult replaced = Fetch("/release", {}, true);
    ASSERT_EQ(replaced.verdict, UpdateFileVerdict::Verified) << replaced.detail;
    EXPECT_TRUE(ReadFile(target_) == release_);
    EXPECT_EQ(Files(dir_.Path()).size(), 1u);
}

}  // namespace
}  // namespace lanyue
