/*
 * Exercises the cookie jar as Netscape text lines, as a store split between process memory and a
 * private file, and under writers that overlap. Each jar test first sets up its own data home and
 * forum endpoints, because these decide where the file lies and which cookies may enter it.
 * Results are read back through ReadCookieJar, which joins both parts, while the file's text and
 * mode bits are inspected directly. The last test runs a real request through WebAccess and
 * changes the jar while it is under way.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/net/cookie_jar.h"
#include "core/net/web_access.h"
#include "forum_test_env.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

constexpr long long kLasting = 4102444800;  // 2100

// A lasting cookie of the forum's host, the kind the jar file holds.
CookieRecord Cookie(const std::string& name, const std::string& value,
                    const std::string& domain = "127.0.0.1") {
    // The path stays at the record's default, which the removals below address as "/".
    CookieRecord c;
    c.domain = domain;
    c.name = name;
    c.value = value;
    c.expires = kLasting;
    return c;
}

// The forum has two hosts, the board given here and a fixed member host; cookies for either may be
// lasting ones in the file.
Endpoints ForumAt(const std::string& board) {
    Endpoints e;
    e.forumBoard = board;
    e.forumMember = "http://i.forum.example.org";
    return e;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns a pointer into the given vector, or null when the name is absent. With a temporary
// vector it is valid only within the same full expression. The first match wins, whatever its
// domain.
const CookieRecord* Find(const std::vector<CookieRecord>& cookies, const std::string& name) {
    auto it = std::find_if(cookies.begin(), cookies.end(), [&](const auto& c) { return c.name == name; });
    return it == cookies.end() ? nullptr : &*it;
}

// Gives the permission bits alone, and 0 for a missing file, so a check for 0600 also proves that
// the file exists.
unsigned Mode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(CookieLines, ParseAndWriteTheNetscapeForm) {
    // Four of these lines give cookies. The #HttpOnly_ prefix is a flag and not a comment, and one
    // carriage return before the line feed is part of the line end. The real comment, the line
    // without fields, the expiry that is no number, the two stray carriage returns and the blank
    // line are skipped without spooling the rest.
    const std::string text =
        "# Netscape HTTP Cookie File\n"
        "#HttpOnly_.example.com\tTRUE\t/\tFALSE\t0\tauth\tabc\r\n"
        "example.com\tFALSE\t/bbs\tTRUE\t4102444800\tlang\tzh\n"
        ".sub.example.com\tFALSE\t/\tFALSE\t0\tdot\t1\n"  // a leading dot means subdomains match
        "host\tFALSE\t/\tFALSE\t0\tempty\n"               // an empty value that lost its tab
        "broken line\n"
        "host\tFALSE\t/\tFALSE\tsoon\tbad\t1\n"
        "host\tFALSE\t/\tFALSE\t0\tcr\tv;\r\r\n"  // a carriage return would stay in the value
        "host\tFALSE\t/\r\tFALSE\t0\tcr\tv\n"
        "\n";
    auto cookies = ParseCookieLines(text);
    ASSERT_EQ(cookies.size(), 4u);
    EXPECT_TRUE(cookies[0].httpOnly);
    EXPECT_TRUE(cookies[0].includeSubdomains);
    EXPECT_EQ(cookies[0].value, "abc");
    EXPECT_EQ(cookies[1].path, "/bbs");
    EXPECT_TRUE(cookies[1].secure);
    EXPECT_EQ(cookies[1].expires, 4102444800LL);
    EXPECT_TRUE(cookies[2].includeSubdomains);
    EXPECT_EQ(cookies[3].value, "");

    // The flag prefix is written back, and the line comes without a line end.
    EXPECT_EQ(CookieLine(cookies[0]), "#HttpOnly_.example.com\tTRUE\t/\tFALSE\t0\tauth\tabc");
    EXPECT_EQ(CookieLine(cookies[1]), "example.com\tFALSE\t/bbs\tTRUE\t4102444800\tlang\tzh");
    // Writing and parsing again has to give an equal record, including the one whose leading dot
    // overrode its FALSE.
    for (const auto& c : cookies) EXPECT_EQ(ParseCookieLines(CookieLine(c)), std::vector{c});
}

TEST(CookieJar, StoreReplaceRemoveAndStayPrivate) {
    test::ScopedDataHome home;
    test::ScopedEndpoints forum(ForumAt("http://127.0.0.1"));
    // A jar file that does not exist yet reads as an empty jar, not as a failure.
    EXPECT_TRUE(ReadCookieJar().empty());

    ASSERT_TRUE(StoreCookie(Cookie("auth", "one")));
    ASSERT_TRUE(StoreCookie(Cookie("lang", "zh")));
    ASSERT_TRUE(StoreCookie(Cookie("auth", "two")));  // same domain, path and name: replaced
    CookieRecord other = Cookie("auth", "elsewhere", ".example.com");
    ASSERT_TRUE(StoreCookie(other));
    auto cookies = ReadCookieJar();
    // Replacing goes by domain, path and name together, so "auth" of .example.com stands beside
    // the forum's own "auth".
    ASSERT_EQ(cookies.size(), 3u);
    EXPECT_EQ(cookies[0].value, "two");
    EXPECT_EQ(cookies[2].domain, ".example.com");
    // Only the owner may read or write the file.
    EXPECT_EQ(Mode(home.JarPath()), 0600u);

    CookieRecord expired = Cookie("lang", "zh");
    expired.expires = std::time(nullptr) - 10;
    ASSERT_TRUE(StoreCookie(expired));  // an expired record removes its cookie
    EXPECT_EQ(Find(ReadCookieJar(), "lang"), nullptr);

    ASSERT_TRUE(RemoveCookie("127.0.0.1", "/", "auth"));
    cookies = ReadCookieJar();
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].domain, ".example.com");

    // A tab or line break would split the stored line into other fields or records, and a cookie
    // without a name or domain cannot be addressed. Each is refused, and the jar keeps its one
    // cookie.
    for (auto bad :
         {Cookie("a", "tab\there"), Cookie("a", "line\nbreak"), Cookie("", "x"), Cookie("a", "x", "")})
        EXPECT_FALSE(StoreCookie(bad)) << bad.name << "=" << bad.value;
    EXPECT_EQ(ReadCookieJar().size(), 1u);
    EXPECT_EQ(Mode(home.JarPath()), 0600u);
}

// Session cookies and other sites' cookies live in the process only: every reader of the jar
// sees them, the file never holds them, and one an older version wrote there is not read.
TEST(CookieJar, OnlyLastingForumCookiesAreWrittenToTheFile) {
    test::ScopedDataHome home;
    test::ScopedEndpoints forum(ForumAt("http://bbs.forum.example.org"));
    // The directory is made by hand because the file is planted before the jar has stored
    // anything.
    std::filesystem::create_directories(home.Dir().Path() / "lanyue");
    std::ofstream(home.JarPath()) << "bbs.forum.example.org\tFALSE\t/\tFALSE\t0\told_session\t1\n"
                                  << "video.example.net\tFALSE\t/\tFALSE\t4102444800\told_video\t1\n";
    EXPECT_TRUE(ReadCookieJar().empty());

    struct Case {
        CookieRecord cookie;
        bool inFile;
    };
    CookieRecord session = Cookie("auth", "s", "bbs.forum.example.org");
    // An expiry of 0 marks a session cookie, whereas a time in the past would remove it.
    session.expires = 0;
    // A domain belongs in the file when a cookie for it would reach one of the forum's hosts. A
    // host that merely begins with the forum's name, a host below the board and a bare suffix such
    // as .org do not qualify.
    const Case cases[] = {
        {Cookie("remember", "1", "bbs.forum.example.org"), true},
        {Cookie("parent", "1", ".forum.example.org"), true},  // sent to the forum's host too
        {Cookie("member", "1", "i.forum.example.org"), true},
        {session, false},
        {Cookie("video", "1", "video.example.net"), false},
        {Cookie("lookalike", "1", "bbs.forum.example.org.evil.net"), false},
        {Cookie("child", "1", "m.bbs.forum.example.org"), false},
        {Cookie("suffix", "1", ".org"), false},
    };
    // Storing succeeds for process-only cookies too, so the result does not tell whether the file
    // was written.
    for (const Case& c : cases) ASSERT_TRUE(StoreCookie(c.cookie)) << c.cookie.name;

    const auto held = ReadCookieJar();
    const std::string file = ReadText(home.JarPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cookie.name);
        EXPECT_NE(Find(held, c.cookie.name), nullptr);
        // The tabs around the name match the whole field, so a name inside another value or domain
        // does not count.
        EXPECT_EQ(file.find("\t" + c.cookie.name + "\t") != std::string::npos, c.inFile) << file;
    }
    // The planted lines are not just skipped on reading; the next write drops them from the file.
    EXPECT_EQ(file.find("old_"), std::string::npos) << file;

    // A lasting cookie that becomes a session cookie leaves the file.
    CookieRecord forgotten = Cookie("remember", "2", "bbs.forum.example.org");
    forgotten.expires = 0;
    ASSERT_TRUE(StoreCookie(forgotten));
    // The old value must leave the file as well, or a later process would bring it back.
    EXPECT_EQ(ReadText(home.JarPath()).find("\tremember\t"), std::string::npos);
    ASSERT_NE(Find(ReadCookieJar(), "remember"), nullptr);
    EXPECT_EQ(Find(ReadCookieJar(), "remember")->value, "2");
    // Removal has to reach cookies held only in the process, as this one now is.
    ASSERT_TRUE(RemoveCookie("bbs.forum.example.org", "/", "remember"));
    EXPECT_EQ(Find(ReadCookieJar(), "remember"), nullptr);
}

TEST(CookieJar, AnExistingJarReadableByOthersIsMadePrivate) {
    test::ScopedDataHome home;
    test::ScopedEndpoints forum(ForumAt("http://h.example.org"));
    std::filesystem::create_directories(home.Dir().Path() / "lanyue");
    std::ofstream(home.JarPath()) << "h.example.org\tFALSE\t/\tFALSE\t4102444800\tsid\t1\n";
    // Set explicitly because the mode of a new file depends on the umask.
    ASSERT_EQ(chmod(home.JarPath().c_str(), 0644), 0);
    // Reading alone has to tighten the mode; nothing is stored in this test.
    ASSERT_EQ(ReadCookieJar().size(), 1u);
    EXPECT_EQ(Mode(home.JarPath()), 0600u);
}

TEST(CookieJar, WritesFromThreadsAndProcessesAreNotLost) {
    test::ScopedDataHome home;
    test::ScopedEndpoints forum(ForumAt("http://127.0.0.1"));
    constexpr int kThreads = 4, kProcesses = 3, kEach = 20;

    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        // The children are forked before any thread starts, since a fork copies only the calling
        // thread and could leave a lock held by another one locked for good.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // In the loop StoreCookie stands before `&& ok`, so one failure is remembered without
            // skipping the remaining stores.
            bool ok = true;
            for (int i = 0; i < kEach; ++i)
                ok = StoreCookie(Cookie("p" + std::to_string(p) + "_" + std::to_string(i), "v")) && ok;
            // Ends the child here, without exit handlers or flushing copied output buffers;
            // falling through would run the rest of the test a second time.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                EXPECT_TRUE(StoreCookie(Cookie("t" + std::to_string(t) + "_" + std::to_string(i), "v")));
        });
    for (auto& th : threads) th.join();
    // All writers have to be finished before the jar is counted.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Each writer uses names of its own, so (4 + 3) * 20 = 140 cookies are expected and a single
    // lost write lowers the count. The children's cookies can arrive only through the file, which
    // is why they are lasting cookies of the forum's host.
    EXPECT_EQ(ReadCookieJar().size(), static_cast<size_t>((kThreads + kProcesses) * kEach));
    EXPECT_EQ(Mode(home.JarPath()), 0600u);
}

// A request reads the jar when it starts and brings back only what its answer changed:
// a cookie stored by someone else while it ran survives.
TEST(CookieJar, RequestsBringBackOnlyTheirOwnChanges) {
    test::ScopedDataHome home;
    test::ScopedEndpoints forum(ForumAt("http://127.0.0.1"));
    test::TestServer server;
    std::string sentCookies;
    server.http.Get("/slow", [&](const httplib::Request& req, httplib::Response& res) {
        sentCookies = req.get_header_value("Cookie");
        // This store falls between the request's reading of the jar and its bringing back of the
        // answer's cookies, where writing back an old copy of the jar would lose it.
        EXPECT_TRUE(StoreCookie(Cookie("meanwhile", "1")));  // the browser signs in meanwhile
        res.set_header("Set-Cookie", "fresh=2; Path=/");
        // An expiry in the past asks for removal, so "old" has to vanish even though the request
        // itself sent it.
        res.set_header("Set-Cookie", "old=; expires=Thu, 01-Jan-1970 00:00:01 GMT; Path=/");
        res.set_content("ok", "text/plain");
    });
    server.Start();
    ASSERT_TRUE(StoreCookie(Cookie("old", "0")));
    ASSERT_TRUE(StoreCookie(Cookie("kept", "k")));

    ASSERT_EQ(WebAccess(server.Url("/slow")), "ok");
    EXPECT_NE(sentCookies.find("old=0"), std::string::npos) << sentCookies;
    EXPECT_NE(sentCookies.find("kept=k"), std::string::npos) << sentCookies;
    // One cookie for each way through: removed by the answer, untouched, stored by someone else
    // meanwhile, and added by the answer. "fresh" has no expiry, so it is held in the process
    // only.
    auto cookies = ReadCookieJar();
    EXPECT_EQ(Find(cookies, "old"), nullptr);
    ASSERT_NE(Find(cookies, "kept"), nullptr);
    ASSERT_NE(Find(cookies, "meanwhile"), nullptr);
    ASSERT_NE(Find(cookies, "fresh"), nullptr);
    EXPECT_EQ(Find(cookies, "fresh")->value, "2");
    EXPECT_EQ(Mode(home.JarPath()), 0600u);
}

}  // namespace
}  // namespace lanyue
