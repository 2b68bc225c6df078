/*
 * Drives WebAccess and the page readers built beside it against loopback servers, checking both
 * ends: what the server received and what the caller gets back through the option pointers. The
 * fixture moves XDG_DATA_HOME into a temporary folder before any request, so the cookie jar starts
 * empty for each test. Its handlers record the request in `seen_`, and the tests read that after
 * WebAccess has returned. Where the exact bytes on the wire matter, a plain socket listener
 * replaces the HTTP server.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "core/net/read_url.h"
#include "core/net/web_access.h"
#include "core/text/gbk.h"
#include "forum_test_env.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

// What the server saw of the latest request.
struct Seen {
    std::mutex mutex;
    std::string method, target, body;
    httplib::Headers headers;
    int count = 0;

    // Overwrites the earlier request, so a test that needs two requests checks the first before
    // sending the second.
    void Record(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        method = req.method;
        target = req.target;
        body = req.body;
        headers = req.headers;
        ++count;
    }
    // The header map ignores case in names, so `referer` and `Referer` count as two entries of one
    // name.
    size_t Count(const std::string& name) { return headers.count(name); }
    std::string Header(const std::string& name) {
        auto it = headers.find(name);
        return it == headers.end() ? "<none>" : it->second;
    }
};

class WebAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (old) oldXdg_ = old;
        // Separates a variable that was unset from one set to an empty text; TearDown restores the
        // two differently.
        hadXdg_ = old != nullptr;
        setenv("XDG_DATA_HOME", data_.Path().c_str(), 1);

        auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            seen_.Record(req);
            res.set_content("ok", "text/plain");
        };
        server_.http.Get("/echo", echo);
        server_.http.Post("/echo", echo);
        server_.http.Get(R"(/any/.*)", echo);
        server_.http.Get("/", echo);
        server_.http.Get("/set", [this](const httplib::Request& req, httplib::Response& res) {
            seen_.Record(req);
            res.set_header("Set-Cookie", "b=3; Path=/");
            // A server's way of removing a cookie: a placeholder value and an expiry in the past.
            // The tests below see how the cookie text and the jar each treat it.
            res.set_header("Set-Cookie", "sid=deleted; expires=Thu, 01-Jan-1970 00:00:01 GMT; Path=/");
            res.set_content("set", "text/plain");
        });
        server_.Start();
    }
    void TearDown() override {
        // Stopped by hand because `seen_` is declared after `server_` and so is destroyed before
        // it, while the handlers still refer to it.
        server_.Stop();
        if (hadXdg_)
            setenv("XDG_DATA_HOME", oldXdg_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    std::string JarPath() const { return data_.File("lanyue/cookies.txt"); }

    test::TempDir data_;
    test::TestServer server_;
    Seen seen_;
    std::string oldXdg_;
    bool hadXdg_ = false;
};

TEST_F(WebAccessTest, GetCarriesTheDefaultHeadersAndShowsThemToTheCaller) {
    const std::string url = server_.Url("/echo");
    std::string headers;
    EXPECT_EQ(WebAccess(url, {.headers = &headers}), "ok");
    // The string is compared whole: it fixes the order of the added lines and that no line break
    // follows the last one.
    EXPECT_EQ(headers, "Referer: " + url +
                           "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nContent-Type: "
                           "application/x-www-form-urlencoded");
    EXPECT_EQ(seen_.method, "GET");
    EXPECT_EQ(seen_.Header("Referer"), url);
    EXPECT_EQ(seen_.Header("Accept"), "*/*");
    EXPECT_EQ(seen_.Header("Accept-Language"), "zh-cn");
    EXPECT_EQ(seen_.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen_.Header("User-Agent"), std::string(kDefaultUserAgent));
    EXPECT_EQ(seen_.Header("Cache-Control"), "no-cache");
    EXPECT_EQ(seen_.Count("Cookie"), 0u);
    EXPECT_EQ(seen_.Count("Expect"), 0u);
}

// A default line is left out only if the caller's text holds its name in the same case. `Accept`
// matches and stays single, while `referer` and `accept-language` do not, so both spellings go out
// and the server counts two of each.
TEST_F(WebAccessTest, HeaderTestsAreExactCase) {
    const std::string url = server_.Url("/echo");
    std::string headers = "referer: http://before/\r\nAccept: text/html\r\naccept-language: en";
    ASSERT_EQ(WebAccess(url, {.headers = &headers}), "ok");
    EXPECT_EQ(headers,
              "referer: http://before/\r\nAccept: text/html\r\naccept-language: en\r\nReferer: " + url +
                  "\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded");
    EXPECT_EQ(seen_.Count("Referer"), 2u);
    EXPECT_EQ(seen_.Count("Accept"), 1u);
    EXPECT_EQ(seen_.Header("Accept"), "text/html");
    EXPECT_EQ(seen_.Count("Accept-Language"), 2u);
}

// Unlike the defaults above, the agent is found in any case, and on the first line as well as on a
// last line without a line break. It replaces the default instead of joining it, hence the count
// of one.
TEST_F(WebAccessTest, CallerUserAgent) {
    struct Case {
        std::string headers, agent;
    };
    const Case cases[] = {
        {"User-Agent:  Foo/1.0 \r\nX-A: 1", "Foo/1.0"},
        {"X-A: 1\r\nuser-agent: Bar/2 (last line)", "Bar/2 (last line)"},
        {"X-B: 2\r\nX-A: 1", std::string(kDefaultUserAgent)},
    };
    for (const auto& c : cases) {
        // A fresh copy, because WebAccess writes the completed header text back into the string.
        std::string headers = c.headers;
        ASSERT_EQ(WebAccess(server_.Url("/echo"), {.headers = &headers}), "ok") << c.headers;
        EXPECT_EQ(seen_.Count("User-Agent"), 1u) << c.headers;
        EXPECT_EQ(seen_.Header("User-Agent"), c.agent) << c.headers;
        EXPECT_EQ(seen_.Header("X-A"), "1") << c.headers;
    }
}

TEST_F(WebAccessTest, PostBodies) {
    const std::string url = server_.Url("/echo");
    // The GBK bytes go into the form unescaped, so the body check also shows that bytes above 127
    // pass unchanged.
    const std::string form = "user=" + Gbk("墨川") + "&a=1";

    std::string postBytes;
    ASSERT_EQ(WebAccess(url, {.method = 1, .postText = form, .postBytes = &postBytes}), "ok");
    EXPECT_EQ(seen_.method, "POST");
    EXPECT_EQ(seen_.body, form);
    EXPECT_EQ(postBytes, form);  // filled from the text
    EXPECT_EQ(seen_.Header("Content-Type"), "application/x-www-form-urlencoded");

    // Bytes that are not empty take precedence over the text; empty ones, as above, are filled
    // from it.
    std::string bytes = "bytes=win";
    ASSERT_EQ(WebAccess(url, {.method = 1, .postText = form, .postBytes = &bytes}), "ok");
    EXPECT_EQ(seen_.body, "bytes=win");

    // Only method 1 of the two tried here posts: 2 goes out as GET and the text is dropped.
    ASSERT_EQ(WebAccess(url, {.method = 2, .postText = form}), "ok");
    EXPECT_EQ(seen_.method, "GET");
    EXPECT_EQ(seen_.body, "");
}

TEST_F(WebAccessTest, AddressesWithoutSchemeOrPath) {
    // Without a scheme the address is read as http, and `%20` and the capitals reach the server as
    // written, neither decoded nor escaped again.
    ASSERT_EQ(WebAccess("127.0.0.1:" + std::to_string(server_.Port()) + "/any/Mixed%20Case?q=1"), "ok");
    EXPECT_EQ(seen_.target, "/any/Mixed%20Case?q=1");
    // A bare host gets the path "/", without which the request line would have no target.
    ASSERT_EQ(WebAccess(server_.Base()), "ok");
    EXPECT_EQ(seen_.target, "/");
}

TEST_F(WebAccessTest, GivenCookiesAreSentMergedAndKeepTheJarOut) {
    std::string cookies = "a=1; sid=abc", fresh, raw;
    ASSERT_EQ(WebAccess(server_.Url("/set"), {.cookies = &cookies, .newCookies = &fresh, .rawHeaders = &raw}),
              "set");
    EXPECT_EQ(seen_.Header("Cookie"), "a=1; sid=abc");
    // The new cookies are listed in the order they arrived, joined by ";" without a blank, and the
    // deleted one is still among them.
    EXPECT_EQ(fresh, "b=3;sid=deleted");
    // The merged text puts new cookies before the old ones that remain: b=3 comes in front, a=1
    // stays, and sid drops out because the answer deleted it.
    EXPECT_EQ(cookies, "b=3; a=1");
    EXPECT_NE(raw.find("Set-Cookie: b=3"), std::string::npos);

    // The jar never saw them: a jar request sends none of these.
    ASSERT_EQ(WebAccess(server_.Url("/echo")), "ok");
    EXPECT_EQ(seen_.Count("Cookie"), 0u);
}

TEST_F(WebAccessTest, LongHeaderBlockIsReadWhole) {
    server_.http.Get("/long", [](const httplib::Request&, httplib::Response& res) {
        // The padding alone takes the header block past 6000 bytes, so a reader with a smaller
        // fixed buffer would cut it off.
        res.set_header("X-Padding", std::string(6000, 'p'));
        res.set_header("Set-Cookie", "late=1; Path=/");
        res.set_content("long", "text/plain");
    });
    std::string cookies, fresh, raw;
    EXPECT_EQ(
        WebAccess(server_.Url("/long"), {.cookies = &cookies, .newCookies = &fresh, .rawHeaders = &raw}),
        "long");
    EXPECT_GT(raw.size(), 6000u);
    EXPECT_EQ(fresh, "late=1");
    // Merging into an empty text leaves just the new cookie, with no stray separator.
    EXPECT_EQ(cookies, "late=1");
}

TEST_F(WebAccessTest, WithoutCookieTextTheJarKeepsCookies) {
    ASSERT_EQ(WebAccess(server_.Url("/set")), "set");
    ASSERT_EQ(WebAccess(server_.Url("/echo")), "ok");
    // The jar took both Set-Cookie lines of the first answer: b=3 is kept, and sid with its 1970
    // expiry is not sent.
    EXPECT_EQ(seen_.Header("Cookie"), "b=3");

    // A given (even empty) cookie text switches the jar off.
    std::string none;
    ASSERT_EQ(WebAccess(server_.Url("/echo"), {.cookies = &none}), "ok");
    EXPECT_EQ(seen_.Count("Cookie"), 0u);
}

// Only a lasting cookie of the forum's own hosts reaches the jar file: a session cookie of
// the forum and a lasting cookie of another site are sent while the program runs, and gone
// with it.
TEST_F(WebAccessTest, TheJarFileHoldsOnlyLastingForumCookies) {
    Endpoints endpoints;
    endpoints.forumBoard = server_.Base();
    test::ScopedEndpoints forum(endpoints);
    server_.http.Get("/login", [](const httplib::Request&, httplib::Response& res) {
        // No Max-Age or Expires makes this a session cookie; the next one lasts 86400 seconds, a
        // day.
        res.set_header("Set-Cookie", "auth=session; Path=/");
        res.set_header("Set-Cookie", "remember=me; Max-Age=86400; Path=/");
        res.set_content("in", "text/plain");
    });
    server_.http.Get("/elsewhere", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "video=v; Max-Age=86400; Path=/");
        res.set_content("video", "text/plain");
    });
    // The same server under another host name. Cookies belong to the host name, so the jar must
    // treat it as a different site.
    const std::string otherSite = "http://localhost:" + std::to_string(server_.Port());
    ASSERT_EQ(WebAccess(server_.Url("/login")), "in");
    ASSERT_EQ(WebAccess(otherSite + "/elsewhere"), "video");

    ASSERT_EQ(WebAccess(server_.Url("/echo")), "ok");
    const std::string sent = seen_.Header("Cookie");
    EXPECT_NE(sent.find("auth=session"), std::string::npos) << sent;
    EXPECT_NE(sent.find("remember=me"), std::string::npos) << sent;
    ASSERT_EQ(WebAccess(otherSite + "/echo"), "ok");
    // An exact match, so neither forum cookie leaks to the other host.
    EXPECT_EQ(seen_.Header("Cookie"), "video=v");

    struct stat st {};
    ASSERT_EQ(stat(JarPath().c_str(), &st), 0);
    // Readable and writable by the owner alone, since the file holds logins.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(JarPath());
    std::stringstream jar;
    jar << in.rdbuf();
    // Name and value are neighbouring fields separated by tabs, so the match cannot come from some
    // other part of the line.
    EXPECT_NE(jar.str().find("\tremember\tme"), std::string::npos) << jar.str();
    EXPECT_EQ(jar.str().find("auth"), std::string::npos) << jar.str();
    EXPECT_EQ(jar.str().find("video"), std::string::npos) << jar.str();
}

TEST_F(WebAccessTest, RedirectsFollowedOrReported) {
    server_.http.Get("/hop", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/echo", 302);
        res.set_content("moving", "text/plain");
    });
    std::string location, raw;
    // With noRedirect a 302 is the final answer: its own body comes back, and the Location value
    // is handed over as the server wrote it, still relative.
    EXPECT_EQ(WebAccess(server_.Url("/hop"), {.location = &location, .noRedirect = true, .rawHeaders = &raw}),
              "moving");
    EXPECT_EQ(location, "/echo");
    EXPECT_TRUE(raw.starts_with("HTTP/1.1 302 ")) << raw;

    // The same strings are passed again, so this also shows that the values of the call before are
    // replaced.
    EXPECT_EQ(WebAccess(server_.Url("/hop"), {.location = &location, .rawHeaders = &raw}), "ok");
    EXPECT_TRUE(raw.starts_with("HTTP/1.1 200 ")) << raw;
    EXPECT_EQ(raw.find("302"), std::string::npos) << "only the final answer's block";
    EXPECT_EQ(location, raw);  // no Location line: the header block stands in
}

// A 301 is followed even with noRedirect, unlike the 302 above. The Location names only the other
// server's host and port, yet that server is asked for /deep/page: the path of the first address
// is carried over.
TEST_F(WebAccessTest, MovedPermanentlyCallsAgainWithThePathKept) {
    test::TestServer target;
    std::atomic<int> targetHits = 0;
    std::string targetPath;
    target.http.Get("/deep/page", [&](const httplib::Request& req, httplib::Response& res) {
        ++targetHits;
        targetPath = req.target;
        res.set_content("arrived", "text/plain");
    });
    target.Start();
    server_.http.Get("/deep/page", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(target.Base(), 301);
    });
    // Starts with a wrong value to show that it is overwritten even though the last answer names
    // no Location.
    std::string location = "stale";
    EXPECT_EQ(WebAccess(server_.Url("/deep/page"), {.location = &location, .noRedirect = true}), "arrived");
    EXPECT_EQ(targetHits, 1);
    EXPECT_EQ(targetPath, "/deep/page");
    EXPECT_TRUE(location.starts_with("HTTP/1.1 200 ")) << location;  // the last answer had no Location
}

TEST_F(WebAccessTest, MovedPermanentlyLoopEndsAfterTenCalls) {
    std::atomic<int> hits = 0;
    // Only the host is given, and since the path is kept, every new call lands on /loop again.
    const std::string base = server_.Base();
    server_.http.Get("/loop", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_redirect(base, 301);
        res.set_content("again", "text/plain");
    });
    // Giving up returns an empty text, not the "again" of the last answer.
    EXPECT_EQ(WebAccess(server_.Url("/loop"), {.noRedirect = true}), "");
    EXPECT_EQ(hits, 11);  // the call itself and ten more
}

// A page is converted to GBK if its headers declare utf-8 in any case, or if its body holds the
// lower-case word early enough. Otherwise the bytes come back untouched. Counting from 1, 498
// blanks put the word at byte 499, which is still found; 499 blanks put it at byte 500, which is
// too late.
TEST_F(WebAccessTest, Utf8Rule) {
    const std::string chinese = "澜岳";
    struct Case {
        const char* name;
        std::string body, contentType;
        bool converted;
    };
    const Case cases[] = {
        {"declared in the body", "<meta charset=utf-8>" + chinese, "text/html", true},
        {"upper case in the body only", "<meta charset=UTF-8>" + chinese, "text/html", false},
        {"declared in the headers, any case", chinese, "text/html; charset=UTF-8", true},
        {"at byte 499", std::string(498, ' ') + "utf-8" + chinese, "text/html", true},
        {"at byte 500", std::string(499, ' ') + "utf-8" + chinese, "text/html", false},
    };
    // Lets one handler serve every case; it has to point at the case before the request goes out.
    const Case* current = nullptr;
    server_.http.Get("/page", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(current->body, current->contentType.c_str());
    });
    for (const auto& c : cases) {
        current = &c;
        std::string expected = c.converted ? Gbk(c.body) : c.body;
        EXPECT_EQ(WebAccess(server_.Url("/page")), expected) << c.name;
    }
}

TEST_F(WebAccessTest, LargeAndBinaryBodiesArriveWhole) {
    std::string big(10 * 1024 * 1024, '\0');
    // The pattern repeats every 23 bytes, which divides no power of two, so a lost or doubled
    // buffer of such a size would shift it and show.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
    // A fixed seed gives the same noise on every run, so the conditions checked on it below hold
    // each time.
    std::mt19937 random(20131212);
    std::string noise(200000, '\0');
    for (auto& c : noise) c = static_cast<char>(random());
    // A zero byte at a known place: WebAccess must carry it through, while FetchPageText ends its
    // text there, after ten bytes.
    noise[10] = '\0';
    // With that word in it the noise might be converted as a page, and the comparison would fail
    // for the wrong reason.
    ASSERT_EQ(noise.find("utf-8"), std::string::npos);
    server_.http.Get("/big", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "application/octet-stream");
    });
    server_.http.Get("/noise", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(noise, "application/octet-stream");
    });
    // Compared inside EXPECT_TRUE so that a failure does not print ten megabytes.
    EXPECT_TRUE(WebAccess(server_.Url("/big")) == big);
    EXPECT_TRUE(WebAccess(server_.Url("/noise")) == noise);
    EXPECT_EQ(FetchPageText(server_.Url("/noise")), noise.substr(0, 10));
}

// A page has a bound no real page reaches; an answer past it is no page, whether it announces
// its length or not.
TEST_F(WebAccessTest, AnAnswerOverThePageBoundReadsAsNoPage) {
    // Exactly the limit is still a page; one byte more is not.
    const std::string atBound(kPageReadLimit, 'p');
    const std::string over(kPageReadLimit + 1, 'p');
    server_.http.Get("/at-bound", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(atBound, "text/html");
    });
    server_.http.Get("/over", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(over, "text/html");
    });
    server_.http.Get("/over-unannounced", [&](const httplib::Request&, httplib::Response& res) {
        // Chunked, so no Content-Length warns the reader and the bound has to be noticed while the
        // body arrives. `offset` is what has been sent so far; each call adds up to 1 MiB, less
        // for the last piece.
        res.set_chunked_content_provider("text/html", [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= over.size()) {
                sink.done();
                return true;
            }
            return sink.write(over.data() + offset, std::min<size_t>(1 << 20, over.size() - offset));
        });
    });
    EXPECT_TRUE(WebAccess(server_.Url("/at-bound")) == atBound);
    for (const char* path : {"/over", "/over-unannounced"}) {
        SCOPED_TRACE(path);
        // Filled beforehand to show that a refused answer clears the header text too, not just the
        // body.
        std::string raw = "x";
        EXPECT_EQ(WebAccess(server_.Url(path), {.rawHeaders = &raw}).size(), 0u);
        EXPECT_EQ(raw, "");
    }
    // The plain read has the same bound.
    EXPECT_EQ(FetchUtf8Text(server_.Url("/over-unannounced")).size(), 0u);
}

TEST_F(WebAccessTest, BrokenTransferKeepsWhatArrived) {
    const std::string half(50000, 'h');
    server_.http.Get("/broken", [&](const httplib::Request&, httplib::Response& res) {
        // Announces 100000 bytes. The first call, at offset 0, sends 50000; the next one returns
        // false, which ends the connection. Unlike an answer over the bound, the half that arrived
        // is returned.
        res.set_content_provider(100000, "text/plain", [&](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0) return false;  // the connection drops halfway
            sink.write(half.data(), half.size());
            return true;
        });
    });
    std::string raw;
    EXPECT_EQ(WebAccess(server_.Url("/broken"), {.rawHeaders = &raw}), half);
    EXPECT_NE(raw.find("Content-Length: 100000"), std::string::npos);
}

TEST_F(WebAccessTest, NothingListeningGivesEmpty) {
    // The port stays known but nobody answers on it. TearDown stops the server a second time, so
    // Stop has to bear being repeated.
    server_.Stop();
    std::string raw = "x", location = "x";
    EXPECT_EQ(WebAccess(server_.Url("/echo"), {.location = &location, .rawHeaders = &raw}), "");
    EXPECT_EQ(raw, "");
    EXPECT_EQ(location, "");
    // An empty address ends the same way, with an empty text and no exception.
    EXPECT_EQ(WebAccess(""), "");
}

TEST_F(WebAccessTest, ProxyCarriesHttpRequests) {
    test::TestServer proxy;
    Seen atProxy;
    proxy.http.Get(R"(.*)", [&](const httplib::Request& req, httplib::Response& res) {
        atProxy.Record(req);
        res.set_content("via proxy", "text/plain");
    });
    proxy.Start();
    // The .invalid domain is reserved and does not resolve, so the answer can only have come
    // through the proxy. A proxy is sent the full address in the request line, not just the path.
    EXPECT_EQ(
        WebAccess("http://rom.example.invalid/list", {.proxy = "127.0.0.1:" + std::to_string(proxy.Port())}),
        "via proxy");
    EXPECT_EQ(atProxy.target, "http://rom.example.invalid/list");
}

// One connection on a plain socket: keeps the bytes of the request head (or whatever
// the client sends first) and answers with a fixed reply.
class RawListener {
public:
    // Port 0, left by the zeroed address, lets the system choose a free one, and getsockname reads
    // it back. The socket already listens when the thread starts, so a client may connect before
    // accept is reached.
    explicit RawListener(std::string reply = {}) : reply_(std::move(reply)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd_, 1);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawListener() {
        // On Linux this wakes an accept still waiting for a client; close alone would not, and the
        // join below would hang.
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        if (thread_.joinable()) thread_.join();
    }
    int Port() const { return port_; }
    // Joins first, so the bytes are read after Serve has finished with them. It blocks until a
    // client has come, so call it after the request.
    std::string Received() {
        if (thread_.joinable()) thread_.join();
        return received_;
    }

private:
    void Serve() {
        int client = accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        char buf[4096];
        ssize_t n;
        // Ends at the blank line that closes a request head, or when the client hangs up or fails.
        while (received_.find("\r\n\r\n") == std::string::npos &&
               (n = recv(client, buf, sizeof buf, 0)) > 0) {
            received_.append(buf, static_cast<size_t>(n));
            if (static_cast<unsigned char>(received_[0]) == 0x16) break;  // TLS: nothing to answer
        }
        // MSG_NOSIGNAL turns a client that has already gone into an error code; otherwise SIGPIPE
        // would end the whole test program.
        if (!reply_.empty()) (void)send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        close(client);
    }

    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    std::string received_;
    std::thread thread_;
};

TEST_F(WebAccessTest, RequestHeadAsSent) {
    RawListener listener("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    // The blank in the path must be escaped on the request line, or it would split it, while the
    // Referer below repeats the address as the caller wrote it.
    std::string url = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/a b/c?d=1";
    std::string headers = "X-Empty:\r\nX-A: 1\r\n";
    EXPECT_EQ(WebAccess(url, {.headers = &headers}), "ok");
    std::string head = listener.Received();
    EXPECT_TRUE(head.starts_with("GET /a%20b/c?d=1 HTTP/1.1\r\n")) << head;
    EXPECT_NE(head.find("\r\nX-Empty:\r\n"), std::string::npos) << head;  // sent, though empty
    EXPECT_NE(head.find("\r\nX-A: 1\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nReferer: " + url + "\r\n"), std::string::npos) << head;
}

TEST_F(WebAccessTest, HttpsSpeaksTlsOnTheStatedPort) {
    // Has no reply: it closes after the first bytes, the handshake fails, and WebAccess returns an
    // empty text.
    RawListener listener;
    EXPECT_EQ(WebAccess("https://127.0.0.1:" + std::to_string(listener.Port()) + "/x"), "");
    std::string hello = listener.Received();
    ASSERT_FALSE(hello.empty());
    EXPECT_EQ(static_cast<unsigned char>(hello[0]), 0x16);  // a TLS handshake record
}

}  // namespace
}  // namespace lanyue
