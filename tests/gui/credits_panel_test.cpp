/*
 * Drives a forum credits panel against a scripted forum world and checks what its labels, avatar
 * and timers show. The fixture points the endpoints at that world, and each test sets up the
 * world's state before it triggers a load, either through LoadAndWait or through the panel's tick
 * methods. Results are read back from the window by widget object name, so the tests depend on
 * those names.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "core/forum/forum_credits.h"
#include "core/forum_test_env.h"
#include "forum_world.h"
#include "gui/forum/credits_panel.h"
#include "wait_for.h"

namespace lanyue::test {
namespace {

class CreditsPanelTest : public ::testing::Test {
protected:
    void SetUp() override { window.resize(760, 422); }

    // The label must exist: the findChild result is dereferenced unchecked.
    QString Text(const char* name) { return window.findChild<QLabel*>(QString::fromUtf8(name))->text(); }
    QTimer* Timer(const char* name) { return window.findChild<QTimer*>(QString::fromUtf8(name)); }
    void LoadAndWait() {
        panel->Load();
        ASSERT_TRUE(WaitFor([this] { return !panel->Loading(); }));
    }

    ScopedDataHome home;
    ForumWorld world;
    // Declared after world because its initializer calls world.Addresses(); members are built in
    // declaration order and destroyed in reverse, so window goes before the endpoints and the
    // world.
    ScopedEndpoints endpoints{world.Addresses()};
    QWidget window;
    ForumCreditsPanel* panel = new ForumCreditsPanel(&window);
};

TEST_F(CreditsPanelTest, ASignedInMemberFillsEveryLabelAndTheAvatar) {
    world.SignInWithWebAccess();
    LoadAndWait();
    EXPECT_EQ(Text("标签19"), "你的用户名：  墨川");
    EXPECT_EQ(Text("标签20"), "你的用户组：  小米粉丝");
    const char* labels[] = {"标签7", "标签8", "标签9", "标签10", "标签11", "标签12"};
    const char* shown[] = {"经验:1234", "积分:567", "威望:12", "掌声:3", "米粒:89", "活动币: 5"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Text(labels[i]), QString::fromUtf8(shown[i])) << labels[i];
    QPixmap avatar = window.findChild<QLabel*>("图片框4")->pixmap();
    EXPECT_EQ(avatar.size(), QSize(20, 20));
}

// The group comes from a plain-HTTP page: markup in it is shown as its characters.
TEST_F(CreditsPanelTest, MarkupInTheGroupIsShownAsText) {
    const std::string group = "<img src=\"http://evil.example/x.png\"><a href=\"http://evil.example/\">点我";
    world.SetUserGroup(group);
    world.SignInWithWebAccess();
    LoadAndWait();
    auto* label = window.findChild<QLabel*>("标签20");
    EXPECT_EQ(label->text(), QString::fromUtf8("你的用户组：  ") + QString::fromStdString(group));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    for (const char* name : {"标签19", "标签7", "标签12"})
        EXPECT_EQ(window.findChild<QLabel*>(name)->textFormat(), Qt::PlainText) << name;
}

TEST_F(CreditsPanelTest, AGuestSeesThePrefixesAlone) {
    LoadAndWait();
    EXPECT_EQ(Text("标签19"), "你的用户名：  ");
    EXPECT_EQ(Text("标签20"), "你的用户组：  ");
    EXPECT_EQ(Text("标签7"), "经验:");
    EXPECT_EQ(Text("标签12"), "活动币: ");
    EXPECT_TRUE(window.findChild<QLabel*>("图片框4")->pixmap().isNull());
}

TEST_F(CreditsPanelTest, TheWatchdogStartsOneLoadAndNoMoreWhileItIsUnderWay) {
    world.SignInWithWebAccess();
    // Holds the reply back so that the load stays under way until Release().
    world.Stall();
    // Before any load the placeholder makes the watchdog arm the one-shot reload.
    panel->WatchdogTick();
    ASSERT_TRUE(Timer("时钟12")->isActive());
    panel->ReloadTick();
    EXPECT_FALSE(Timer("时钟12")->isActive());
    ASSERT_TRUE(WaitFor([this] { return world.CreditHits() == 1; }));

    // The page is still on its way and "用户名" still shows: the timers keep ticking.
    for (int i = 0; i < 50; ++i) {
        // Each round invites another request; the hit count must still be 1 afterwards.
        panel->WatchdogTick();
        panel->ReloadTick();
    }
    panel->Load();
    // The predicate is never true, so this simply waits out the 300 ms, and the result is ignored.
    WaitFor([] { return false; }, 300);  // the real 1 ms timers tick meanwhile
    EXPECT_EQ(Text("标签19"), "用户名");
    EXPECT_EQ(world.CreditHits(), 1);

    world.Release();
    // Waits for both the new text and the end of loading, so the tick below meets a finished
    // panel.
    ASSERT_TRUE(WaitFor([this] { return Text("标签19") != "用户名" && !panel->Loading(); }));
    EXPECT_EQ(Text("标签19"), "你的用户名：  墨川");
    // With the placeholder gone, this tick must not arm 时钟12 again.
    panel->WatchdogTick();
    WaitFor([] { return false; }, 100);
    EXPECT_FALSE(Timer("时钟12")->isActive());
    EXPECT_EQ(world.CreditHits(), 1);
}

}  // namespace
}  // namespace lanyue::test
