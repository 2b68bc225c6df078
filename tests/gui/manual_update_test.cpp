/*
 * Runs the manual update check against a served update page and asserts on its effects: notices,
 * the yes/no message, the choice window and the exit code. A test sets the page first, starts the
 * check by the button or by ManualUpdateCheck, and then calls WaitForReads, because the outcome is
 * known only once the page read has come back. The fixture's host records what the window shows,
 * and these lists grow until a test clears them. A check also locks the button; UpdateUnlockTick
 * releases it, so tests that loop call it at the end of a round.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "shell_fixture.h"

namespace lanyue::test {
namespace {

class ManualUpdateTest : public ShellTest {
protected:
    // Shows the main window after the base set-up, because a later test checks that it is still
    // visible while the choice window is open.
    void SetUp() override {
        ShellTest::SetUp();
        Window().show();
    }
    QPushButton* UpdateButton() { return Find<QPushButton>("按钮5"); }
};

TEST_F(ManualUpdateTest, OneCheckPerTenSeconds) {
    SetPage(UpdatePage("3.11.12"));
    UpdateButton()->click();
    WaitForReads();
    EXPECT_EQ(PageHits(), 1);
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].text, "已是最新版本，软件一般周五 五点后更新，到时再来看看吧");
    EXPECT_EQ(host.notices[0].durationMs, 3000);
    EXPECT_FALSE(UpdateButton()->isEnabled());
    auto* lock = Find<QTimer>("时钟19");
    EXPECT_TRUE(lock->isActive());
    EXPECT_EQ(lock->interval(), 10000);

    // The button is disabled, so this click has no effect: page hits and notices both stay at 1.
    UpdateButton()->click();
    WaitForReads();
    EXPECT_EQ(PageHits(), 1);
    EXPECT_EQ(host.notices.size(), 1u);

    // Calls the timer's handler directly, which spares the test the ten seconds of the lock.
    Window().UpdateUnlockTick();
    EXPECT_TRUE(UpdateButton()->isEnabled());
    EXPECT_FALSE(lock->isActive());
    UpdateButton()->click();
    WaitForReads();
    EXPECT_EQ(PageHits(), 2);
    EXPECT_EQ(host.notices.size(), 2u);
}

TEST_F(ManualUpdateTest, RefreshKeepsTheNoticeAndTheLinkLabel) {
    SetPage(UpdatePage("3.11.12", "pan.example.net/s/1new", "新公告"));
    UpdateButton()->click();
    WaitForReads();
    EXPECT_EQ(Find<QLabel>("标签28")->text(), "3.11.12");
    EXPECT_EQ(state.PermanentLink(), "http://pan.example.net/s/1new");
    EXPECT_EQ(Find<QLabel>("标签2")->text(), "");
    EXPECT_EQ(Find<QLabel>("标签13")->text(), "公告栏");
    EXPECT_FALSE(Find<QTimer>("时钟16")->isActive());
}

TEST_F(ManualUpdateTest, NewVersionEitherAnswerOpensTheChoiceWindow) {
    for (Answer answer : {Answer::No, Answer::Yes}) {
        SetPage(UpdatePage("3.12.1"));
        host.messages.clear();
        host.exitCodes.clear();
        host.messageAnswers = {answer};
        QString opened;
        bool mainVisible = false;
        // Must be set before the check starts, since the modal window opens while the check is
        // running. Closing it lets the check go on to the exit.
        OnNextModal([&](QWidget* modal) {
            opened = modal->objectName();
            mainVisible = Window().isVisible();
            modal->close();
        });
        Window().ManualUpdateCheck();
        WaitForReads();
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(
            host.messages[0].text,
            "发现新版本，是否下载\r\n\r\n更新信息：\r\n\r\n1：第1条\r\n\r\n2：第2条\r\n3：第3条\r\n4：第4条"
            "\r\n5：第5条\r\n6：第6条\r\n7：第7条\r\n8：第8条\r\n9：第9条\r\n10：第10条");
        EXPECT_EQ(host.messages[0].flags, MessageFlags::YesNoInformation);
        EXPECT_EQ(host.messages[0].title, "由：墨川 提供下载");
        EXPECT_EQ(opened, "UpdateChoiceWindow");
        EXPECT_TRUE(mainVisible);
        // Exit code 0 is requested once after the choice window closes, for No as well as for Yes.
        EXPECT_EQ(host.exitCodes, std::vector<int>{0});
        Window().UpdateUnlockTick();
    }
}

// An older release online is no update: it is never offered, whatever the page says of it.
TEST_F(ManualUpdateTest, AnOlderVersionOnlineIsNotOffered) {
    // A choice window opened all the same is recorded and closed, so that the check ends.
    QStringList opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened << modal->objectName();
            modal->close();
        }
    });
    closer.start(10);
    // Version parts must compare as numbers: as text "3.9.99" would sort after "3.11.12", because
    // 9 follows 1, yet 9 is less than 11.
    for (const char* online : {"3.10.1", "3.11.11", "3.9.99"}) {
        SCOPED_TRACE(online);
        SetPage(UpdatePage(online));
        host.notices.clear();
        Window().ManualUpdateCheck();
        WaitForReads();
        EXPECT_TRUE(host.messages.empty());
        EXPECT_TRUE(opened.isEmpty()) << opened.join(", ").toStdString();
        ASSERT_EQ(host.notices.size(), 1u);
        EXPECT_EQ(host.notices[0].text, "已是最新版本，软件一般周五 五点后更新，到时再来看看吧");
        EXPECT_TRUE(host.exitCodes.empty());
        Window().UpdateUnlockTick();
    }
}

TEST_F(ManualUpdateTest, UnreadPageReportsTheNetworkInsteadOfAnEmptyVersion) {
    // An empty page yields no version, and that must not count as one that differs from the
    // installed version.
    SetPage("");
    Window().ManualUpdateCheck();
    WaitForReads();
    EXPECT_TRUE(host.messages.empty());
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].text, "电脑好像未连接到互联网吧？");
    EXPECT_EQ(host.notices[0].style.background, 255u);
    EXPECT_EQ(host.notices[0].style.textColour, 16711680u);
    EXPECT_TRUE(host.exitCodes.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace lanyue::test
