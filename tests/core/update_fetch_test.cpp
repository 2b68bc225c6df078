/*
 * Checks how an update comes to be accepted, from base64 decoding and the signature over version
 * and digest to the verdict on a file and its download through the real DownloadEngine. The early
 * tests call the core functions directly with tables of cases and key pairs made per test. The
 * later ones share FetchUpdateTest, which owns the local servers, a temporary folder, the release
 * bytes and a signing key. Its Fetch gives FetchUpdate a starter, waits for the engine's end and
 * then runs the stored continuation on the test's own thread. The tests judge the verdict, the
 * target's bytes and the folder's listing, so a leftover partial file fails them too.
 */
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

#include "core/config/endpoints.h"
#include "core/download/download_engine.h"
#include "core/text/gbk.h"
#include "core/update/info_page.h"
#include "core/update/release_signature.h"
#include "core/update/sha256.h"
#include "core/update/update_fetch.h"
#include "support/raw_server.h"
#include "support/signing_key.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

namespace fs = std::filesystem;

// Lists the folder's direct entries by name. directory_iterator gives no fixed order, so the sort
// is what makes the list comparable with a literal vector. A folder that does not exist throws.
std::vector<std::string> Files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The result is an optional, so a refused text is told apart from one that decodes.
TEST(DecodeBase64, StandardAlphabetWithPadding) {
    EXPECT_EQ(DecodeBase64("aGVsbG8="), "hello");
    EXPECT_EQ(DecodeBase64("aGk="), "hi");
    EXPECT_EQ(DecodeBase64("aGV5"), "hey");
    // Blanks and line breaks around the text do not count, so a value read with its line end still
    // decodes.
    EXPECT_EQ(DecodeBase64(" aGk=\r\n"), "hi");
    // Each of these is refused whole, never decoded in part: empty text, a missing pad, a pad in
    // the middle, a single character that carries only 6 bits, a character outside the alphabet,
    // text going on after the padding, and a pad in front.
    for (const char* bad : {"", "aGk", "aG=k", "a===", "aGk*", "aGVsbG8=aGk=", "=aGk"})
        EXPECT_EQ(DecodeBase64(bad), std::nullopt) << bad;
}

// A real signature check with a key pair made here: only the trusted key's signature of this
// version and these very bytes passes.
TEST(ReleaseSignature, OnlyTheTrustedKeysSignatureOfThisVersionAndTheseBytes) {
    test::TempDir dir;
    const std::string body = "#!/bin/sh\necho new version\n";
    const std::string path = dir.File("new.exe");
    std::ofstream(path, std::ios::binary) << body;
    const std::string digest = Sha256Hex(body);

    // Two unrelated key pairs: the stranger's signatures are sound in themselves and fail only
    // because the publisher's key is the one passed as trusted.
    const test::SigningKey publisher;
    const test::SigningKey stranger;
    const std::string key = publisher.PublicKeyBase64();
    const std::string signature = publisher.SignRelease("3.12.1", body);
    // Position 5 lies in the signature's data and not in its padding, and choosing between 'A' and
    // 'B' makes sure that the character really changes.
    std::string flipped = signature;
    flipped[5] = flipped[5] == 'A' ? 'B' : 'A';

    // The message is the version, a line break and the digest: a signature of it made here with
    // libcrypto alone verifies.
    EXPECT_EQ(SignedReleaseMessage("3.12.1", digest), "3.12.1\n" + digest);
    EXPECT_TRUE(ReleaseSignatureValid("3.12.1", digest, publisher.SignBase64("3.12.1\n" + digest), key));

    // One call of ReleaseSignatureValid. Every failing row alters exactly one argument of the
    // first row, so a row that passes by mistake points at the argument that went unchecked.
    struct Case {
        const char* what;
        std::string version, digest, signature, key;
        bool valid;
    };
    // The version enters the message byte for byte, so one trailing blank is enough to fail. The
    // digest must be in lowercase hex here, unlike the page's checksum, which VerifyUpdateFile
    // also takes in capitals. Garbled base64 and wrong lengths give plain false, not an exception.
    const Case cases[] = {
        {"the publisher's signature", "3.12.1", digest, signature, key, true},
        {"a version in Chinese", "3.12.1 稳定版", digest, publisher.SignRelease("3.12.1 稳定版", body), key,
         true},
        {"the same file under an older version", "3.10.1", digest, signature, key, false},
        {"the version with a blank more", "3.12.1 ", digest, signature, key, false},
        {"another file under the version", "3.12.1", Sha256Hex(body + " "), signature, key, false},
        {"the digest in capitals", "3.12.1", test::AsciiUpper(digest), signature, key, false},
        {"a signature of the bare file", "3.12.1", digest, publisher.SignBase64(body), key, false},
        {"no signature", "3.12.1", digest, "", key, false},
        {"garbled base64", "3.12.1", digest, "not base64!", key, false},
        {"one character changed", "3.12.1", digest, flipped, key, false},
        {"a stranger's signature", "3.12.1", digest, stranger.SignRelease("3.12.1", body), key, false},
        {"the stranger's key", "3.12.1", digest, signature, stranger.PublicKeyBase64(), false},
        {"a key of the wrong length", "3.12.1", digest, signature, test::Base64(std::string(31, 'k')), false},
        {"a signature of the wrong length", "3.12.1", digest, test::Base64(std::string(63, 's')), key, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReleaseSignatureValid(c.version, c.digest, c.signature, c.key), c.valid) << c.what;
}

// The file check asks for the signature of the page's version and the file, after completeness
// and checksum and only where a key is trusted; a broken key is a broken configuration.
TEST(ReleaseSignature, TheFileCheckVerifiesThePagesVersionWithTheFile) {
    test::TempDir dir;
    const std::string body = "#!/bin/sh\necho new version\n";
    const std::string path = dir.File("new.exe");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before VerifyUpdateFile opens it.
    std::ofstream(path, std::ios::binary) << body;
    const int64_t size = static_cast<int64_t>(body.size());
    const test::SigningKey publisher;
    const std::string key = publisher.PublicKeyBase64();
    const std::string signature = publisher.SignRelease("3.12.1", body);
    const std::string sum = Sha256Hex(body);

    // The size passed to VerifyUpdateFile is the real one in every row, so an Incomplete verdict
    // here can come only from `complete`.
    struct Case {
        const char* what;
        bool complete;
        // The rows fill this in the order checksum, signature, trusted key, version.
        UpdateRelease release;
        UpdateFileVerdict verdict;
    };
    // An empty or blank key switches the signature check off, and then a missing checksum and
    // signature still give Verified. Once a key is set, a missing signature or an empty version is
    // refused. A good signature does not make up for a wrong checksum or an unfinished download.
    // Keys of 31 and of 33 bytes both fail, so the key's length must be exact and is no mere
    // minimum.
    const Case cases[] = {
        {"signed, with checksum", true, {sum, signature, key, "3.12.1"}, UpdateFileVerdict::Verified},
        {"signed, no checksum", true, {"", signature, key, "3.12.1"}, UpdateFileVerdict::Verified},
        {"no key, nothing asked", true, {"", "", "", "3.12.1"}, UpdateFileVerdict::Verified},
        {"a blank key is no key", true, {"", "", " \t", "3.12.1"}, UpdateFileVerdict::Verified},
        {"signed for another version",
         true,
         {sum, signature, key, "3.10.1"},
         UpdateFileVerdict::SignatureInvalid},
        {"signed, no version on the page",
         true,
         {sum, signature, key, ""},
         UpdateFileVerdict::SignatureInvalid},
        {"no signature", true, {"", "", key, "3.12.1"}, UpdateFileVerdict::SignatureInvalid},
        {"signed, wrong checksum",
         true,
         {Sha256Hex("x"), signature, key, "3.12.1"},
         UpdateFileVerdict::ChecksumMismatch},
        {"signed, unfinished", false, {"", signature, key, "3.12.1"}, UpdateFileVerdict::Incomplete},
        {"a key that is no base64",
         true,
         {sum, signature, "not a key!", "3.12.1"},
         UpdateFileVerdict::KeyMisconfigured},
        {"a key of 31 bytes",
         true,
         {sum, signature, test::Base64(std::string(31, 'k')), "3.12.1"},
         UpdateFileVerdict::KeyMisconfigured},
        {"a key of 33 bytes",
         true,
         {sum, signature, test::Base64(std::string(33, 'k')), "3.12.1"},
         UpdateFileVerdict::KeyMisconfigured},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VerifyUpdateFile(path, c.complete, size, c.release), c.verdict) << c.what;

    // The texts for the two signature verdicts. The one for KeyMisconfigured is the same as
    // UpdateKeyWarning gives for a broken key.
    EXPECT_EQ(UpdateFileVerdictText(UpdateFileVerdict::SignatureInvalid), "签名无效");
    EXPECT_EQ(UpdateFileVerdictText(UpdateFileVerdict::KeyMisconfigured),
              "更新签名公钥配置有误，无法验证更新");
}

// What the user is warned of where an update is offered, by the state of the trusted key.
TEST(ReleaseSignature, TheKeyWarning) {
    const test::SigningKey publisher;
    struct Case {
        std::string key;
        TrustedKeyState state;
        std::string warning;
    };
    // Blanks are trimmed before the key is judged: a padded key stays Valid, and one of blanks
    // alone counts as None. "@@@@" has a length base64 allows but not its alphabet. The last two
    // rows decode but have the wrong length: 64 bytes, and a real key without its first 4
    // characters, which is 3 bytes short.
    const Case cases[] = {
        {publisher.PublicKeyBase64(), TrustedKeyState::Valid, ""},
        {" " + publisher.PublicKeyBase64() + " ", TrustedKeyState::Valid, ""},
        {"", TrustedKeyState::None, "此版本未配置更新签名公钥，无法验证更新来源"},
        {"  \t ", TrustedKeyState::None, "此版本未配置更新签名公钥，无法验证更新来源"},
        {"@@@@", TrustedKeyState::Broken, "更新签名公钥配置有误，无法验证更新"},
        {test::Base64(std::string(64, 'k')), TrustedKeyState::Broken, "更新签名公钥配置有误，无法验证更新"},
        {publisher.PublicKeyBase64().substr(4), TrustedKeyState::Broken,
         "更新签名公钥配置有误，无法验证更新"},
    };
    for (const auto& c : cases) {
        // State and warning are checked on the same key, so the two functions cannot drift apart:
        // the warning is empty just where the state is Valid.
        EXPECT_EQ(TrustedKeyStateOf(c.key), c.state) << c.key;
        EXPECT_EQ(UpdateKeyWarning(c.key), c.warning) << c.key;
    }
}

// An endpoints file that leaves update_public_key blank keeps the key the program was given
// (the build's, which every Endpoints starts from); another key replaces it.
TEST(ReleaseSignature, ABlankKeyInTheEndpointsFileKeepsTheBuildsKey) {
    const test::SigningKey builtIn;
    const test::SigningKey other;
    // Plays the part of the build's settings. ReadEndpointsFile starts from it, so a key that the
    // file does not set must come back unchanged.
    Endpoints base;
    base.updatePublicKey = builtIn.PublicKeyBase64();
    test::TempDir dir;
    struct Case {
        std::string line;
        std::string key;
    };
    // The first three rows differ only in the blanks around the name and after the equals sign;
    // the fourth does not mention the key at all.
    const Case cases[] = {
        {"update_public_key=", builtIn.PublicKeyBase64()},
        {"update_public_key=   ", builtIn.PublicKeyBase64()},
        {" update_public_key = \t", builtIn.PublicKeyBase64()},
        {"update_page=http://127.0.0.1:1/update", builtIn.PublicKeyBase64()},
        {"update_public_key=" + other.PublicKeyBase64(), other.PublicKeyBase64()},
        {"update_public_key=@@@@", "@@@@"},  // kept as written: reported as broken, never dropped
    };
    for (const auto& c : cases) {
        // One file serves all rows. It is emptied on opening, so no line of an earlier row can be
        // read again.
        const std::string path = dir.File("endpoints");
        std::ofstream(path, std::ios::trunc) << c.line << "\n";
        EXPECT_EQ(ReadEndpointsFile(path, base).updatePublicKey, c.key) << c.line;
    }
    // Compared with the build's constant and not with a literal, so the test holds whichever key
    // the build was given.
    EXPECT_EQ(Endpoints{}.updatePublicKey, kBuildUpdatePublicKey);
}

TEST(ReleaseSignature, CutFromThePageLikeTheOtherKeys) {
    // The base64 length of a 64 byte signature: 21 groups of 3 bytes give 84 characters, and the
    // one byte left over gives 2 more and "==", 88 in all.
    const std::string signature = std::string(86, 'A') + "==";
    // The value runs from the marker's colon to the next "--". The literal is converted first
    // because the page text is cut as GBK bytes.
    EXPECT_EQ(CutSignature(Gbk("DUZuzi版本：3.12.1--DUZuzi签名：" + signature + "--ROM更新下载连接+x+")),
              signature);
    // A page without the marker gives empty text, which VerifyUpdateFile refuses as
    // SignatureInvalid once a key is trusted.
    EXPECT_EQ(CutSignature(Gbk("DUZuzi版本：3.12.1--")), "");
}

// scripts/sign-release writes the page line and the public key the program checks against; its
// signature holds for the version it was given and no other.
TEST(ReleaseSignature, TheSigningScriptMakesWhatTheProgramAccepts) {
    // Three steps up from this source lead to the project's root, so the source tree must still be
    // in place when the test runs.
    const fs::path script =
        fs::path(__FILE__).parent_path().parent_path().parent_path() / "scripts" / "sign-release";
    test::TempDir dir;
    const test::SigningKey publisher;
    const std::string pem = dir.File("key.pem");
    std::ofstream(pem) << publisher.PrivatePem();
    const std::string release = dir.File("release");
    // 100003 bytes: a script that digested only the first part of the file would sign something
    // other than the digest FileSha256Hex gives below.
    std::ofstream(release, std::ios::binary) << std::string(100000, 'r') << "end";

    // Runs a shell command and returns its standard output. The exit status is dropped and a
    // failed popen gives empty text, so the callers can judge by the output alone.
    const auto run = [](const std::string& command) {
        std::string out;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return out;
        // fread returns 0 at the end or on an error, which ends the loop. Bytes are appended by
        // count, so the buffer needs no terminator.
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
        return out;
    };
    // The single quotes keep each path, and the version with its blank, one argument for the
    // shell. A path that itself holds a single quote would break the command.
    const std::string quoted = "'" + script.string() + "' ";
    const std::string line = run(quoted + "'" + release + "' '3.12.1 稳定版' '" + pem + "'");
    const std::string publicKey = run(quoted + "--public '" + pem + "'");
    EXPECT_EQ(publicKey, publisher.PublicKeyBase64() + "\n");
    const std::string signature = CutSignature(Gbk(line));
    // Stops the test here, since the checks below mean nothing without a signature, and prints
    // what the script wrote.
    ASSERT_FALSE(signature.empty()) << line;
    // An unreadable file becomes an empty digest, which makes the check below fail instead of
    // throwing.
    const std::string digest = FileSha256Hex(release).value_or("");
    EXPECT_TRUE(ReleaseSignatureValid("3.12.1 稳定版", digest, signature, publisher.PublicKeyBase64()));
    EXPECT_FALSE(ReleaseSignatureValid("3.12.1", digest, signature, publisher.PublicKeyBase64()));
    // Without the version it signs nothing.
    EXPECT_EQ(run(quoted + "'" + release + "' '" + pem + "' 2>/dev/null"), "");
    // The script was given this file three times, in the last run where the version belongs, and
    // the private key must still be in it.
    EXPECT_EQ(test::ReadBytes(pem).find("PRIVATE KEY") != std::string::npos, true);
}

// FetchUpdate on the real engine against a local release server.
class FetchUpdateTest : public ::testing::Test {
protected:
    // The handler reads release_ through `this` at each request, so the bytes are filled in before
    // the server starts and stay unchanged afterwards.
    void SetUp() override {
        // 1572869 bytes, which is 24 pieces of 64 KiB and 5 bytes more, so the stream ends with a
        // short piece. The values vary with the position (0, 123, 247 and so on), so bytes written
        // to the wrong place show up.
        for (size_t i = 0; i < 1536 * 1024 + 5; ++i) release_.push_back(static_cast<char>((i * 7919u) >> 6));
        server_.http.Get("/release", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(release_, "application/octet-stream");
        });
        server_.Start();
        target_ = dir_.File("DUZuzi(墨川)3月5日版本.exe");
    }

    // The address of `path`: "/stream" on the stream server, any other on the release server.
    std::string Address(const std::string& path) {
        // An empty path stays an empty address, which is how the case without an address reaches
        // FetchUpdate.
        if (path.empty()) return "";
        return path == "/stream" ? stream_.Url(path) : server_.Url(path);
    }

    // `engineBound`: the starter hands the bound to the engine, as the window and lanyue-cli do.
    UpdateFetchResult Fetch(const std::string& path, const UpdateRelease& release, bool replace = false,
                            int64_t maxBytes = kMaxUpdateBytes, bool engineBound = true) {
        // Runs one fetch to its end. FetchUpdate either reports within its own call or leaves a
        // continuation in `whenEnded`; in the second case the engine's end is awaited and then
        // passed on from here.
        UpdateFetchRequest request{Address(path), target_, release, replace, maxBytes};
        // Guards `reported` and `ended`, which the engine's callback writes and this function
        // reads.
        std::mutex mutex;
        std::condition_variable changed;
        DownloadOutcome reported;
        bool ended = false;
        std::function<void(const DownloadOutcome&)> whenEnded;
        // Declared after the mutex, the condition variable and the outcome, so it is destroyed
        // before them; the task's callback refers to all of these.
        DownloadEngine engine;
        // FetchUpdate calls this to begin the download. Storing `then` instead of calling it from
        // the engine's callback lets the checks and the final renaming run on the test's thread,
        // after the engine has ended.
        const auto start = [&](const std::string& url, const std::string& into, int64_t limit,
                               std::function<void(const DownloadOutcome&)> then) {
            whenEnded = std::move(then);
            DownloadTask task;
            task.url = url;
            task.savePath = into;
            task.timeouts = {2000, 2000, 2000};
            // 0 leaves the engine without a bound, so FetchUpdate has to enforce the limit by
            // itself.
            task.maxBytes = engineBound ? limit : 0;
            // SizeKnown only notes the announced length and returns early. Any other event is
            // taken as the end, so another kind sent midway would need a branch of its own here.
            task.callback = [&](const EngineEvent& e) {
                std::lock_guard lock(mutex);
                if (e.kind == CallbackKind::SizeKnown) {
                    reported.announcedSize = e.value;
                    return;
                }
                reported.complete = e.complete;
                reported.error = e.error;
                reported.tooLarge = e.tooLarge;
                ended = true;
                // Notified with the lock still held, so the waiting side cannot go on before this
                // callback lets go of the mutex.
                changed.notify_all();
            };
            engine.AddTask(task);
        };
        std::optional<UpdateFetchResult> result;
        // The result may be set during this call, without any download; waiting below in that case
        // would run into the time limit.
        FetchUpdate(request, start, [&result](const UpdateFetchResult& r) { result = r; });
        if (!result) {
            std::unique_lock lock(mutex);
            // The predicate covers an end that came before the wait began, and the 60 seconds keep
            // a stuck download from hanging the run. On a timeout the failure is recorded and the
            // code goes on with what was reported so far.
            EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return ended; }));
            // Copied under the lock, which is then released, so the continuation does not run with
            // the mutex held.
            const DownloadOutcome outcome = reported;
            lock.unlock();
            engineEnded_ = outcome;
            whenEnded(outcome);
        }
        // If nothing was ever reported, the caller gets a default result instead of a read of an
        // empty optional.
        return result.value_or(UpdateFetchResult{});
    }

    // Declared before both servers and so destroyed after them, since their handlers read it.
    std::string release_;
    // Set only when the engine was waited for; a fetch that reports at once leaves the value of
    // the one before.
    DownloadOutcome engineEnded_;  // how the engine ended the last fetch
    test::TempDir dir_;
    test::TestServer server_;
    // The release without a length: the answer ends when the connection closes.
    test::RawServer stream_{[this](test::RawConnection& connection) {
        if (!connection.Send(test::AnswerHead("200 OK", {"Content-Type: application/octet-stream"}))) return;
        // substr shortens the last piece to the 5 bytes left. A failed send means that the client
        // has gone, as it may once the bound is passed, so the rest is not sent.
        for (size_t at = 0; at < release_.size(); at += 64 * 1024)
            if (!connection.Send(std::string_view(release_).substr(at, 64 * 1024))) return;
    }};
    std::string target_;
    test::SigningKey publisher_;
};

// Checksum, signature and key are all given, so the file has to pass every check. The listing must
// then hold the target's name alone.
TEST_F(FetchUpdateTest, AVerifiedReleaseTakesItsNameAndNothingElseStays) {
    const UpdateRelease release{Sha256Hex(release_), publisher_.SignRelease("3.12.1", release_),
                                publisher_.PublicKeyBase64(), "3.12.1"};
    const UpdateFetchResult result = Fetch("/release", release);
    ASSERT_EQ(result.verdict, UpdateFileVerdict::Verified) << result.detail;
    EXPECT_EQ(result.file, target_);
    EXPECT_TRUE(result.detail.empty());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of 1.5 MiB on a
    // mismatch.
    EXPECT_TRUE(test::ReadBytes(target_) == release_);
    // The update is a program to be started, so its owner needs the execute bit.
    EXPECT_NE(fs::status(target_).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(Files(dir_.Path()), std::vector<std::string>{fs::path(target_).filename().string()});
}

// Whatever the reason for the refusal, the result must name no file, carry a detail text and leave
// the folder empty. The rows share that folder, so a leftover of one row also fails the rows after
// it.
TEST_F(FetchUpdateTest, ARefusedReleaseLeavesNothing) {
    const std::string key = publisher_.PublicKeyBase64();
    const std::string signature = publisher_.SignRelease("3.12.1", release_);
    const test::SigningKey stranger;
    const int64_t size = static_cast<int64_t>(release_.size());
    struct Case {
        const char* what;
        std::string path;
        UpdateRelease release;
        int64_t maxBytes;
        UpdateFileVerdict verdict;
    };
    // Rows without a key ask for no signature, so only the bound or the server decides. The bound
    // size - 1 is the tightest one that must refuse: 1572868 against 1572869 bytes. The stream
    // announces no length, so there the excess shows only while receiving; with 100 KiB allowed,
    // the second piece of 64 KiB already passes it.
    const Case cases[] = {
        {"no signature",
         "/release",
         {"", "", key, "3.12.1"},
         kMaxUpdateBytes,
         UpdateFileVerdict::SignatureInvalid},
        {"a stranger's signature",
         "/release",
         {"", stranger.SignRelease("3.12.1", release_), key, "3.12.1"},
         kMaxUpdateBytes,
         UpdateFileVerdict::SignatureInvalid},
        // An old release, correctly signed, offered as a new version.
        {"signed for another version",
         "/release",
         {Sha256Hex(release_), publisher_.SignRelease("3.10.1", release_), key, "3.12.1"},
         kMaxUpdateBytes,
         UpdateFileVerdict::SignatureInvalid},
        {"garbled signature",
         "/release",
         {"", "@@@@", key, "3.12.1"},
         kMaxUpdateBytes,
         UpdateFileVerdict::SignatureInvalid},
        {"signed, wrong checksum",
         "/release",
         {Sha256Hex("x"), signature, key, "3.12.1"},
         kMaxUpdateBytes,
         UpdateFileVerdict::ChecksumMismatch},
        {"a broken key",
         "/release",
         {"", signature, "not a key", "3.12.1"},
         kMaxUpdateBytes,
         UpdateFileVerdict::KeyMisconfigured},
        {"announced longer than the bound",
         "/release",
         {"", "", "", ""},
         size - 1,
         UpdateFileVerdict::TooLarge},
        {"a stream running past the bound",
         "/stream",
         {"", "", "", ""},
         size - 1,
         UpdateFileVerdict::TooLarge},
        {"a stream far past the bound", "/stream", {"", "", "", ""}, 100 * 1024, UpdateFileVerdict::TooLarge},
        {"not on the server", "/missing", {"", "", "", ""}, kMaxUpdateBytes, UpdateFileVerdict::Incomplete},
        {"no address", "", {"", "", "", ""}, kMaxUpdateBytes, UpdateFileVerdict::Incomplete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const UpdateFetchResult result = Fetch(c.path, c.release, false, c.maxBytes);
        EXPECT_EQ(result.verdict, c.verdict);
        EXPECT_TRUE(result.file.empty());
        EXPECT_FALSE(result.detail.empty());
        EXPECT_EQ(Files(dir_.Path()), std::vector<std::string>{});
        // an oversized file is stopped by the engine itself, not found too long afterwards
        if (c.verdict == UpdateFileVerdict::TooLarge) EXPECT_TRUE(engineEnded_.tooLarge);
    }
}

// The bound is the longest file allowed: a release of exactly that length is fetched, with or
// without an announced length.
TEST_F(FetchUpdateTest, AReleaseOfTheBoundsLengthIsFetched) {
    const int64_t size = static_cast<int64_t>(release_.size());
    for (const char* path : {"/release", "/stream"}) {
        SCOPED_TRACE(path);
        // `replace` is true because the second round finds the first round's file at the target.
        const UpdateFetchResult result = Fetch(path, {Sha256Hex(release_), "", "", "3.12.1"}, true, size);
        ASSERT_EQ(result.verdict, UpdateFileVerdict::Verified) << result.detail;
        EXPECT_TRUE(test::ReadBytes(target_) == release_);
        EXPECT_EQ(Files(dir_.Path()).size(), 1u);
    }
}

// A starter that lets the engine write past the bound still gets no file of that length.
TEST_F(FetchUpdateTest, TheBoundHoldsWhenTheEngineWasNotBound) {
    const int64_t size = static_cast<int64_t>(release_.size());
    for (const char* path : {"/release", "/stream"}) {
        SCOPED_TRACE(path);
        // The bound is one byte short and is not handed to the engine, so the length has to be
        // caught by FetchUpdate. The empty release asks for neither checksum nor signature, which
        // leaves the length as the only ground for refusal.
        const UpdateFetchResult result = Fetch(path, {}, false, size - 1, false);
        EXPECT_EQ(result.verdict, UpdateFileVerdict::TooLarge);
        EXPECT_EQ(Files(dir_.Path()), std::vector<std::string>{});
    }
}

// A file already at the name is never overwritten unless the caller says so.
TEST_F(FetchUpdateTest, AFileAlreadyThereIsReplacedOnlyWhenAsked) {
    std::ofstream(target_, std::ios::binary) << "mine";
    // `replace` stays false, so the taken name alone makes the result Incomplete, although this
    // release would pass the checks.
    UpdateFetchResult kept = Fetch("/release", {});
    EXPECT_EQ(kept.verdict, UpdateFileVerdict::Incomplete);
    EXPECT_EQ(test::ReadBytes(target_), "mine");
    EXPECT_EQ(Files(dir_.Path()).size(), 1u);

    // A refused download leaves the file there as it was, even when it might have replaced it.
    UpdateFetchResult refused = Fetch("/release", {"", "", publisher_.PublicKeyBase64(), "3.12.1"}, true);
    // A key is set but no signature is given. Permission to replace must not remove the old file
    // before the new one has passed.
    EXPECT_EQ(refused.verdict, UpdateFileVerdict::SignatureInvalid);
    EXPECT_EQ(test::ReadBytes(target_), "mine");
    EXPECT_EQ(Files(dir_.Path()).size(), 1u);

    // With no key and no checksum, a complete download is enough for Verified, so this shows the
    // replacing by itself.
    UpdateFetchResult replaced = Fetch("/release", {}, true);
    ASSERT_EQ(replaced.verdict, UpdateFileVerdict::Verified) << replaced.detail;
    EXPECT_TRUE(test::ReadBytes(target_) == release_);
    EXPECT_EQ(Files(dir_.Path()).size(), 1u);
}

}  // namespace
}  // namespace lanyue
