/*
 * Runs the forum code against a local HTTP server and checks both what it sends and what it makes
 * of the answers. The fixture points the active endpoints at that server, so a fetch passes
 * through the real address, network and cookie code before it reaches a handler. Page handlers
 * tell a guest from a member by the session cookie and record the request. A test that needs a
 * member must therefore call SignInToTheForum before it fetches. The plain tests at the end need
 * no server and check how addresses and the endpoints file are put together and read back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <optional>

#include "core/config/endpoints_text.h"
#include "core/forum/forum_addresses.h"
#include "core/forum/forum_credits.h"
#include "core/forum/reminder.h"
#include "core/forum/sign_in.h"
#include "core/net/cookie_jar.h"
#include "core/net/read_url.h"
#include "core/net/web_access.h"
#include "core/text/gbk.h"
#include "forum_test_env.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

// The bare pair, without attributes. The login handler appends "; path=/; httponly" to it, and the
// sign-in test expects exactly this text back, so the jar has to strip the attributes.
const std::string kSession = "bbs_auth=s3ss10n";
const std::string kHash = "9c1e4f2a";
const std::string kSignInTarget = "/plugin.php?id=mi_sign:sign&operation=qiandao&infloat=0&inajax=0";

// A substring search, so other cookies beside the session do not matter. A request without a
// Cookie header yields an empty string here and counts as a guest.
bool SignedIn(const httplib::Request& req) {
    return req.get_header_value("Cookie").find(kSession) != std::string::npos;
}

// A copy of the parts the tests look at, because the request object belongs to the server and is
// not kept after its handler returns.
struct SeenRequest {
    std::string method, target, body;
    httplib::Headers headers;
};

// A forum on one local server: board and member pages, the login that sets the session
// cookie, and the sign-in plug-in answering with the reply chosen by the test.
class ForumRequests : public ::testing::Test {
protected:
    void SetUp() override {
        // Handlers run on the server's threads while the test reads seen_, hence the lock. The
        // handlers capture this lambda by value, since the local variable is gone once SetUp
        // returns.
        auto record = [this](const httplib::Request& req) {
            std::lock_guard lock(mutex_);
            seen_.push_back({req.method, req.target, req.body, req.headers});
        };
        server_.http.Get("/home.php", [this, record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            if (!SignedIn(req)) return res.set_content("<p>请先登录</p>", "text/html; charset=utf-8");
            // The message page has its own picture and count, so a value read from the wrong page
            // shows up as a mismatch (pm.png against m.png).
            if (req.get_param_value("do") == "pm")
                return res.set_content("<img src=\"http://avatar.a.net/pm.png\" /><a>提醒(4)</a>",
                                       "text/html; charset=utf-8");
            // UTF-8 on the wire: the reader sees it converted.
            res.set_content("<img src=\"http://avatar.a.net/m.png\" onerror=\"x='n.gif'\" />" +
                                std::string(16, ' ') +
                                "墨川 </a><em>经验: </em>10 <em>活动币: </em>2 用户组: 会员</a>",
                            "text/html; charset=utf-8");
        });
        server_.http.Get("/plugin.php", [this, record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            // A guest gets a form without the hash field. That is how the test without a session
            // arrives at a body starting with an empty "formhash=".
            std::string form =
                SignedIn(req) ? "<input type=\"hidden\" name=\"formhash\" value=\"" + kHash + "\" />" : "";
            // Sent as GBK, unlike the member page above, so both charsets pass through the reader.
            res.set_content(Gbk("<form>" + form + "</form>"), "text/html; charset=gbk");
        });
        // reply_ is read without the mutex. Tests may change it only between sign-in calls, when
        // no POST is being answered.
        server_.http.Post("/plugin.php", [this, record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(
                Gbk(SignedIn(req) ? reply_
                                  : "<div id=\"messagetext\" class=\"alert_info\">\n<p>请先登录</p>"),
                "text/html; charset=gbk");
        });
        server_.http.Post("/member.php", [this, record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_header("Set-Cookie", kSession + "; path=/; httponly");
            res.set_content("welcome", "text/html");
        });
        // The avatar handlers do not record, so counts and positions in seen_ refer to forum pages
        // alone.
        server_.http.Get("/avatar.a.net/m.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("PNG-BYTES", "image/png");
        });
        server_.http.Get("/avatar.a.net/full.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kAvatarReadLimit, 'i'), "image/png");
        });
        // One byte above the limit, where full.png is exactly at it: the pair fixes the limit as
        // inclusive and shows that a larger picture is refused, not cut short.
        server_.http.Get("/avatar.a.net/huge.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kAvatarReadLimit + 1, 'i'), "image/png");
        });
        server_.http.Get("/avatar.a.net/page.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>not a picture</html>", "text/html");
        });
        server_.Start();
        Endpoints e;
        e.forumBoard = server_.Base();
        e.forumMember = server_.Base() + "/";  // a trailing slash does not double
        // A prefix that ends inside a path segment: "a.net/m.png" appended to it gives
        // "/avatar.a.net/m.png", which is why the picture routes carry a host name.
        e.forumAvatar = server_.Base() + "/avatar.";
        endpoints_.emplace(e);
    }

    // Its POST is recorded as request 0, so tests that call it count their own requests from
    // seen[1]. A failed ASSERT leaves this function only; the calling test goes on.
    void SignInToTheForum() {
        ASSERT_EQ(WebAccess(ForumAddress(ForumHost::Board, forum_path::kLoginPage),
                            {.method = 1, .postText = "u=1"}),
                  "welcome");
    }
    // Returns a copy made under the lock, so the test can walk through it while the server is
    // still running.
    std::vector<SeenRequest> Seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    // A new folder for each test, so a session stored by one test cannot turn the guest of another
    // into a member.
    test::ScopedDataHome home_;
    test::TestServer server_;
    // Optional because the endpoints can be set only once the server's address is known. Declared
    // after server_, it is destroyed first, so the defaults are back before the server goes.
    std::optional<test::ScopedEndpoints> endpoints_;
    std::string reply_ = "<div class=\"c\">您今天已经签到过了！</div>";
    std::mutex mutex_;
    std::vector<SeenRequest> seen_;
};

TEST_F(ForumRequests, SignInPostsTheFormWithTheDefaultHeadersAndTheJarsCookie) {
    SignInToTheForum();
    SignInResult r = OneClickSignIn();
    EXPECT_EQ(r.form, SignInForm::Sentence);
    // The sentence ends before its "！", which the reply contains and the result does not.
    EXPECT_EQ(Gb18030ToUtf8(r.text), "您今天已经签到过了");

    auto seen = Seen();
    // Three requests in a fixed order: the login, the GET that fetches the form hash, and the POST
    // that uses it.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].target, "/plugin.php?id=mi_sign:sign");
    const SeenRequest& post = seen[2];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, kSignInTarget);
    // Compared as one string, so the order of the fields counts as well as their values.
    EXPECT_EQ(post.body, "formhash=" + kHash +
                             "&qdxq=kx&qdmode=2&todaysay=%E5%B0%BC%E7%8E%9B%E5%95%8A%E3%80%82&fastreply=1");
    auto header = [&post](const std::string& name) {
        auto it = post.headers.find(name);
        return it == post.headers.end() ? std::string("<none>") : it->second;
    };
    EXPECT_EQ(header("Cookie"), kSession);
    // The POST names its own address as referrer, not the form page fetched just before it.
    EXPECT_EQ(header("Referer"), server_.Url(kSignInTarget));
    EXPECT_EQ(header("Accept"), "*/*");
    EXPECT_EQ(header("Accept-Language"), "zh-cn");
    EXPECT_EQ(header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(header("User-Agent"), std::string(kDefaultUserAgent));
}

TEST_F(ForumRequests, SignInAnswersOfEachForm) {
    SignInToTheForum();
    // With a link in the reply the text runs up to the "<a", so the blank in front of the link
    // stays in the result.
    reply_ = "<div class=\"c\">恭喜你签到成功 <a href=\"plugin.php?id=mi_sign:sign\">返回</a>";
    SignInResult r = OneClickSignIn();
    EXPECT_EQ(r.form, SignInForm::SentenceBeforeLink);
    EXPECT_EQ(Gb18030ToUtf8(r.text), "恭喜你签到成功 ");

    // A reply of no known form is not an error for the caller: the form is None and there is no
    // message to show.
    reply_ = "<html>502</html>";
    r = OneClickSignIn();
    EXPECT_EQ(r.form, SignInForm::None);
    EXPECT_FALSE(r.showMessage);
}

TEST_F(ForumRequests, WithoutASessionTheHashIsEmptyAndTheAlertOpensTheLoginPage) {
    // A missing hash does not stop the sign-in: the POST still goes out, and the forum's alert is
    // what leads to the login page.
    SignInResult r = OneClickSignIn();
    EXPECT_EQ(r.form, SignInForm::Alert);
    EXPECT_EQ(Gb18030ToUtf8(r.text), "请先登录");
    EXPECT_TRUE(r.openLoginPage);
    auto seen = Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].body,
              "formhash=&qdxq=kx&qdmode=2&todaysay=%E5%B0%BC%E7%8E%9B%E5%95%8A%E3%80%82&fastreply=1");
    // No Cookie header at all, as opposed to an empty one.
    EXPECT_EQ(seen[1].headers.count("Cookie"), 0u);
    EXPECT_EQ(ForumAddress(ForumHost::Board, forum_path::kLoginPage),
              server_.Url("/member.php?mod=logging&action=login"));
}

TEST_F(ForumRequests, CreditsAndRemindersShowTheMemberOnceSignedIn) {
    // The guest half has to come first, because the login stays in the jar for the rest of the
    // test.
    ForumCredits guest = FetchForumCredits();
    EXPECT_EQ(guest.userName, "");
    EXPECT_EQ(guest.avatarPath, "");
    EXPECT_EQ(FetchForumAvatar(guest.avatarPath), "");
    // Without a count the brackets stay, with nothing between them.
    EXPECT_EQ(ReminderCountText(FetchReminder()), "()");

    SignInToTheForum();
    ForumCredits member = FetchForumCredits();
    EXPECT_EQ(Gb18030ToUtf8(member.userName), "墨川");
    EXPECT_EQ(Gb18030ToUtf8(member.userGroup), "会员");
    // Slots follow the label, not the position on the page: 活动币 stands second there but belongs in
    // slot 5.
    EXPECT_EQ(member.credits[0], "10");
    EXPECT_EQ(member.credits[5], "2");
    EXPECT_EQ(member.avatarPath, "a.net/m.png");
    EXPECT_EQ(ForumAvatarAddress(member.avatarPath), server_.Url("/avatar.a.net/m.png"));
    EXPECT_EQ(FetchForumAvatar(member.avatarPath), "PNG-BYTES");
    // The avatar's host comes from page text: a picture, and of a size an avatar has.
    EXPECT_EQ(FetchForumAvatar("a.net/full.png").size(), kAvatarReadLimit);
    EXPECT_EQ(FetchForumAvatar("a.net/huge.png"), "");
    EXPECT_EQ(FetchForumAvatar("a.net/page.png"), "");

    ReminderReading reminder = FetchReminder();
    EXPECT_EQ(ReminderCountText(reminder), "(4)");
    EXPECT_EQ(reminder.avatarPath, "a.net/pm.png");

    auto seen = Seen();
    // The front entry is the guest's credit request, made before the login.
    EXPECT_EQ(seen.front().target, "/home.php?mod=spacecp&ac=credit&op=base");
    EXPECT_EQ(seen.back().target, "/home.php?mod=space&do=pm");
}

TEST(ForumAddresses, ComeFromTheEndpoints) {
    Endpoints e;
    e.forumBoard = "http://Board.example.com:8080/";
    e.forumMember = "http://member.example.com";
    test::ScopedEndpoints scoped(e);
    // The root keeps the configured spelling, while the host name drops the scheme and the slash,
    // is lowered in case and keeps its port.
    EXPECT_EQ(ForumBoardRoot(), "http://Board.example.com:8080/");
    EXPECT_EQ(ForumBoardHostName(), "board.example.com:8080");
    EXPECT_EQ(ForumAddress(ForumHost::Member, forum_path::kSwitchStatus),
              "http://member.example.com/member.php?mod=switchstatus");
    EXPECT_EQ(ForumAvatarAddress("x.com/a.jpg"), "http://avatar.x.com/a.jpg");  // the default prefix
    EXPECT_EQ(ForumAvatarAddress(""), "");
}

TEST(ForumAddresses, EndpointsFileKeys) {
    test::TempDir dir;
    std::string path = dir.File("endpoints");
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before it is read back.
    std::ofstream(path) << "forum_board=http://b\nforum_member=http://m\nforum_avatar=http://h/avatar.\n"
                           "video_site=http://v\nvideo_player_path=/p/{id}.html\n";
    Endpoints e = ReadEndpointsFile(path);
    EXPECT_EQ(e.forumBoard, "http://b");
    EXPECT_EQ(e.forumMember, "http://m");
    EXPECT_EQ(e.forumAvatar, "http://h/avatar.");
    // The id replaces "{id}" in the configured path, which is then joined to the video site.
    // Untouched endpoints give the default player address instead.
    EXPECT_EQ(VideoPlayerAddress(e, "XNTc2MzQ5NDQ4"), "http://v/p/XNTc2MzQ5NDQ4.html");
    EXPECT_EQ(VideoPlayerAddress(Endpoints{}, "XNTc2MzQ5NDQ4"),
              "https://player.youku.com/embed/XNTc2MzQ5NDQ4");
}

// What a process hands its helper: every key written, the same endpoints read back.
TEST(ForumAddresses, EndpointsWrittenOutReadBackTheSame) {
    Endpoints e;
    e.forumBoard = "http://127.0.0.1:4321";
    e.videoPlayerPath = "/player/{id}.html";
    // Blanks inside a value must survive, so the reader may not end a value at the first one.
    e.installer1Name = "name with blanks.exe";
    test::TempDir dir;
    const std::string path = dir.File("endpoints");
    const std::string text = EndpointsFileText(e);
    std::ofstream(path) << text;
    const Endpoints back = ReadEndpointsFile(path);
    EXPECT_EQ(back.forumBoard, "http://127.0.0.1:4321");
    EXPECT_EQ(back.videoPlayerPath, "/player/{id}.html");
    EXPECT_EQ(back.installer1Name, "name with blanks.exe");
    EXPECT_EQ(back.romSite, Endpoints{}.romSite);
    // Writing the values read back gives the identical text, which covers the keys not compared
    // one by one above.
    EXPECT_EQ(EndpointsFileText(back), text);
    EXPECT_NE(text.find("video_site=https://player.youku.com\n"), std::string::npos);
}

}  // namespace
}  // namespace lanyue
