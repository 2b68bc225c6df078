/*
 * Drives the roll-down software menu through the widgets of the loaded main window. SetUp looks up
 * the menu, its two buttons and the collapse timer; the tests then click the buttons and call
 * SoftwareMenuTick themselves rather than wait 18 seconds for it. A choice in the menu comes out
 * as a signal carrying group and item index. The last test skips the widgets, hands two items
 * straight to ChooseSoftwareMenuItem and reads the messages the host recorded.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <QToolBox>

#include "core/centre/software_menu.h"
#include "gui/centre/open_centre_windows.h"
#include "shell_fixture.h"

namespace lanyue {
namespace {

class SoftwareMenuTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        StartAndLoad();
        menu = Find<QToolBox>("卷帘式菜单1");
        expand = Find<QPushButton>("按钮9");
        collapse = Find<QPushButton>("按钮6");
        collapseTimer = Find<QTimer>("时钟10");
        // isVisible() is false for a child of a hidden window, so without this Expanded() could
        // not hold.
        Window().show();
    }
    // Both helpers check all three widgets, so a half-switched menu counts as neither expanded nor
    // collapsed.
    bool Expanded() const { return menu->isVisible() && collapse->isVisible() && !expand->isVisible(); }
    bool Collapsed() const { return !menu->isVisible() && !collapse->isVisible() && expand->isVisible(); }

    QToolBox* menu = nullptr;
    QPushButton* expand = nullptr;
    QPushButton* collapse = nullptr;
    QTimer* collapseTimer = nullptr;
};

TEST_F(SoftwareMenuTest, ExpandingRollsTheMenuDownOpensTheCentreAndArmsTheCollapse) {
    EXPECT_TRUE(Collapsed());
    EXPECT_FALSE(collapseTimer->isActive());
    int centreOpened = 0;
    QObject::connect(&Window(), &MainWindow::softwareCentreChosen, [&] { ++centreOpened; });
    expand->click();
    EXPECT_EQ(centreOpened, 1);
    EXPECT_TRUE(Expanded());
    EXPECT_TRUE(collapseTimer->isActive());
    EXPECT_EQ(collapseTimer->interval(), 18000);
    // Read right after the click, before the roll has had time to reach its full height.
    EXPECT_LT(menu->height(), 216) << "the menu rolls down";
    ASSERT_TRUE(WaitFor([&] { return menu->height() == 216; }));
    EXPECT_EQ(menu->geometry(), QRect(624, 72, 128, 216));

    // the 18 s tick rolls it up even while nobody touches it
    Window().SoftwareMenuTick();
    EXPECT_TRUE(Collapsed());
    EXPECT_FALSE(collapseTimer->isActive());
}

TEST_F(SoftwareMenuTest, CollapsingEarlyLeavesNothingForTheLaterTick) {
    expand->click();
    collapse->click();  // while it still rolls
    EXPECT_TRUE(Collapsed());
    Window().SoftwareMenuTick();
    EXPECT_TRUE(Collapsed());
    // The second roll starts after one that was interrupted. If the height reached at the
    // interruption became the new target, the menu would stop short of 216.
    expand->click();
    ASSERT_TRUE(WaitFor([&] { return menu->height() == 216; })) << "a cut-short roll keeps the full height";
}

TEST_F(SoftwareMenuTest, TheMenuOffersTwoGroupsAndTellsWhichItemWasChosen) {
    ASSERT_EQ(menu->count(), 2);
    EXPECT_EQ(menu->itemText(0), "电脑必备软件");
    EXPECT_EQ(menu->itemText(1), "手机必备软件");
    QStringList captions;
    for (int g = 0; g < 2; ++g) {
        for (auto* item : menu->widget(g)->findChildren<QPushButton*>()) captions << item->text();
    }
    // The flat list fixes order as well as content: five captions of group 0, then two of group 1.
    // PPVT影院 is therefore seventh here but item 1 of group 1 in the signal below.
    EXPECT_EQ(captions, (QStringList{"解压与压缩软件", "看图工具", "加速浏览器", "QQ电脑管家",
                                     "卡巴斯基反病毒软件", "2345手机浏览器", "PPVT影院"}));
    std::vector<std::pair<int, int>> chosen;
    QObject::connect(&Window(), &MainWindow::softwareMenuItemChosen,
                     [&](int group, int item) { chosen.emplace_back(group, item); });
    menu->widget(0)->findChild<QPushButton*>("看图工具")->click();
    menu->widget(1)->findChild<QPushButton*>("PPVT影院")->click();
    EXPECT_EQ(chosen, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
}

TEST_F(SoftwareMenuTest, TheWithdrawnAndUnfinishedItemsOnlySaySo) {
    const auto groups = SoftwareMenuGroups();
    ChooseSoftwareMenuItem(host, state, &Window(), groups[0].items[4], "/nonexistent");
    ChooseSoftwareMenuItem(host, state, &Window(), groups[1].items[1], "/nonexistent");
    EXPECT_TRUE(host.modals.empty());
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, "该软件已下架，不再提供下载");
    EXPECT_EQ(host.messages[0].flags, MessageFlags::Stop);  // an error: the error icon
    EXPECT_EQ(host.messages[0].title, "错误");
    EXPECT_EQ(host.messages[1].text, "正在开发中......");
    EXPECT_EQ(host.messages[1].flags, MessageFlags::Information);
    EXPECT_EQ(host.messages[1].title, "墨川     提示你");
}

}  // namespace
}  // namespace lanyue
