/*
 * Checks the scrolling notice in two layers: first the pure arithmetic of MarqueeWidth and
 * NextMarqueeLeft, then the window that applies it to its label. The window tests call
 * MarqueeScroll and MarqueeRefresh directly instead of waiting for the timers, so each call moves
 * the label by one known step. A refresh reads the page in the background, so WaitForReads must
 * come before the label is checked.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QTimer>

#include "core/text/gbk.h"
#include "gui/update/marquee.h"
#include "shell_fixture.h"

namespace lanyue::test {
namespace {

QString Chinese(int count) {
    return QString(count, QChar(0x6F9C));
}  // 澜

// A Chinese character takes two bytes in GBK and an ASCII one takes one: 10 characters give 20 * 6
// = 120, and the six of "MIUI 5" give 36.
TEST(Marquee, WidthIsSixPixelsPerGbByte) {
    EXPECT_EQ(MarqueeWidth(Chinese(10)), 120);
    EXPECT_EQ(MarqueeWidth(Chinese(41)), 492);
    EXPECT_EQ(MarqueeWidth("MIUI 5"), 36);
    EXPECT_EQ(MarqueeWidth(""), 0);
}

TEST(Marquee, WrapsWhenTheRightEndReachesTheLeftBorder) {
    const struct {
        int left, width, next;
    } cases[] = {
        {240, 80, 239},    {-119, 120, -120}, {-120, 120, 556},
        {-491, 492, -492}, {-492, 492, 556},  {-121, 120, 556},  // a right end already left of 0 wraps too
        {-300, 36, 556},                                         // as after a reload that shortened the text
        {1, 0, 0},         {0, 0, 556},
    };
    // The label steps left by one while left + width is above 0, and otherwise restarts at 556.
    // With width 120, left -119 has its right end at 1 and moves to -120; left -120 has it at 0
    // and wraps.
    for (const auto& c : cases)
        EXPECT_EQ(NextMarqueeLeft(c.left, c.width), c.next) << c.left << " " << c.width;
}

class MarqueeWindowTest : public ShellTest {};

TEST_F(MarqueeWindowTest, StartupLoadStartsScrollingAndTheLabelWraps) {
    auto* notice = Find<QLabel>("标签13");
    auto* scroll = Find<QTimer>("时钟16");
    EXPECT_EQ(notice->text(), "公告栏");
    EXPECT_EQ(notice->geometry(), QRect(240, 360, 80, 24));
    EXPECT_FALSE(scroll->isActive());

    SetPage(UpdatePage("3.11.12", "x", "十个汉字的一条公告栏"));
    InfoPage page;
    ASSERT_EQ(LoadInfoPage(page), InfoLoadOutcome::Loaded);
    Window().ShowLoadedInfo(std::move(page));
    EXPECT_EQ(notice->text(), "十个汉字的一条公告栏");
    EXPECT_TRUE(scroll->isActive());
    EXPECT_EQ(scroll->interval(), 30);

    Window().MarqueeScroll();
    // The width follows the new text, 10 characters * 12 pixels, and no longer the initial 80.
    EXPECT_EQ(notice->width(), 120);
    EXPECT_EQ(notice->x(), 239);
    notice->move(-119, notice->y());
    Window().MarqueeScroll();
    EXPECT_EQ(notice->x(), -120);
    Window().MarqueeScroll();
    EXPECT_EQ(notice->x(), 556);
}

TEST_F(MarqueeWindowTest, RefreshReplacesTextAndPageWithoutMovingTheLabel) {
    SetPage(UpdatePage("3.11.12", "x", "新公告"));
    auto* notice = Find<QLabel>("标签13");
    auto* reload = Find<QTimer>("时钟17");
    EXPECT_TRUE(reload->isActive());
    EXPECT_EQ(reload->interval(), 60000);
    // Any place other than the start will do: it shows that the refresh leaves the position alone.
    notice->move(100, notice->y());

    Window().MarqueeRefresh();
    WaitForReads();
    EXPECT_EQ(notice->text(), "新公告");
    EXPECT_EQ(notice->width(), 36);
    EXPECT_EQ(notice->x(), 100);
    // The strip runs at 20 ms after a refresh, against 30 ms after the startup load.
    EXPECT_EQ(Find<QTimer>("时钟16")->interval(), 20);
    EXPECT_TRUE(Find<QTimer>("时钟16")->isActive());
    // The state holds the page as GBK bytes, so the text sought is converted as well.
    EXPECT_NE(Window().GetState().infoPage.text.find(Gbk("ROM滚动条信息：新公告")), std::string::npos);

    SetPage("");  // the page is gone: the notice empties, the strip keeps running
    Window().MarqueeRefresh();
    WaitForReads();
    EXPECT_EQ(notice->text(), "");
    EXPECT_EQ(notice->width(), 0);
    EXPECT_TRUE(Window().GetState().infoPage.text.empty());
    EXPECT_TRUE(Find<QTimer>("时钟16")->isActive());
}

}  // namespace
}  // namespace lanyue::test
