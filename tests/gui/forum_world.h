#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "core/config/endpoints.h"
#include "core/forum/forum_addresses.h"
#include "core/net/web_access.h"
#include "core/text/gbk.h"
#include "support/test_server.h"

namespace lanyue::test {

// A small phone forum on 127.0.0.1 for the window tests: the login sets a session cookie,
// and with it the credit, reminder and sign-in pages show the member. Board and member
// host are the same server; avatars are served under /avatar.
class ForumWorld {
public:
    static constexpr const char* kSession = "bbs_auth=s3ss10n";

    ForumWorld() {
        QImage face(20, 20, QImage::Format_RGB32);
        face.fill(Qt::darkGreen);
        QBuffer buffer(&avatar_);
        buffer.open(QIODevice::WriteOnly);
        face.save(&buffer, "PNG");

        auto& http = server.http;
        // The browser keeps idle connections open, which would hold up the server's stop.
        http.set_keep_alive_max_count(1);
        http.Get("/home.php", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            if (req.get_param_value("ac") == "credit") return CreditPage(req, res);
            if (req.get_param_value("do") == "pm" && SignedIn(req)) {
                return res.set_content(Avatar() + "<a>提醒(3)</a>", "text/html; charset=utf-8");
            }
            Page(req, res);
        });
        http.Get("/plugin.php", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            std::string form =
                SignedIn(req) ? "<input type=\"hidden\" name=\"formhash\" value=\"9c1e4f2a\" />" : "";
            res.set_content(Gbk("<form>" + form + "</form>"), "text/html; charset=gbk");
        });
        http.Post("/plugin.php", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            std::lock_guard lock(mutex_);
            res.set_content(
                Gbk(SignedIn(req) ? signInReply
                                  : "<div id=\"messagetext\" class=\"alert_info\">\n<p>您需要先登录</p>"),
                "text/html; charset=gbk");
        });
        // The login form posts here; the answer sets the session cookie.
        http.Post("/member.php", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_header("Set-Cookie", std::string(kSession) + "; path=/; httponly");
            res.set_content("<html><head><title>登录成功</title></head><body>欢迎</body></html>",
                            "text/html; charset=utf-8");
        });
        http.Get("/avatar.a.net/m.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(avatar_.constData(), static_cast<size_t>(avatar_.size()), "image/png");
        });
        // A page that signs in by itself, and one that signs out, for the browser.
        http.Get("/welcome", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_header("Set-Cookie", std::string(kSession) + "; path=/; httponly");
            Page(req, res);
        });
        // A page that signs in for good ("remember me"): a cookie that outlives the process.
        http.Get("/remember/", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_header("Set-Cookie", std::string(kSession) +
                                             "; path=/; expires=Fri, 01 Jan 2100 00:00:00 GMT; httponly");
            Page(req, res);
        });
        http.Get("/goodbye", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_header("Set-Cookie", "bbs_auth=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/");
            Page(req, res);
        });
        http.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            Page(req, res);
        });
        server.Start();
    }
    ~ForumWorld() { Release(); }

    [[nodiscard]] Endpoints Addresses() const {
        Endpoints e;
        e.forumBoard = server.Base();
        e.forumMember = server.Base();
        e.forumAvatar = server.Base() + "/avatar.";
        e.videoSite = server.Base();
        e.videoPlayerPath = "/player/{id}.html";
        return e;
    }

    // Signs in through the program's own request, as lanyue-cli does.
    void SignInWithWebAccess() const {
        (void)WebAccess(ForumAddress(ForumHost::Board, "/member.php?mod=logging&action=login"),
                        {.method = 1, .postText = "username=1"});
    }

    // While stalled, the credit page answers only after Release().
    void Stall() {
        std::lock_guard lock(mutex_);
        stalled_ = true;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            stalled_ = false;
        }
        released_.notify_all();
    }
    int CreditHits() {
        std::lock_guard lock(mutex_);
        return creditHits_;
    }
    // Request lines ("/path?query") and the Cookie header each came with.
    struct Seen {
        std::string target;
        std::string cookie;
    };
    std::vector<Seen> Requests() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    void SetSignInReply(std::string reply) {
        std::lock_guard lock(mutex_);
        signInReply = std::move(reply);
    }
    void SetUserGroup(std::string group) {
        std::lock_guard lock(mutex_);
        userGroup_ = std::move(group);
    }

    TestServer server;

private:
    static bool SignedIn(const httplib::Request& req) {
        return req.get_header_value("Cookie").find(kSession) != std::string::npos;
    }
    static std::string Avatar() {
        return "<img src=\"http://avatar.a.net/m.png\" onerror=\"x='n.gif'\" />" + std::string(16, ' ');
    }
    void Record(const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        seen_.push_back({req.target, req.get_header_value("Cookie")});
    }
    void CreditPage(const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        ++creditHits_;
        released_.wait(lock, [this] { return !stalled_; });
        const std::string group = userGroup_;
        lock.unlock();
        if (!SignedIn(req)) return res.set_content(Gbk("<p>请先登录</p>"), "text/html; charset=gbk");
        res.set_content(Gbk(Avatar() +
                            "墨川 </a><ul><li><em>经验: </em>1234 </li><li><em>积分: </em>567 </li>"
                            "<li><em>威望: </em>12 </li><li><em>掌声: </em>3 </li>"
                            "<li><em>米粒: </em>89 </li><li><em>活动币: </em>5 </li></ul>"
                            "<a>用户组: " +
                            group + "</a>"),
                        "text/html; charset=gbk");
    }
    // An ordinary page: titled "论坛" and its address, a link that opens in a new window.
    static void Page(const httplib::Request& req, httplib::Response& res) {
        res.set_content("<html><head><title>论坛" + req.target +
                            "</title></head><body style='margin:0'>"
                            "<a id='blank' href='/thread-1.html' target='_blank' "
                            "style='display:block;width:300px;height:60px'>新窗口</a>"
                            "<p>" +
                            req.target + "</p></body></html>",
                        "text/html; charset=utf-8");
    }

    QByteArray avatar_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool stalled_ = false;
    int creditHits_ = 0;
    std::vector<Seen> seen_;
    std::string signInReply = "<div class=\"c\">您今天已经签到过了！</div>";
    std::string userGroup_ = "小米粉丝";
};

}  // namespace lanyue::test
