/*
 * Checks the decisions made between a downloaded update and the replacement of the program:
 * SHA-256 digests, the verdict on a file, the checksum cut from the info page, and whether the
 * program's own file may be replaced. Most tests run tables of cases through one function, with
 * real files in a temporary folder where a file is needed. The page test runs a local server and
 * swaps the active endpoints, which it must put back at the end because they outlive the test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/config/endpoints.h"
#include "core/text/gbk.h"
#include "core/update/info_page.h"
#include "core/update/program_replacement.h"
#include "core/update/sha256.h"
#include "core/update/update_file_check.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

// Two steps up from this source lead to the tests folder, so the fixtures are read from the source
// tree when the test runs.
const std::filesystem::path kWorld =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "world";

// Reads in binary mode, so line breaks stay as stored. A file that cannot be opened gives empty
// text, not an error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length no longer fits the first block.
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");

    test::TempDir dir;
    const std::string path = dir.File("million");
    // A million bytes are exactly 15625 blocks of 64, so the padding needs a block of its own, and
    // the file version must give the same digest as the method on text.
    std::ofstream(path, std::ios::binary) << std::string(1000000, 'a');
    EXPECT_EQ(FileSha256Hex(path), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_FALSE(FileSha256Hex(dir.File("missing")));
}

TEST(VerifyUpdateFile, CompletenessThenChecksum) {
    test::TempDir dir;
    const std::string body = "#!/bin/sh\necho new\n";
    const std::string path = dir.File("new.exe");
    std::ofstream(path, std::ios::binary) << body;
    const std::string sum = Sha256Hex(body);
    std::string upper = sum;
    // toupper is undefined for negative values, which a plain char can have, hence the cast.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto size = static_cast<int64_t>(body.size());

    struct Case {
        const char* what;
        std::string path;
        bool complete;
        int64_t size;
        std::string checksum;
        UpdateFileVerdict verdict;
    };
    // A size of 0 means that none was announced and skips the comparison. The folder row uses it
    // so that the refusal comes from being no regular file and not from a length. Letter case does
    // not matter in the checksum, but a malformed one, such as 63 digits, is a mismatch and is not
    // treated as missing.
    const Case cases[] = {
        {"complete, no checksum on the page", path, true, size, "", UpdateFileVerdict::Verified},
        {"complete, no size announced", path, true, 0, "", UpdateFileVerdict::Verified},
        {"checksum equal", path, true, size, sum, UpdateFileVerdict::Verified},
        {"checksum in capitals", path, true, size, upper, UpdateFileVerdict::Verified},
        {"engine did not finish", path, false, size, sum, UpdateFileVerdict::Incomplete},
        {"size differs from the announced one", path, true, size + 1, "", UpdateFileVerdict::Incomplete},
        {"no file", dir.File("gone.exe"), true, size, "", UpdateFileVerdict::Incomplete},
        {"a folder", dir.Path().string(), true, 0, "", UpdateFileVerdict::Incomplete},
        {"other file's checksum", path, true, size, Sha256Hex("other"), UpdateFileVerdict::ChecksumMismatch},
        {"checksum cut short", path, true, size, sum.substr(0, 63), UpdateFileVerdict::ChecksumMismatch},
        {"not hex", path, true, size, std::string(64, 'g'), UpdateFileVerdict::ChecksumMismatch},
        {"blank inside", path, true, size, " " + sum.substr(1), UpdateFileVerdict::ChecksumMismatch},
    };
    // Signature, key and version are left empty, so only completeness and checksum decide.
    for (const auto& c : cases)
        EXPECT_EQ(VerifyUpdateFile(c.path, c.complete, c.size, {c.checksum, "", "", ""}), c.verdict)
            << c.what;

    EXPECT_EQ(UpdateFileVerdictText(UpdateFileVerdict::ChecksumMismatch), "校验失败");
    EXPECT_EQ(UpdateFileVerdictText(UpdateFileVerdict::Verified), "");
}

TEST(Checksum, CutLikeTheOtherKeysAndLoadedWithTheLink) {
    const std::string sum(64, 'a');
    EXPECT_EQ(CutChecksum(Gbk("DUZuzi版本：3.12.1--DUZuzi校验码：" + sum + "--ROM更新下载连接+x+")), sum);
    // Where the page names two checksums, the first one counts.
    EXPECT_EQ(CutChecksum(Gbk("DUZuzi校验码：" + sum + "--DUZuzi校验码：bb--")), sum);
    EXPECT_EQ(CutChecksum(Gbk("DUZuzi版本：3.12.1--ROM更新下载连接+x+")), "");
    EXPECT_EQ(CutChecksum(Gbk("DUZuzi校验码：" + sum + "-")), "");  // the end marker is "--"

    std::string body =
        "<p>DUZuzi版本：3.12.1--</p><p>ROM更新下载连接+pan.example.net/s/1+</p><p>DUZuzi校验码：" + sum +
        "--</p>";
    test::TestServer server;
    // The handler holds `body` by reference, so assigning to it later changes what the next
    // request gets.
    server.http.Get("/update", [&body](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "text/html; charset=utf-8");
    });
    server.http.Get("/alive", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    server.Start();
    // The active endpoints are shared with other tests. The checks in between are EXPECTs, which
    // do not leave the test, so a failed one still reaches the restoring call.
    const Endpoints saved = ActiveEndpoints();
    Endpoints e;
    e.updatePage = server.Url("/update");
    e.connectionTest = server.Url("/alive");
    SetActiveEndpoints(e);

    InfoPage page;
    EXPECT_EQ(LoadInfoPage(page), InfoLoadOutcome::Loaded);
    EXPECT_EQ(page.checksum, sum);
    body = "<p>DUZuzi版本：3.12.2--</p>";  // the next release has no checksum: none is kept
    // `page` still holds the checksum of 3.12.1 here. If the refresh kept it, the file of 3.12.2
    // would be judged by the wrong digest and refused.
    RefreshUpdateInfo(page);
    EXPECT_EQ(page.onlineVersion, "3.12.2");
    EXPECT_EQ(page.checksum, "");
    SetActiveEndpoints(saved);
}

TEST(Checksum, FixtureWorldNamesItsNewVersion) {
    // The fixture is converted from UTF-8 because CutChecksum looks for its marker in GB encoded
    // bytes.
    const std::string page = Utf8ToGb18030(ReadFile(kWorld / "rvbenoc" / "item" / "lanyue-newer"));
    // The right side is an optional, so a missing release file is unequal to any text and fails
    // the test.
    EXPECT_EQ(CutChecksum(page), FileSha256Hex((kWorld / "release" / "lanyue-3.12.1").string()));
}

TEST(MayReplaceProgram, OnlyTheUsersOwnFileOutsideManagedFolders) {
    struct Case {
        std::string path;
        bool regular;
        unsigned owner;
        bool replaceable;
    };
    // The facts are passed as plain values, so neither this user nor the files in the table have
    // to exist.
    const unsigned me = 1000;
    // Managed folders are matched by whole names: "/usrx" passes where "/usr" does not. A path
    // must be absolute and already resolved, since "/home/u/../../usr/bin/lanyue" starts under
    // /home but names a file under /usr.
    const Case cases[] = {
        {"/home/u/bin/lanyue", true, me, true},
        {"/home/u/下载/DUZuzi(墨川) 3月5日版本.exe", true, me, true},
        {"/srv/tools/lanyue", true, me, true},
        {"/usrx/lanyue", true, me, true},
        {"/home/u/bin/lanyue", true, 0, false},    // someone else's
        {"/home/u/bin/lanyue", false, me, false},  // not a regular file
        {"/usr/bin/lanyue", true, me, false},
        {"/usr/local/bin/lanyue", true, me, false},
        {"/opt/lanyue/lanyue", true, me, false},
        {"/snap/lanyue/12/lanyue", true, me, false},
        {"/app/bin/lanyue", true, me, false},
        {"/nix/store/abc-lanyue/bin/lanyue", true, me, false},
        {"/var/lib/flatpak/app/lanyue", true, me, false},
        {"/home/u/../../usr/bin/lanyue", true, me, false},  // not resolved
        {"bin/lanyue", true, me, false},                    // relative
        {"", true, me, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MayReplaceProgram({c.path, c.regular, c.owner, me}), c.replaceable) << c.path;
}

TEST(MayReplaceProgram, FactsOfARealFile) {
    test::TempDir dir;
    const std::string file = dir.File("lanyue");
    std::ofstream(file) << "x";
    std::filesystem::create_symlink(file, dir.File("link"));

    // The facts are those of the link's target, path included, which gives MayReplaceProgram the
    // resolved path it requires.
    const ProgramFileFacts facts = ProgramFileFactsOf(dir.File("link"));
    EXPECT_EQ(facts.path, std::filesystem::canonical(file).string());
    EXPECT_TRUE(facts.regularFile);
    EXPECT_EQ(facts.ownerUid, ::getuid());
    EXPECT_EQ(facts.userUid, ::getuid());

    // A folder and a missing file both come back as not regular, without an exception, and so
    // count as not replaceable.
    EXPECT_FALSE(ProgramFileFactsOf(dir.Path().string()).regularFile);
    EXPECT_FALSE(ProgramFileFactsOf(dir.File("missing")).regularFile);
    // With true the first folder is chosen, with false the last one.
    EXPECT_EQ(SelfDeletionBatchFolder("/home/u/bin", true, "/home/u/.local/share/lanyue"), "/home/u/bin");
    EXPECT_EQ(SelfDeletionBatchFolder("/usr/bin", false, "/home/u/.local/share/lanyue"),
              "/home/u/.local/share/lanyue");
}

}  // namespace
}  // namespace lanyue
