/*
 * Signs in to the forum over plain web access, then photographs the main window and the forum
 * browser in turn. The browser comes second because the login has to be in the cookie jar before
 * that is copied to it. Both parts pump the event loop by hand between steps, and a failed picture
 * turns the result false without stopping the rest.
 */
#include "screenshot_forum.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <cstdio>

#include "core/forum/forum_addresses.h"
#include "core/net/web_access.h"
#include "core/update/info_page.h"
#include "gui/forum/credits_panel.h"
#include "gui/forum/forum_browser_window.h"
#include "gui/forum/web_module.h"
#include "gui/forum/web_module_loader.h"
#include "gui/host/app_state.h"
#include "gui/shell/main_window.h"

namespace lanyue {
namespace {

// Returns nothing, so a caller cannot tell a timeout from success; without done it is a plain wait
// of ms.
void RunEventsUntil(
    int ms, const std::function<bool()>& done = [] { return false; }) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && !done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

bool Save(QWidget* window, const QString& path) {
    if (window->grab().save(path)) {
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

bool ShootForum(Host& host, AppState& state, const QDir& out) {
    // Signed in as the fixture forum's member through its login form.
    (void)WebAccess(ForumAddress(ForumHost::Board, forum_path::kLoginPage),
                    {.method = 1, .postText = "username=%E5%A2%A8%E5%B7%9D&password=x"});
    bool ok = true;
    {
        MainWindow window(host, state);
        window.ShowLoadedInfo(state.infoPage);
        window.CoverTimerTick();
        window.show();
        window.CreditsPanel()->Load();
        // Credits still loading after 5 s are photographed as they stand.
        RunEventsUntil(5000, [&] { return !window.CreditsPanel()->Loading(); });
        RunEventsUntil(300);
        ok = Save(&window, out.filePath("main_forum.png")) && ok;
    }

    QString error;
    WebModule* module = LoadWebModule(&error);
    if (module == nullptr) {
        std::fprintf(stderr, "browser module: %s\n", qPrintable(error));
        return false;
    }
    CopyJarToBrowser(*module);
    ForumBrowserWindow browser(host, *module, {});
    browser.show();
    RunEventsUntil(1500);
    browser.Browser().Navigate(
        QString::fromStdString(ForumAddress(ForumHost::Member, forum_path::kCreditPage)));
    browser.ReminderPoll();
    RunEventsUntil(4000);
    browser.TitleTick();
    // Save stands before && so that the picture is attempted even when ok is already false.
    ok = Save(&browser, out.filePath("forum_browser.png")) && ok;
    return ok;
}

}  // namespace lanyue
