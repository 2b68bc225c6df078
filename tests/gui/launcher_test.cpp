/*
 * Checks the program's start as seen from the launcher window: the check for a second copy, the
 * read of the update page, the run of the progress bar, and then the main window, a download offer
 * or the end of the program. StartAndLoad goes through the start and the page load; the tests then
 * call the launcher's timer method themselves through Ticks, and a hundred calls bring the
 * outcome. The scripted host records messages, notices, sounds and exit codes and gives the
 * prepared answers, so a test can go on after the program has asked to end.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

#include "gui/look/skins.h"
#include "gui/shell/launcher_window.h"
#include "gui/update/update_messages.h"
#include "shell_fixture.h"

namespace lanyue::test {
namespace {

class LauncherTest : public ShellTest {
protected:
    LauncherWindow& Launcher() { return *Window().Launcher(); }
    // Goes on working after the launcher's timer has stopped, which is how the tests show that
    // late ticks do nothing.
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) Launcher().StartupUpdateCheck();
    }
};

TEST_F(LauncherTest, StartSequenceRunsInOrder) {
    SetPage(UpdatePage("3.11.12"));
    struct {
        std::vector<Sound> sounds;
        QString caption;
        QSize cover, strip;
        int menuHeight = 0;
        QString styleSheet;
        // True here and -1 below are values that the checks reject, so the test fails if the
        // callback was not called.
        bool coverTimer = true;
        int pageHits = -1;
    } atLauncher;
    // Runs when the program asks for the process names, in the middle of the start, and so catches
    // what must be done before the instance check.
    host.onProcessNames = [&] {
        atLauncher.sounds = host.sounds;
        atLauncher.caption = Window().windowTitle();
        atLauncher.cover = Find("图片框6")->size();
        atLauncher.strip = Find("图片框7")->size();
        atLauncher.menuHeight = Find("卷帘式菜单1")->height();
        atLauncher.styleSheet = qApp->styleSheet();
        atLauncher.coverTimer = Find<QTimer>("时钟1")->isActive();
        atLauncher.pageHits = PageHits();
    };
    StartAndLoad();

    EXPECT_EQ(atLauncher.sounds, std::vector<Sound>{Sound::Start});
    EXPECT_EQ(atLauncher.caption, "澜岳--墨川出品，必属精品");
    EXPECT_EQ(atLauncher.cover, QSize(760, 360));
    EXPECT_EQ(atLauncher.strip, QSize(220, 40));
    EXPECT_EQ(atLauncher.menuHeight, 216);
    EXPECT_EQ(atLauncher.styleSheet, SkinStyleSheet(7));
    EXPECT_FALSE(atLauncher.coverTimer);
    EXPECT_EQ(atLauncher.pageHits, 0);  // the instance check comes before the page

    EXPECT_EQ(PageHits(), 1);
    EXPECT_TRUE(Find<QTimer>("时钟1")->isActive());
    EXPECT_EQ(Find<QTimer>("时钟1")->interval(), 5000);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_TRUE(Launcher().isVisible());
    EXPECT_EQ(Launcher().size(), QSize(255, 88));
    // The launcher has a 时钟1 of its own, apart from the main window's, so it is looked up under
    // the launcher.
    auto* tick = Launcher().findChild<QTimer*>("时钟1");
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(tick->isActive());
    EXPECT_EQ(tick->interval(), 10);
    EXPECT_EQ(Find<QLabel>("标签28")->text(), "3.11.12");
    EXPECT_EQ(state.PermanentLink(), "http://pan.example.net/s/1abc");
    EXPECT_EQ(Find<QLabel>("标签2")->text(), "软件永久更新网址：http://pan.example.net/s/1abc");
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(LauncherTest, SecondCopyOfTheSameNameEndsTheProgram) {
    SetPage(UpdatePage("3.11.12"));
    // One entry is the running program itself, so it takes a second one to count as another copy.
    host.processNames = {"bash", "lanyue", "lanyue"};  // the same file name from another folder
    Window().Start();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "程序已经运行,编译者设置只允许运行一个窗口!");
    EXPECT_EQ(host.messages[0].flags, MessageFlags::Stop);
    EXPECT_EQ(host.messages[0].title, "如果有需要，请联系：墨川");
    EXPECT_EQ(host.exitCodes, std::vector<int>{0});
    EXPECT_EQ(PageHits(), 0);
    EXPECT_FALSE(Launcher().isVisible());
}

TEST_F(LauncherTest, OtherNamesAreNotAnotherInstance) {
    SetPage(UpdatePage("3.11.12"));
    // The first entry is the program itself; the rest differ in case or by a suffix, and a match
    // needs the whole name exactly.
    host.processNames = {"lanyue", "Lanyue", "lanyue.exe", "lanyue-3.11", "LANYUE"};
    StartAndLoad();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.exitCodes.empty());
    EXPECT_EQ(PageHits(), 1);
}

TEST_F(LauncherTest, SameVersionShowsTheMainWindowOnce) {
    SetPage(UpdatePage("3.11.12 "));  // a trailing blank still counts as the same version
    StartAndLoad();
    // The bar gains one per tick: at 99 nothing has been shown yet, and the 100th tick brings the
    // notice and swaps the windows.
    Ticks(99);
    EXPECT_EQ(Launcher().findChild<QProgressBar*>("进度条2")->value(), 99);
    EXPECT_TRUE(host.notices.empty());
    EXPECT_FALSE(Window().isVisible());

    Ticks(1);
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].text, "软件已是最新版本");
    EXPECT_EQ(host.notices[0].durationMs, 1000);
    EXPECT_EQ(host.notices[0].style.background, 0u);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(Launcher().isVisible());
    EXPECT_TRUE(Find("标签5")->isVisible());
    EXPECT_EQ(Find<QLabel>("标签5")->text(), "已是最新版本");
    EXPECT_FALSE(Launcher().findChild<QTimer*>("时钟1")->isActive());

    Ticks(150);
    EXPECT_EQ(host.notices.size(), 1u);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.exitCodes.empty());
}

// An older release online is no update: the start goes on as for the same version.
TEST_F(LauncherTest, AnOlderVersionOnlineIsNotOffered) {
    SetPage(UpdatePage("3.10.1"));
    StartAndLoad();
    Ticks(100);
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].text, "软件已是最新版本");
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(Launcher().isVisible());
    EXPECT_TRUE(host.exitCodes.empty());
}

TEST_F(LauncherTest, NoNetworkReportsTwiceAndShowsTheMainWindow) {
    SetPage(UpdatePage("3.11.12"));
    // The page is there but the connection is down, and PageHits staying at 0 shows that it is not
    // even asked for.
    NoConnection();
    StartAndLoad();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "未找到网络！请确认计算机是否与连接到互联网！");
    EXPECT_EQ(host.messages[0].flags, MessageFlags::Information);
    EXPECT_EQ(host.messages[0].title, "墨川  提示你");
    EXPECT_EQ(PageHits(), 0);
    EXPECT_EQ(Find<QLabel>("标签13")->text(), "公告栏");
    EXPECT_FALSE(Find<QTimer>("时钟16")->isActive());

    // Far more than the 100 needed, so a repeated notice would show up.
    Ticks(250);
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].text, "电脑好像未连接到互联网吧？");
    EXPECT_EQ(host.notices[0].style.background, 255u);
    EXPECT_EQ(host.notices[0].style.textColour, 16711680u);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(Launcher().isVisible());
    EXPECT_FALSE(Find("标签5")->isVisible());
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.exitCodes.empty());
}

// The no-network box is answered before the main window shows: while it is open the bar does
// not run on, so its owner stays and nothing is shown over it.
TEST_F(LauncherTest, TheNoNetworkBoxIsAnsweredBeforeTheMainWindowShows) {
    SetPage(UpdatePage("3.11.12"));
    NoConnection();
    bool ownerShown = false;
    bool mainShown = true;
    int barWhileOpen = -1;
    // Called from inside the host's message call, that is, while the box is still open.
    host.onMessage = [&](const ScriptedHost::Message& message) {
        if (message.text != UpdateText::kNoNetwork) return;
        // The person looks at the box while the bar's timer would have run out.
        Ticks(150);
        ownerShown = Launcher().isVisible();
        mainShown = Window().isVisible();
        barWhileOpen = Launcher().findChild<QProgressBar*>("进度条2")->value();
    };
    StartAndLoad();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(ownerShown);
    EXPECT_FALSE(mainShown);
    // The 150 ticks are dropped, not saved up: the bar still needs a full 100 after the box is
    // answered.
    EXPECT_EQ(barWhileOpen, 0);
    EXPECT_TRUE(host.notices.empty());

    Ticks(100);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(Launcher().isVisible());
}

TEST_F(LauncherTest, MissingPageCountsAsNoNetwork) {
    SetPage("");  // connection fine, update page answers 404
    // The connection works, so no box opens; without the page there is still no version to
    // compare, and the bar ends with the same notice as without a network.
    StartAndLoad();
    EXPECT_TRUE(host.messages.empty());
    Ticks(100);
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].text, "电脑好像未连接到互联网吧？");
    EXPECT_EQ(Find<QLabel>("标签2")->text(), "软件永久更新网址：http://");
    EXPECT_TRUE(Window().isVisible());
}

// Compared as a whole, line breaks included: a blank line follows the question, the heading and
// item 1, while items 2 to 10 and the link stand directly below each other.
const QString kStartupMessage =
    "发现新版本3.12.1是否下载\r\n\r\n更新信息：\r\n\r\n1：第1条\r\n\r\n2：第2条\r\n3：第3条\r\n4：第4条"
    "\r\n5：第5条\r\n6：第6条\r\n7：第7条\r\n8：第8条\r\n9：第9条\r\n10：第10条"
    "\r\n软件永久更新网址：http://pan.example.net/s/1abc";

TEST_F(LauncherTest, NewVersionDeclinedEndsTheProgram) {
    SetPage(UpdatePage("3.12.1"));
    host.messageAnswers = {Answer::No};
    StartAndLoad();
    Ticks(100);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, kStartupMessage);
    EXPECT_EQ(host.messages[0].flags, MessageFlags::YesNoInformation);
    EXPECT_EQ(host.messages[0].title, "由：墨川 提供下载");
    EXPECT_EQ(host.exitCodes, std::vector<int>{0});
    EXPECT_FALSE(Window().isVisible());
    EXPECT_TRUE(host.notices.empty());
    // A second full run of the bar must not ask again.
    Ticks(100);
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(LauncherTest, NewVersionAcceptedLeadsToTheChoiceWindowWhichEndsTheProgram) {
    SetPage(UpdatePage("3.12.1"));
    host.messageAnswers = {Answer::Yes};
    StartAndLoad();
    QString shownLink;
    bool launcherBehind = false;
    // Has to be set before the ticks: the choice window is modal, so the hundredth tick does not
    // return until this handler has closed it.
    OnNextModal([&](QWidget* modal) {
        EXPECT_EQ(modal->objectName(), "UpdateChoiceWindow");
        EXPECT_EQ(modal->windowTitle(), "请选择更新方式");
        EXPECT_EQ(modal->size(), QSize(349, 196));  // with the warning: the tests' build trusts no key
        shownLink = modal->findChild<QLineEdit*>("编辑框1")->text();
        launcherBehind = Launcher().isVisible();
        EXPECT_TRUE(host.exitCodes.empty());
        modal->close();
    });
    Ticks(100);
    EXPECT_EQ(shownLink, "http://pan.example.net/s/1abc");
    EXPECT_TRUE(launcherBehind);
    EXPECT_FALSE(Window().isVisible());
    // The end comes after the choice window is closed; inside the handler no exit code had been
    // recorded yet.
    EXPECT_EQ(host.exitCodes, std::vector<int>{0});
}

}  // namespace
}  // namespace lanyue::test
