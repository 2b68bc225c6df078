/*
 * Drives a forum browser window against a small local forum and checks both ends: what the window
 * shows, and which requests and cookies reached the server. Open copies the cookie jar into the
 * browser module, builds the window and waits for the front page; the tests then press or click
 * controls found by name. Pages and background reads finish later than the call that starts them,
 * so checks on their outcome poll through WaitFor, by way of ShowsPage or Reading.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>
#include <filesystem>

#include "core/forum/forum_credits.h"
#include "core/net/cookie_jar.h"
#include "core/text/gbk.h"
#include "gui/forum/forum_browser_window.h"
#include "gui/widgets/picture_button.h"
#include "web_fixture.h"

namespace lanyue::test {
namespace {

class ForumBrowserTest : public WebTest {
protected:
    // Opens the browser as the main window's button does, minus the modal wait.
    ForumBrowserWindow& Open() {
        // The copy has to come before the window is built, so that the very first page request can
        // already carry a login held by the jar.
        CopyJarToBrowser(*module);
        // The callback opens nothing and just notes the parent it was given. The new window is
        // built before an old one in the pointer is dropped, so a test that reopens calls
        // window.reset() first.
        window = std::make_unique<ForumBrowserWindow>(
            host, *module, [this](QWidget* parent) { editionParents.push_back(parent); });
        window->show();
        EXPECT_TRUE(ShowsPage("/"));
        return *window;
    }
    QString AddressBar() { return Find<QLineEdit>(window.get(), "编辑框4")->text(); }
    // The address bar and the title show the page at `path` of the forum world.
    bool ShowsPage(const std::string& path) {
        const QString address = QString::fromStdString(world.server.Url(path));
        return WaitFor([&] {
            // Ticking by hand on each round refreshes the window before the comparison. Both
            // conditions are needed: the bar can already show an address that is still loading,
            // while the title, which the forum world ends with the request target, proves that the
            // page arrived.
            window->TitleTick();
            return AddressBar() == address &&
                   window->Browser().Title().endsWith(QString::fromStdString(path));
        });
    }
    void Press(const char* name) {
        // No release is sent, so a button that waits for a click does not act. sendEvent calls the
        // handler directly, so it has run by the time this returns.
        auto* button = Find<PictureButton>(window.get(), name);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
    }
    bool JarHas(const std::string& name) {
        for (const CookieRecord& cookie : ReadCookieJar())
            if (cookie.name == name) return true;
        return false;
    }
    // Whether the latest request for `target` came with the session cookie.
    bool CookieSentFor(const std::string& target) {
        const auto seen = world.Requests();
        // Newest first, because one test requests the same target from several windows and an old
        // request would answer for the new one. A target that was not requested also gives false,
        // so a check for a missing cookie needs the page to have loaded.
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->target == target) return it->cookie.find(ForumWorld::kSession) != std::string::npos;
        return false;
    }
    // Sends a mouse event to the page itself (the widget the engine draws into).
    void MouseOnPage(QEvent::Type type, QPoint at, Qt::MouseButton button) {
        // The browser widget hands its focus to an inner widget, and mouse events have to go there
        // to reach the page. The assertion leaves this helper alone, not the calling test.
        QWidget* page = window->Browser().Widget()->focusProxy();
        ASSERT_NE(page, nullptr);
        QMouseEvent event(type, at, page->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(page, &event);
    }

    std::unique_ptr<ForumBrowserWindow> window;
    std::vector<QWidget*> editionParents;
};

TEST_F(ForumBrowserTest, ShortcutsActOnPressTheOtherButtonsOnClick) {
    Open();
    // The designed 1051 x 779, bounded by the screen it opens on (the test's screen is smaller).
    const QSize room = window->screen()->availableGeometry().size();
    EXPECT_EQ(window->size(), QSize(std::min(1051, room.width()), std::min(779, room.height())));
    EXPECT_EQ(window->windowTitle(), "论坛/   【墨川出品】");
    const struct {
        const char* button;
        const char* path;
    } shortcuts[] = {
        {"图形按钮10", "/home.php"},
        {"图形按钮1", "/home.php?mod=space&do=pm&filter=newpm"},
        {"图形按钮2", "/home.php?mod=space&do=friend"},
        {"图形按钮3", "/home.php?mod=task"},
        {"图形按钮4", "/forum.php?mod=guide&view=my"},
        {"图形按钮9", "/home.php?mod=magic"},
        {"图形按钮8", "/home.php?mod=space&do=favorite&view=me"},
        {"图形按钮7", "/home.php?mod=spacecp&ac=credit"},
        {"图形按钮6", "/misc.php?mod=ranklist"},
    };
    for (const auto& shortcut : shortcuts) {
        Press(shortcut.button);  // the button never goes up: pressing is enough
        EXPECT_TRUE(ShowsPage(shortcut.path)) << shortcut.button;
    }
    // The notices button waits for the click.
    Press("图形按钮14");
    Find<PictureButton>(window.get(), "图形按钮14")->click();
    EXPECT_TRUE(ShowsPage("/home.php?mod=space&do=notice"));
}

TEST_F(ForumBrowserTest, NavigationButtonsAddressBarTitleAndWidth) {
    Open();
    // Gives the history a second entry: back then has the front page to return to, and forward has
    // this page again.
    Find<PictureButton>(window.get(), "图形按钮4")->click();
    ASSERT_TRUE(ShowsPage("/forum.php?mod=guide&view=my"));
    Find<PictureButton>(window.get(), "图形按钮13")->click();  // back
    EXPECT_TRUE(ShowsPage("/"));
    Find<PictureButton>(window.get(), "图形按钮15")->click();  // forward
    EXPECT_TRUE(ShowsPage("/forum.php?mod=guide&view=my"));

    // Typed without a scheme, the bar then shows the address being loaded.
    Find<QLineEdit>(window.get(), "编辑框4")
        ->setText(QString::fromStdString(world.server.Base().substr(7) + "/typed"));
    // The 7 characters cut above are the http scheme with its colon and slashes; ShowsPage still
    // expects the full address, so the window has to put them back.
    Find<QPushButton>(window.get(), "按钮9")->click();
    EXPECT_TRUE(ShowsPage("/typed"));
    Find<PictureButton>(window.get(), "图形按钮18")->click();  // the board host's name alone
    EXPECT_TRUE(ShowsPage("/"));

    auto* online = Find<PictureButton>(window.get(), "图形按钮12");
    auto* hidden = Find<PictureButton>(window.get(), "图形按钮11");
    online->click();
    EXPECT_TRUE(online->isHidden());
    EXPECT_FALSE(hidden->isHidden());
    EXPECT_TRUE(ShowsPage("/member.php?mod=switchstatus"));
    hidden->click();
    EXPECT_FALSE(online->isHidden());
    EXPECT_TRUE(hidden->isHidden());

    // After a resize and a tick the page has the window's width but keeps a height of 624, whether
    // the window is 779 or 700 high.
    window->resize(900, 779);
    window->TitleTick();
    EXPECT_EQ(window->Browser().Widget()->size(), QSize(900, 624));
    window->resize(1200, 700);
    window->TitleTick();
    EXPECT_EQ(window->Browser().Widget()->size(), QSize(1200, 624));

    Find<QPushButton>(window.get(), "按钮17")->click();
    EXPECT_EQ(editionParents, std::vector<QWidget*>{window.get()});
}

TEST_F(ForumBrowserTest, ALinkForANewWindowOpensInThisBrowserAndRightClickShowsNoMenu) {
    Open();
    // The forum world's link starts at the page's top left corner and measures 300 x 60, so the
    // point 40, 20 lies inside it. Waiting for the hovered address also shows that the page takes
    // mouse events before anything is clicked.
    MouseOnPage(QEvent::MouseMove, {40, 20}, Qt::NoButton);
    const QString link = QString::fromStdString(world.server.Url("/thread-1.html"));
    ASSERT_TRUE(WaitFor([&] { return window->Browser().StatusText() == link; }));
    window->TitleTick();
    EXPECT_EQ(Find<QStatusBar>(window.get(), "状态条1")->currentMessage(), link);

    MouseOnPage(QEvent::MouseButtonPress, {40, 20}, Qt::RightButton);
    MouseOnPage(QEvent::MouseButtonRelease, {40, 20}, Qt::RightButton);
    // The condition never holds, so this runs to its limit and gives a menu time to open; a check
    // right after the release could come too early.
    WaitFor([] { return false; }, 300);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMenu*>(top) && top->isVisible()) << "a context menu opened";

    const int windows = static_cast<int>(QApplication::topLevelWidgets().size());
    MouseOnPage(QEvent::MouseButtonPress, {40, 20}, Qt::LeftButton);
    MouseOnPage(QEvent::MouseButtonRelease, {40, 20}, Qt::LeftButton);
    EXPECT_TRUE(ShowsPage("/thread-1.html"));
    EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), windows);
}

TEST_F(ForumBrowserTest, SignInAnswersInAMessageBoxAndAGuestIsSentToTheLogin) {
    Open();
    auto signIn = [this] {
        Find<PictureButton>(window.get(), "图形按钮5")->click();
        EXPECT_TRUE(WaitFor([this] { return !window->Reading(); }));
    };
    signIn();  // not signed in: the forum's alert, then its login page
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "您需要先登录");
    EXPECT_EQ(host.messages[0].title, "来自网页的提示");
    EXPECT_EQ(host.messages[0].flags, MessageFlags::Ok);
    EXPECT_TRUE(ShowsPage("/member.php?mod=logging&action=login"));

    // The login is made by the program's own request while the window stays open, so the sign-in
    // must pick it up without a new window.
    world.SignInWithWebAccess();
    signIn();
    ASSERT_EQ(host.messages.size(), 2u);
    // The server's text ends in a full-width exclamation mark, which the message leaves out.
    EXPECT_EQ(host.messages[1].text, "您今天已经签到过了");
    EXPECT_EQ(host.messages[1].title, "来自网页的提示");

    // An answer in neither of the two forms above opens no box, so the count stays at 2 and the
    // address does not change.
    world.SetSignInReply("<p>维护中</p>");
    signIn();
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(AddressBar(), QString::fromStdString(world.server.Url("/member.php?mod=logging&action=login")));
}

TEST_F(ForumBrowserTest, ReminderPollShowsTheCountAndAvatar) {
    Open();
    auto poll = [this] {
        window->ReminderPoll();
        EXPECT_TRUE(WaitFor([this] { return !window->Reading(); }));
    };
    poll();
    EXPECT_EQ(Find<QLabel>(window.get(), "透明标签1")->text(), "()");
    EXPECT_TRUE(Find<QLabel>(window.get(), "图片框1")->pixmap().isNull());
    world.SignInWithWebAccess();
    poll();
    EXPECT_EQ(Find<QLabel>(window.get(), "透明标签1")->text(), "(3)");
    EXPECT_EQ(Find<QLabel>(window.get(), "图片框1")->pixmap().size(), QSize(20, 20));
}

TEST_F(ForumBrowserTest, TheJarAndTheBrowserShareTheLogin) {
    // Signed in by the program's own request: the browser's first page carries the cookie.
    world.SignInWithWebAccess();
    Open();
    EXPECT_TRUE(CookieSentFor("/"));
    window.reset();

    // Signed out elsewhere (lanyue-cli, another copy): the next browser window is signed out.
    ASSERT_TRUE(RemoveCookie("127.0.0.1", "/", "bbs_auth"));
    // The module outlives the first window, so the copy made by Open must also take away a cookie
    // missing from the jar, not just add those in it.
    Open();
    EXPECT_FALSE(CookieSentFor("/"));

    // Signed in inside the browser: the jar has it at once, and the credit page shows the member.
    window->Browser().Navigate(QString::fromStdString(world.server.Url("/welcome")));
    ASSERT_TRUE(WaitFor([this] { return JarHas("bbs_auth"); }));
    EXPECT_EQ(Gb18030ToUtf8(FetchForumCredits().userName), "墨川");

    // Signed out inside the browser: gone from the jar as well.
    window->Browser().Navigate(QString::fromStdString(world.server.Url("/goodbye")));
    ASSERT_TRUE(WaitFor([this] { return !JarHas("bbs_auth"); }));
    EXPECT_EQ(FetchForumCredits().userName, "");
}

TEST_F(ForumBrowserTest, AModuleThatCannotBeLoadedIsRefusedWithItsReason) {
    TempDir dir;
    const std::string notALibrary = dir.File("bad/lanyue_web.so");
    std::filesystem::create_directories(dir.File("bad"));
    std::FILE* f = std::fopen(notALibrary.c_str(), "w");
    std::fputs("not a library", f);
    std::fclose(f);
    const struct {
        std::string folder;
        const char* reason;
    } cases[] = {{dir.File("missing"), "文件不存在"}, {dir.File("bad"), "lanyue_web.so"}};
    for (const auto& c : cases) {
        qputenv("LANYUE_MODULE_DIR", QByteArray::fromStdString(c.folder));
        QString error;
        EXPECT_EQ(LoadWebModule(&error), nullptr) << c.folder;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
    // The variable belongs to the whole process and would send later tests to the bad folder. The
    // checks above are EXPECTs, so a failure there does not skip this line.
    qunsetenv("LANYUE_MODULE_DIR");
}

}  // namespace
}  // namespace lanyue::test
