/*
 * Runs lanyue-cli's forum commands against a local server that plays the forum. The server tells a
 * member from a guest by the secret in the Cookie header. SignInToTheForum writes that cookie from
 * the test process into the jar the command will read, so a run before it is a guest's. The server
 * keeps the last posted form and answers with the reply the test has set, both behind one mutex,
 * as handlers run on other threads.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>

#include "core/config/endpoints.h"
#include "core/net/cookie_jar.h"
#include "core/text/gbk.h"
#include "run_cli.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

const std::string kSecret = "s3cr3t-t0ken";

// A forum on a local server; lanyue-cli reaches it through an endpoints file and finds
// the member's session in the jar under its own XDG_DATA_HOME.
class ForumCli : public ::testing::Test {
protected:
    void SetUp() override {
        // Handlers copy this lambda because they outlive SetUp; kSecret is a namespace constant
        // and needs no capture.
        auto signedIn = [](const httplib::Request& req) {
            return req.get_header_value("Cookie").find("bbs_auth=" + kSecret) != std::string::npos;
        };
        server_.http.Get("/home.php", [signedIn](const httplib::Request& req, httplib::Response& res) {
            std::string page = signedIn(req)
                                   ? "<img src=\"http://avatar.x.net/1.png\" onerror=\"a='b.gif'\" />" +
                                         std::string(16, ' ') +
                                         "墨川 </a><em>经验: </em>1234 <em>积分: </em>56 <em>威望: </em>7 "
                                         "<em>掌声: </em>8 <em>米粒: </em>9 <em>活动币: </em>5 "
                                         "用户组: <b>\"粉丝\"</b></a>"
                                   : "<p>请先登录</p>";
            // This page goes out in GBK and the sign-in answers in UTF-8, so both decodings are
            // covered.
            res.set_content(Gbk(page), "text/html; charset=gbk");
        });
        server_.http.Get("/plugin.php", [signedIn](const httplib::Request& req, httplib::Response& res) {
            // A guest gets an empty page, so no formhash is found and the form goes out with an
            // empty one.
            res.set_content(signedIn(req) ? R"(<input type="hidden" name="formhash" value="f00d" />)" : "",
                            "text/html");
        });
        server_.http.Post("/plugin.php", [this, signedIn](const httplib::Request& req,
                                                          httplib::Response& res) {
            std::lock_guard lock(mutex_);
            posted_ = req.body;
            res.set_content(
                signedIn(req) ? reply_ : "<div id=\"messagetext\" class=\"alert_info\">\n<p>您需要先登录</p>",
                "text/html; charset=utf-8");
        });
        server_.Start();
        endpoints_ = dir_.File("endpoints");
        std::ofstream(endpoints_) << "forum_board=" << server_.Base() << "\nforum_member=" << server_.Base()
                                  << "\nforum_avatar=" << server_.Base() << "/avatar.\n";
    }
    // The browser's login with "remember me" leaves a lasting cookie; without it, a session
    // cookie that ends with the program and never reaches the jar file.
    void SignInToTheForum(bool rememberMe = true) {
        const char* old = std::getenv("XDG_DATA_HOME");
        // Copied at once, since setenv may invalidate the pointer from getenv.
        std::string saved = old ? old : "";
        setenv("XDG_DATA_HOME", dir_.Path().c_str(), 1);
        Endpoints forum;
        forum.forumBoard = server_.Base();
        forum.forumMember = server_.Base();
        SetActiveEndpoints(forum);
        CookieRecord c;
        c.domain = "127.0.0.1";
        c.name = "bbs_auth";
        c.value = kSecret;
        c.httpOnly = true;
        c.expires = rememberMe ? std::time(nullptr) + 30 * 86400 : 0;
        ASSERT_TRUE(StoreCookie(c));
        SetActiveEndpoints({});
        // A variable that was unset must be unset again, not left empty.
        if (old)
            setenv("XDG_DATA_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    test::CliResult Run(const std::vector<std::string>& args, const std::string& endpoints = {}) {
        auto r = test::RunCli(args, {{"LANYUE_ENDPOINTS", endpoints.empty() ? endpoints_ : endpoints},
                                     {"XDG_DATA_HOME", dir_.Path().string()}});
        // Every run in this fixture passes here, so the secret is looked for in each output.
        EXPECT_EQ(r.out.find(kSecret), std::string::npos) << "a cookie was shown";
        EXPECT_EQ(r.err.find(kSecret), std::string::npos) << "a cookie was shown";
        return r;
    }

    test::TempDir dir_;
    test::TestServer server_;
    std::string endpoints_;
    std::mutex mutex_;
    std::string reply_, posted_;
};

TEST_F(ForumCli, CreditsOfAGuestAndOfTheMember) {
    auto guest = Run({"forum", "credits", "--json"});
    // Being a guest is no error: exit code 0, with each field present and empty.
    EXPECT_EQ(guest.exitCode, 0) << guest.err;
    EXPECT_EQ(guest.out,
              "{\"userName\": \"\", \"userGroup\": \"\", \"avatarPath\": \"\", \"credits\": {\"经验\": \"\", "
              "\"积分\": \"\", \"威望\": \"\", \"掌声\": \"\", \"米粒\": \"\", \"活动币\": \"\"}}\n");

    SignInToTheForum();
    auto json = Run({"forum", "credits", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    // The tags of the group stay and its quotes are escaped for JSON. The avatar path starts after
    // "avatar." in the host name; forum_avatar ends in "/avatar.", so the text output below joins
    // it with x.net/1.png into an address on the local server.
    EXPECT_EQ(
        json.out,
        "{\"userName\": \"墨川\", \"userGroup\": \"<b>\\\"粉丝\\\"</b>\", \"avatarPath\": \"x.net/1.png\", "
        "\"credits\": {\"经验\": \"1234\", \"积分\": \"56\", \"威望\": \"7\", \"掌声\": \"8\", \"米粒\": "
        "\"9\", "
        "\"活动币\": \"5\"}}\n");

    auto text = Run({"forum", "credits"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(
        text.out,
        "你的用户名：  墨川\n你的用户组：  <b>\"粉丝\"</b>\n经验:1234\n积分:56\n威望:7\n掌声:8\n米粒:9\n"
        "活动币: 5\n头像：" +
            server_.Url("/avatar.x.net/1.png") + "\n");
}

TEST_F(ForumCli, SignInExitCodes) {
    auto guest = Run({"forum", "sign-in"});
    EXPECT_EQ(guest.exitCode, 3);
    // A login without "remember me" ended with the program that made it.
    SignInToTheForum(false);
    EXPECT_EQ(Run({"forum", "sign-in"}).exitCode, 3);
    EXPECT_EQ(guest.out, "您需要先登录\n");
    EXPECT_NE(guest.err.find("forum browser"), std::string::npos) << guest.err;
    EXPECT_EQ(posted_,
              "formhash=&qdxq=kx&qdmode=2&todaysay=%E5%B0%BC%E7%8E%9B%E5%95%8A%E3%80%82&fastreply=1");

    SignInToTheForum();
    struct Case {
        std::string reply;
        int exitCode;
        std::string out;
    };
    // An earlier sign-in counts as success. The escape and bell characters are dropped, so ESC
    // ]0;x BEL leaves only ]0;x and cannot change a terminal's title; the link tag goes too. A
    // page without a known message gives exit code 2 and prints nothing.
    const Case cases[] = {
        {"<div class=\"c\">您今天已经签到过了！</div>", 0, "您今天已经签到过了\n"},
        {"<div class=\"c\">签到成功\x1b]0;x\x07 <a href=\"plugin.php?id=mi_sign:sign\">", 0,
         "签到成功]0;x \n"},
        {"<html>maintenance</html>", 2, ""},
    };
    for (const auto& c : cases) {
        {
            // The lock must be released before Run, because the POST handler takes the same mutex
            // while lanyue-cli waits for its answer.
            std::lock_guard lock(mutex_);
            reply_ = c.reply;
        }
        auto r = Run({"forum", "sign-in"});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.reply << r.err;
        EXPECT_EQ(r.out, c.out) << c.reply;
        std::lock_guard lock(mutex_);
        EXPECT_EQ(posted_,
                  "formhash=f00d&qdxq=kx&qdmode=2&todaysay=%E5%B0%BC%E7%8E%9B%E5%95%8A%E3%80%82&fastreply=1");
    }

    const std::string nowhere = dir_.File("nowhere");
    // Nothing is expected to listen on port 1, so the connection fails; that shares exit code 2
    // with the unreadable answer.
    std::ofstream(nowhere) << "forum_board=http://127.0.0.1:1\n";
    auto down = Run({"forum", "sign-in"}, nowhere);
    EXPECT_EQ(down.exitCode, 2);
    EXPECT_EQ(down.out, "");
}

TEST_F(ForumCli, ForumNeedsASubcommand) {
    EXPECT_EQ(Run({"forum"}).exitCode, 2);
}

}  // namespace
}  // namespace lanyue
