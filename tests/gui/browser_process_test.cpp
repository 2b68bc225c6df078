/*
 * Opens the forum and tutorial browsers as the main window does and watches the separate browser
 * process from outside. The open call returns only after the browser is gone, so each test hands
 * its actions to OpenAndThen, which queues them to run inside that call. The browser and the test
 * meet in two places: the fake forum server, which records requests and cookies, and the cookie
 * jar on disk. The last tests cover the cases in which no browser may or can start, where the
 * host's messages are what the user sees.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <ctime>
#include <functional>

#include "core/forum_test_env.h"
#include "core/net/cookie_jar.h"
#include "forum_world.h"
#include "gui/forum/browser_process.h"
#include "gui/forum/open_web_windows.h"
#include "gui/forum/web_module_loader.h"
#include "scripted_host.h"
#include "wait_for.h"

namespace lanyue::test {
namespace {

namespace bp = browser_protocol;

// The browser windows opened from the program, in the browser process built beside the tests,
// against a forum world; the process shares the jar through XDG_DATA_HOME.
class BrowserProcessTest : public ::testing::Test {
protected:
    // The process is looked up by type under qApp, so one left over would be mistaken for the next
    // test's browser.
    void TearDown() override {
        // The window closed first; the process ends just after, and its object with it.
        EXPECT_TRUE(WaitFor([] { return qApp->findChild<BrowserProcess*>() == nullptr; }));
    }

    // Opens `windows` as the main window's button does; `whileShown` runs once the browser's
    // window is on screen, with its process.
    void OpenAndThen(BrowserWindows windows, std::function<void(BrowserProcess&)> whileShown) {
        // Queued before the open call below, which does not return until the browser closes; the
        // timer fires in the event loop that runs meanwhile.
        QTimer::singleShot(0, [this, whileShown] {
            // Becomes null by itself if the process object is deleted during the wait.
            QPointer<BrowserProcess> process;
            EXPECT_TRUE(WaitFor([&] {
                process = qApp->findChild<BrowserProcess*>();
                // The main window hides once the browser's window has taken its place, so its
                // being hidden is the sign that the browser is shown.
                return process && !main.isVisible();
            })) << "the browser's window never showed";
            // When nothing showed, the action is skipped and the caller's flag stays false, which
            // fails the test there as well.
            if (process) whileShown(*process);
        });
        if (windows == BrowserWindows::Forum)
            OpenForumBrowserWindow(host, &main);
        else
            OpenTutorialChoiceWindow(host, &main);
    }
    // Both must hold for one and the same request: the page asked for and the session cookie sent
    // with it.
    bool RequestedWithSession(const std::string& target) {
        for (const auto& seen : world.Requests())
            if (seen.target == target && seen.cookie.find(ForumWorld::kSession) != std::string::npos)
                return true;
        return false;
    }

    // The order matters: the data folder is switched first and restored last, and `endpoints`
    // takes its addresses from `world`, which must exist by then.
    ScopedDataHome dataHome;
    ForumWorld world;
    ScopedEndpoints endpoints{world.Addresses()};
    ScriptedHost host;
    QWidget main;
};

TEST_F(BrowserProcessTest, TheForumBrowserTakesTheMainWindowsPlaceWithTheJarsLogin) {
    // A lasting login in the jar, as the program's own requests or lanyue-cli leave it.
    CookieRecord login;
    login.domain = "127.0.0.1";
    // A day ahead. A lasting cookie goes into the jar file, the one place where the other process
    // can find it.
    login.expires = std::time(nullptr) + 86400;
    login.name = "bbs_auth";
    login.value = "s3ss10n";
    ASSERT_TRUE(StoreCookie(login));
    main.show();
    bool pageSeen = false;
    OpenAndThen(BrowserWindows::Forum, [&](BrowserProcess& process) {
        // Another process, the same jar and the same (test) endpoints.
        pageSeen = WaitFor([&] { return RequestedWithSession("/"); });
        EXPECT_NE(process.ProcessId(), QCoreApplication::applicationPid());
        process.Close();
    });
    EXPECT_TRUE(pageSeen);
    // Closing the browser brings the main window back before the open call returns.
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(BrowserProcessTest, ALoginInsideTheBrowserReachesTheProgramsJar) {
    // The forum's front page signs in for good.
    Endpoints remembering = world.Addresses();
    // Only the forum's front page changes; this setting ends before the fixture's own endpoints
    // are restored.
    remembering.forumBoard = world.server.Base() + "/remember";
    ScopedEndpoints scoped(remembering);
    main.show();
    bool stored = false;
    OpenAndThen(BrowserWindows::Forum, [&](BrowserProcess& process) {
        // Polls the jar until the other process has written it, and closes the browser only
        // afterwards, so the cookie cannot owe its place there to the shutdown.
        stored = WaitFor([] {
            for (const CookieRecord& cookie : ReadCookieJar())
                if (cookie.name == "bbs_auth" && cookie.value == "s3ss10n") return true;
            return false;
        });
        process.Close();
    });
    EXPECT_TRUE(stored) << "the credit strip and the reminder read what the browser's pages set";
    EXPECT_TRUE(main.isVisible());
}

TEST_F(BrowserProcessTest, TheTutorialsTakeTheMainWindowsPlaceUntilClosed) {
    main.show();
    bool acted = false;
    OpenAndThen(BrowserWindows::Tutorials, [&](BrowserProcess& process) {
        // Proves that the window was shown; without it, a browser that failed to open would also
        // leave the main window visible.
        acted = true;
        process.Close();
    });
    EXPECT_TRUE(acted);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(BrowserProcessTest, ACrashedBrowserLeavesTheProgramRunningAndSaysSo) {
    const struct {
        BrowserWindows windows;
        const char* text;
    } cases[] = {
        {BrowserWindows::Forum,
         "论坛浏览器意外关闭了。本软件照常运行，可以再次点击“小米论坛专用浏览器”打开它。"},
        {BrowserWindows::Tutorials,
         "视频教程窗口意外关闭了。本软件照常运行，可以再次点击“刷机教程（视频）”打开它。"},
    };
    // The second round also shows that a browser can be opened again after a crash.
    for (const auto& c : cases) {
        main.show();
        host.messages.clear();
        bool killed = false;
        OpenAndThen(c.windows, [&](BrowserProcess& process) {
            // SIGKILL cannot be caught, so the browser gets no chance to report anything: the
            // message has to come from the program itself.
            killed = ::kill(static_cast<pid_t>(process.ProcessId()), SIGKILL) == 0;
        });
        ASSERT_TRUE(killed);
        EXPECT_TRUE(main.isVisible());
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(host.messages[0].flags, MessageFlags::Stop);
        EXPECT_EQ(host.messages[0].title, "墨川  提示你");
    }
}

TEST_F(BrowserProcessTest, WithoutAUsableBrowserTheButtonsSaySoAndTheMainWindowStays) {
    // The browser program missing, and the browser program without its module beside it.
    TempDir dir;
    // Copies the program alone, without its module, so this folder gets past the first check and
    // fails at the second.
    ASSERT_TRUE(QFile::copy(LANYUE_BROWSER_PROGRAM, QString::fromStdString(dir.File("lanyue-browser"))));
    const struct {
        std::string folder;  // where the program and its module are looked for
        const char* reason;
    } cases[] = {{dir.File("missing"), "文件不存在"}, {dir.Path().string(), "lanyue_web.so"}};
    for (const auto& c : cases) {
        qputenv("LANYUE_MODULE_DIR", QByteArray::fromStdString(c.folder));
        main.show();
        host.messages.clear();
        // Called directly, not through OpenAndThen: with no browser to wait for, both calls return
        // at once, each leaving one message.
        OpenForumBrowserWindow(host, &main);
        OpenTutorialChoiceWindow(host, &main);
        ASSERT_EQ(host.messages.size(), 2u) << c.folder;
        for (const auto& message : host.messages) {
            EXPECT_TRUE(message.text.startsWith("内置浏览器组件未能载入，论坛浏览器和视频教程暂时不能打开。"))
                << message.text.toStdString();
            EXPECT_TRUE(message.text.contains(QString::fromUtf8(c.reason))) << message.text.toStdString();
            EXPECT_EQ(message.flags, MessageFlags::Stop);
        }
        EXPECT_TRUE(main.isVisible());
    }
    // Later tests need the usual folder again.
    qunsetenv("LANYUE_MODULE_DIR");
}

// Root needs exactly "1": an empty value, "0" and even "yes" are refused. Other users are let
// through whatever the value says.
TEST(BrowserRefusal, RootOpensTheBrowserOnlyWhenAllowed) {
    const struct {
        bool root;
        const char* allow;
        bool refused;
    } cases[] = {{false, "", false}, {false, "0", false}, {true, "", true},
                 {true, "0", true},  {true, "yes", true}, {true, "1", false}};
    for (const auto& c : cases) {
        const QString refusal = BrowserRefusal(c.root, c.allow);
        EXPECT_EQ(!refusal.isEmpty(), c.refused) << c.root << " '" << c.allow << "'";
        if (!c.refused) continue;
        EXPECT_TRUE(refusal.startsWith("以 root 身份运行时不能打开内置浏览器。"));
        EXPECT_TRUE(refusal.contains("沙盒"));
        EXPECT_TRUE(refusal.contains("LANYUE_ALLOW_ROOT_BROWSER=1"));
    }
}

// Takes the permission the suite runs with away for the lifetime of the object.
class NotAllowedAsRoot {
public:
    NotAllowedAsRoot() { qunsetenv("LANYUE_ALLOW_ROOT_BROWSER"); }
    // Puts back "1" itself, not a saved value, so the object suits a suite that runs with that
    // setting.
    ~NotAllowedAsRoot() { qputenv("LANYUE_ALLOW_ROOT_BROWSER", "1"); }
};

TEST_F(BrowserProcessTest, AsRootWithoutPermissionNoBrowserStarts) {
    if (::geteuid() != 0) GTEST_SKIP() << "runs as root only (as CI does)";
    NotAllowedAsRoot notAllowed;
    // The text expected everywhere below: from both buttons, from the browser process and from the
    // module loader.
    const QString refusal = BrowserRefusal(true, {});
    main.show();
    OpenForumBrowserWindow(host, &main);
    OpenTutorialChoiceWindow(host, &main);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, refusal);
    EXPECT_EQ(host.messages[1].text, refusal);
    EXPECT_TRUE(main.isVisible());
    // Shows that no page was fetched before the refusal.
    EXPECT_TRUE(world.Requests().empty());

    // Started by hand, the browser process refuses as well, and says why.
    QProcess browser;
    // The child inherits this environment, from which the permission has been removed, so it has
    // to reach the same decision by itself.
    browser.start(LANYUE_BROWSER_PROGRAM, {"forum"});
    ASSERT_TRUE(browser.waitForFinished(60000));
    EXPECT_EQ(browser.exitCode(), bp::kRefusedExit);
    // The reason travels on standard output behind a fixed prefix, beside an exit code of its own.
    EXPECT_EQ(QString::fromUtf8(browser.readAllStandardOutput()).trimmed(), bp::kUnavailable + refusal);
    QString error;
    // Loading the module straight into this process is refused too, so the rule does not depend on
    // the way in.
    EXPECT_EQ(LoadWebModule(&error), nullptr);
    EXPECT_EQ(error, refusal);
}

}  // namespace
}  // namespace lanyue::test
