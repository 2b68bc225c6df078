#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/config/endpoints.h"
#include "core/update/info_page.h"
#include "gui/host/app_state.h"
#include "gui/shell/launcher_window.h"
#include "gui/shell/main_window.h"
#include "gui/update/update_messages.h"
#include "scripted_host.h"
#include "support/test_server.h"
#include "wait_for.h"

namespace lanyue::test {

// An update page in the publisher's format (UTF-8), lines "第1条" to "第10条".
inline std::string UpdatePage(const std::string& version, const std::string& link = "pan.example.net/s/1abc",
                              const std::string& marquee = "欢迎使用澜岳") {
    std::string page = "<html><body><p>DUZuzi版本：" + version + "--</p>";
    for (int i = 1; i <= 10; ++i)
        page += "<p>DUZuzi更新信息" + std::to_string(i) + "：第" + std::to_string(i) + "条-</p>";
    page += "<p>ROM更新下载连接+" + link + "+</p><p>ROM滚动条信息：" + marquee + "--</p></body></html>";
    return page;
}

// Runs `action` on the next modal window that opens, then stops looking. Gives up after
// about five seconds.
inline void OnNextModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal || ++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            if (modal) action(modal);
        }
    });
    timer->start(10);
}

// A local world for the main window: update page, connection test and hit counter on a
// server of its own, a scripted host and fresh program state.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.http.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok", "text/plain");
        });
        server.http.Get("/rvbenoc/item/update", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            ++pageHits_;
            if (page_.empty()) {
                res.status = 404;
                return;
            }
            res.set_content(page_, "text/html; charset=utf-8");
        });
        server.http.Get("/count/count.asp", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            std::string query;
            for (const char* key : {"id", "sx", "ys"})
                query += std::string(query.empty() ? "" : "&") + key + "=" + req.get_param_value(key);
            pings_.push_back(query);
            res.set_content("ok", "text/plain");
        });
        server.Start();
        Endpoints endpoints;
        endpoints.updatePage = server.Url("/rvbenoc/item/update");
        endpoints.connectionTest = server.Url("/");
        endpoints.counter = server.Base();
        endpoints.startAccount = "12345";
        endpoints.contactPage = "http://contact.example/lanyue";
        // the credit strip loads at start-up: from here, never from the real forum
        endpoints.forumMember = server.Base();
        endpoints.forumBoard = server.Base();
        SetActiveEndpoints(endpoints);
        qApp->setStyleSheet({});
    }
    void TearDown() override {
        window.reset();
        SetActiveEndpoints({});
    }

    void SetPage(std::string page) {
        std::lock_guard lock(mutex_);
        page_ = std::move(page);
    }
    int PageHits() {
        std::lock_guard lock(mutex_);
        return pageHits_;
    }
    std::vector<std::string> Pings() {
        std::lock_guard lock(mutex_);
        return pings_;
    }
    void NoConnection() {
        Endpoints endpoints = ActiveEndpoints();
        endpoints.connectionTest = "http://127.0.0.1:1/";
        SetActiveEndpoints(endpoints);
    }

    MainWindow& Window() {
        if (!window) window = std::make_unique<MainWindow>(host, state);
        return *window;
    }
    // Runs the created event and waits until the launcher has read the update page. Only
    // posted calls run meanwhile, not timers: the tests give the launcher its ticks themselves.
    void StartAndLoad() {
        Window().Start();
        QDeadlineTimer deadline(30000);
        while (!UpdatePageIn() && !deadline.hasExpired()) {
            QCoreApplication::sendPostedEvents();
            QThread::msleep(2);
        }
        ASSERT_TRUE(UpdatePageIn());
    }
    // The launcher's read of the update page has come back, as the user sees it: the online
    // version's label (标签28) has left its design caption, or the box says there is no network.
    bool UpdatePageIn() {
        const bool noNetwork = std::any_of(host.messages.begin(), host.messages.end(),
                                           [](const auto& m) { return m.text == UpdateText::kNoNetwork; });
        return noNetwork || Window().findChild<QLabel*>("标签28")->text() != "网络版本显示器";
    }
    // Waits for the page reads the main window has started.
    void WaitForReads() {
        ASSERT_TRUE(WaitFor([this] { return !Window().Reading(); }));
    }

    template <class T = QWidget>
    T* Find(const char* name) {
        T* found = Window().findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    TestServer server;
    ScriptedHost host;
    AppState state;
    std::unique_ptr<MainWindow> window;

private:
    std::mutex mutex_;
    std::string page_;
    int pageHits_ = 0;
    std::vector<std::string> pings_;
};

}  // namespace lanyue::test
