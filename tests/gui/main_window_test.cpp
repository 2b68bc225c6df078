/*
 * Checks the main window's controls with a scripted host behind them: their places and captions at
 * start, the signals and host calls they cause, the skins, and the effects run by timers. Mouse
 * events are sent straight to a widget, and timer work is run by calling the tick method or
 * raising the timer's signal, so the tests need not wait for the intervals. The cover and link
 * tests go through StartAndLoad first, because they need the update page; the others use the
 * window as the fixture builds it.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "gui/host/windows_colour.h"
#include "gui/look/skins.h"
#include "shell_fixture.h"

namespace lanyue::test {
namespace {

// Labels and picture boxes have no click(), so they get a press in their middle. The handler runs
// before this returns; if it opens a modal window, the call lasts until that is closed.
void Press(QWidget* widget) {
    QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

void MouseMove(QWidget* widget) {
    QPointF at(5, 5);
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

class MainWindowTest : public ShellTest {};

TEST_F(MainWindowTest, ControlsCarryTheirFormNamesPlacesAndCaptions) {
    EXPECT_EQ(Window().size(), QSize(760, 422));
    EXPECT_EQ(Window().pos(), QPoint(50, 50));
    EXPECT_FALSE(Window().isVisible());
    const struct {
        const char* name;
        const char* caption;
        bool shown;
    } buttons[] = {
        {"按钮1", "小米1/小米1S", true},
        {"按钮2", "小米2/小米2S", true},
        {"按钮3", "小米2A", true},
        {"按钮15", "小米3", true},
        {"按钮7", "红米（移动）", true},
        {"按钮18", "红米（联通）", true},
        {"按钮4", "刷机工具下载", true},
        {"按钮5", "点击手动更新", true},
        {"按钮8", "论坛附件（下载器）", true},
        {"按钮16", "刷机教程（视频）", false},
        {"按钮17", "小米论坛专用浏览器", false},
        {"按钮9", "展开必备软件", true},
        {"按钮6", "收起必备软件", false},
    };
    for (const auto& b : buttons) {
        auto* button = Find<QPushButton>(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption)) << b.name;
        // The window itself is hidden here, which makes isVisible false for its controls;
        // isVisibleTo tells what would show once the window does.
        EXPECT_EQ(button->isVisibleTo(&Window()), b.shown) << b.name;
    }
    const struct {
        const char* name;
        const char* text;
        bool shown;
    } labels[] = {
        {"标签1", "本软件由【墨川】编译", true},
        {"标签4", "软件版本", true},
        {"标签30", "3.11.12", true},
        {"标签5", "", false},
        {"标签13", "公告栏", true},
        {"标签15", "建议反馈", true},
        {"标签16", "网址已复制到剪切板", false},
        {"标签28", "网络版本显示器", false},
        {"标签19", "用户名", true},
        {"标签20", "用户组", true},
        {"标签7", "经验", true},
        {"标签12", "活动币", true},
    };
    for (const auto& l : labels) {
        auto* label = Find<QLabel>(l.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text)) << l.name;
        EXPECT_EQ(label->isVisibleTo(&Window()), l.shown) << l.name;
    }
    EXPECT_FALSE(Find("卷帘式菜单1")->isVisibleTo(&Window()));
    EXPECT_EQ(Find("标签14")->geometry(), QRect(0, 360, 760, 24));
    EXPECT_EQ(Find("按钮9")->geometry(), QRect(624, 40, 128, 32));
    // Starts beyond the right edge of the 760 wide window, out of sight.
    EXPECT_GE(Find("标签3")->x(), 760);
    EXPECT_EQ(Find<QComboBox>("组合框1")->currentText(), "更换皮肤");
}

TEST_F(MainWindowTest, BothControlsOfAPairChooseTheSameModel) {
    std::vector<int> models;
    int tools = 0;
    QObject::connect(&Window(), &MainWindow::modelChosen, [&](int model) { models.push_back(model); });
    QObject::connect(&Window(), &MainWindow::flashToolsChosen, [&] { ++tools; });
    const struct {
        const char* button;
        const char* picture;
        bool pictureBox;
    } pairs[] = {
        {"按钮1", "图形按钮3", false},  {"按钮2", "图形按钮2", false}, {"按钮3", "图形按钮4", false},
        {"按钮15", "图形按钮6", false}, {"按钮7", "图片框3", true},    {"按钮18", "图片框8", true},
    };
    // The row number is the model number. Each round adds two entries, so after model 2 there are
    // 6, and entries 4 and 5 are both 2.
    for (int model = 0; model < 6; ++model) {
        Find<QPushButton>(pairs[model].button)->click();
        if (pairs[model].pictureBox) {
            Press(Find(pairs[model].picture));
        } else {
            Find<QAbstractButton>(pairs[model].picture)->click();
        }
        ASSERT_EQ(models.size(), 2u * (model + 1));
        EXPECT_EQ(models[2 * model], model);
        EXPECT_EQ(models[2 * model + 1], model);
    }
    Find<QPushButton>("按钮4")->click();
    Press(Find("图片框1"));
    EXPECT_EQ(tools, 2);
    EXPECT_EQ(models.size(), 12u);
}

TEST_F(MainWindowTest, CoverTimerSwapsPicturesForButtonsAndPings) {
    SetPage(UpdatePage("3.11.12"));
    StartAndLoad();
    Window().show();
    Window().CoverTimerTick();
    EXPECT_FALSE(Find<QTimer>("时钟1")->isActive());
    EXPECT_FALSE(Find("图片框6")->isVisible());
    EXPECT_FALSE(Find("图片框7")->isVisible());
    EXPECT_TRUE(Find("按钮16")->isVisible());
    EXPECT_TRUE(Find("按钮17")->isVisible());
    // The ping arrives while this thread sleeps, so the loop polls for up to 500 x 10 ms, 5
    // seconds, and stops at the first one.
    for (int i = 0; i < 500 && Pings().empty(); ++i) QThread::msleep(10);
    EXPECT_EQ(Pings(), std::vector<std::string>{"id=12345&sx=2&ys=19"});
}

TEST_F(MainWindowTest, MinimisingGoesToTheTrayAndKindOneBringsItBack) {
    Window().show();
    Window().setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_FALSE(Window().isVisible());
    ASSERT_EQ(host.trayIcons.count(&Window()), 1u);
    EXPECT_EQ(host.trayIcons[&Window()], "已最小化到托盘");
    EXPECT_EQ(host.sounds, std::vector<Sound>{Sound::Click});

    host.ClickTray(&Window(), TrayEvent::DoubleClick);  // only a click counts
    EXPECT_FALSE(Window().isVisible());
    EXPECT_EQ(host.trayIcons.count(&Window()), 1u);

    host.ClickTray(&Window(), TrayEvent::Click);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(Window().isMinimized());
    EXPECT_EQ(host.trayIcons.count(&Window()), 0u);
    // One sound for going to the tray and one for coming back; the double click added none.
    EXPECT_EQ(host.sounds, (std::vector<Sound>{Sound::Click, Sound::Click}));
}

TEST_F(MainWindowTest, WithoutATrayMinimisingKeepsTheWindowReachable) {
    host.trayAvailable = false;
    Window().show();
    Window().setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    // With no tray icon to click, a hidden window could not be brought back, so it stays an
    // ordinary minimised one.
    EXPECT_TRUE(Window().isVisible());
    EXPECT_TRUE(Window().isMinimized());
    EXPECT_TRUE(host.trayIcons.empty());
    EXPECT_EQ(host.sounds, std::vector<Sound>{Sound::Click});
}

TEST_F(MainWindowTest, OtherPlacementsAreIgnored) {
    Window().show();
    Window().PlacementChanged(1);
    Window().PlacementChanged(3);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_TRUE(host.trayIcons.empty());
    EXPECT_TRUE(host.sounds.empty());
}

TEST_F(MainWindowTest, ClosingTheMainWindowEndsTheProgramWithZero) {
    Window().show();
    Window().close();
    EXPECT_EQ(host.exitCodes, std::vector<int>{0});
}

TEST_F(MainWindowTest, AboutWindowOpensOncePerRun) {
    Window().show();
    int opened = 0;
    QString secondLine;
    // Set before the press, which does not return until the handler has closed the window.
    OnNextModal([&](QWidget* modal) {
        ++opened;
        EXPECT_EQ(modal->objectName(), "AboutWindow");
        EXPECT_EQ(modal->size(), QSize(230, 124));
        modal->close();
    });
    Press(Find("标签1"));
    EXPECT_EQ(opened, 1);
    // A disabled Qt widget does not act on mouse presses, so the second press below has no effect.
    EXPECT_FALSE(Find("标签1")->isEnabled());

    Press(Find("标签1"));
    QApplication::processEvents();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowTest, SkinChooserAppliesAndReturnsToThePrompt) {
    auto* chooser = Find<QComboBox>("组合框1");
    // The prompt at 0 plus 33 skins, so that an entry's index is also its skin number. The
    // trailing tabs below are part of the entries' text.
    ASSERT_EQ(chooser->count(), 34);
    EXPECT_EQ(chooser->itemText(0), "更换皮肤");
    EXPECT_EQ(chooser->itemText(7), "7_炫绿");
    EXPECT_EQ(chooser->itemText(12), "12_asus\t");
    EXPECT_EQ(chooser->itemText(17), "17_darkroyale\t");
    EXPECT_EQ(chooser->itemText(27), "27_pixos\t");
    EXPECT_EQ(chooser->itemText(28), "28_qqgame\t");
    EXPECT_EQ(chooser->itemText(33), "33_xmp");

    // 13 comes twice: as the chooser goes back to 0, the same skin can be picked again.
    for (int index : {13, 13, 1, 33}) {
        chooser->setCurrentIndex(index);
        // setCurrentIndex does not raise activated, which Qt keeps for a choice by the user, so it
        // is sent by hand.
        emit chooser->activated(index);
        EXPECT_EQ(qApp->styleSheet(), SkinStyleSheet(index)) << index;
        EXPECT_EQ(chooser->currentIndex(), 0);
    }
    // Choosing the prompt itself brings back skin 7, the one in force at start.
    chooser->setCurrentIndex(0);
    emit chooser->activated(0);
    EXPECT_EQ(qApp->styleSheet(), SkinStyleSheet(7));
    EXPECT_EQ(chooser->currentIndex(), 0);
}

TEST(Skins, ThirtyThreeDistinctSheetsAndNoneOutside) {
    QSet<QString> sheets;
    for (int n = 1; n <= 33; ++n) {
        QString sheet = SkinStyleSheet(n);
        EXPECT_FALSE(sheet.contains('@')) << n;  // every colour slot filled
        sheets.insert(sheet);
    }
    // A set keeps equal strings once, so 33 entries mean that no two skins are alike. 0 and 34 lie
    // just outside the range and give an empty sheet.
    EXPECT_EQ(sheets.size(), 33);
    EXPECT_TRUE(SkinStyleSheet(0).isEmpty());
    EXPECT_TRUE(SkinStyleSheet(34).isEmpty());
}

TEST_F(MainWindowTest, HoverNudgesEachPairAndItsTimerPutsItBack) {
    const struct {
        const char* picture;
        const char* button;
        int rest, hover;
        const char* timer;
    } pairs[] = {
        {"图形按钮3", "按钮1", 24, 22, "时钟5"},   {"图形按钮2", "按钮2", 136, 134, "时钟6"},
        {"图形按钮4", "按钮3", 240, 238, "时钟7"}, {"图形按钮6", "按钮15", 344, 342, "时钟18"},
        {"图片框3", "按钮7", 448, 446, "时钟8"},   {"图片框8", "按钮18", 552, 550, "时钟20"},
        {"图片框1", "按钮4", 656, 654, "时钟9"},
    };
    for (int i = 0; i < 7; ++i) {
        const auto& p = pairs[i];
        QWidget* picture = Find(p.picture);
        QWidget* button = Find(p.button);
        auto* timer = Find<QTimer>(p.timer);
        EXPECT_TRUE(timer->isActive()) << p.timer;
        EXPECT_EQ(timer->interval(), 100) << p.timer;
        EXPECT_EQ(picture->x(), p.rest);

        // Picture and button take turns by row, so hovering over either kind is covered; both must
        // move, in row 0 from 24 to 22.
        MouseMove(i % 2 ? button : picture);
        EXPECT_EQ(picture->x(), p.hover) << p.picture;
        EXPECT_EQ(button->x(), p.hover) << p.button;
        // Raises the timer's signal at once, so its slots run without the 100 ms wait.
        QMetaObject::invokeMethod(timer, "timeout");  // the pair's tick
        EXPECT_EQ(picture->x(), p.rest) << p.picture;
        EXPECT_EQ(button->x(), p.rest) << p.button;

        button->move(p.rest + 5, button->y());        // the tick only acts on a picture at its hover place
        QMetaObject::invokeMethod(timer, "timeout");  // the pair's tick
        // In row 0 the button stands at 29 while the picture rests at 24, not at 22, so the tick
        // leaves it there.
        EXPECT_EQ(button->x(), p.rest + 5);
        button->move(p.rest, button->y());
    }
}

TEST_F(MainWindowTest, SignatureFlickersThroughColourValues9000To10000) {
    Window().show();
    auto* signature = Find<QLabel>("标签1");
    EXPECT_EQ(Find<QTimer>("时钟3")->interval(), 200);
    QSet<unsigned> seen;
    for (int i = 0; i < 60; ++i) {
        Window().SignatureFlickerTick();
        // Style changes reach the palette when the widget is polished, so reading it without this
        // could give the previous colour.
        signature->ensurePolished();
        unsigned value = ToWindowsColour(signature->palette().color(QPalette::WindowText));
        // A Windows colour keeps red in the lowest byte, then green: 9000 is 35 x 256 + 40, so red
        // 40, green 35 and no blue.
        EXPECT_GE(value, 9000u);
        EXPECT_LE(value, 10000u);
        seen.insert(value);
    }
    // The shades are not known beforehand; more than 5 different ones in 60 ticks is enough to
    // show that the colour changes.
    EXPECT_GT(seen.size(), 5);
}

// On the dark skins the flicker's dark shades turn light, keeping their hue; the light skins
// show the values themselves.
TEST_F(MainWindowTest, TheSignatureStaysReadableOnDarkSkins) {
    Window().show();
    auto* signature = Find<QLabel>("标签1");
    for (int skin : {8, 9, 17, 24}) {
        SCOPED_TRACE(skin);
        ApplySkin(skin);
        Window().SignatureFlickerTick();
        signature->ensurePolished();
        // Values from 9000 to 10000 have no blue, so even with red at 255 their lightness is at
        // most 0.5; more than 0.6 needs the lightening.
        EXPECT_GT(signature->palette().color(QPalette::WindowText).lightnessF(), 0.6);
    }
    ApplySkin(33);
    Window().SignatureFlickerTick();
    signature->ensurePolished();
    const unsigned value = ToWindowsColour(signature->palette().color(QPalette::WindowText));
    EXPECT_GE(value, 9000u);
    EXPECT_LE(value, 10000u);
    // The skin belongs to the whole application and would stay for the tests that follow.
    ApplySkin(kStartSkin);
}

TEST_F(MainWindowTest, LinkLabelCopiesTheLinkForTwoSeconds) {
    SetPage(UpdatePage("3.11.12", "pan.example.net/s/1xyz"));
    StartAndLoad();
    Window().show();
    Press(Find("标签2"));
    // The test hands over the link without a scheme, and the copied text has it in front.
    EXPECT_EQ(host.clipboard, "http://pan.example.net/s/1xyz");
    EXPECT_FALSE(Find("标签2")->isVisible());
    EXPECT_TRUE(Find("标签16")->isVisible());
    auto* timer = Find<QTimer>("时钟21");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 2000);

    Window().LinkCopiedTick();
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(Find("标签2")->isVisible());
    EXPECT_FALSE(Find("标签16")->isVisible());
}

TEST_F(MainWindowTest, UpToDateLabelAndContactEntries) {
    Window().show();
    Window().ShowUpToDateLabel();
    Press(Find("标签5"));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "已是最新版本，软件一般周五 五点后更新，到时再来看看吧");
    EXPECT_EQ(host.messages[0].flags, MessageFlags::Information);
    EXPECT_EQ(host.messages[0].title, "墨川  提示你");

    Press(Find("标签15"));
    Press(Find("图片框5"));
    // The label and the picture lead to the same address, so it is listed twice.
    EXPECT_EQ(host.openedAddresses,
              QStringList({"http://contact.example/lanyue", "http://contact.example/lanyue"}));
}

}  // namespace
}  // namespace lanyue::test
