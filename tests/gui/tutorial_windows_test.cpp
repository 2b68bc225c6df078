/*
 * Walks through the choice window and its four video windows in the nested order in which a user
 * meets them. Opening a window blocks until it is closed, so a step is queued with WhenShown
 * before the call that blocks and runs from inside that call. The outer step works on the choice
 * window and queues an inner step for each video, which closes the video window and so lets the
 * outer step go on. The requests recorded by the test world tell which player page was loaded.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "gui/forum/tutorial_windows.h"
#include "gui/host/qt_host.h"
#include "web_fixture.h"

namespace lanyue::test {
namespace {

class TutorialWindowsTest : public WebTest {};

// Hidden windows are skipped, because the choice window still exists while a video window covers
// for it.
QWidget* TopLevel(const char* objectName) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == objectName) return top;
    return nullptr;
}

// Waits for a visible top-level window and acts on it, from inside the modal waits.
void WhenShown(const char* objectName, std::function<void(QWidget*)> action) {
    // The zero timer fires in the event loop of the window opened next, so WhenShown has to come
    // before the blocking call. That call also keeps the caller's variables alive, which lets the
    // actions capture them by reference.
    QTimer::singleShot(0, [objectName, action] {
        QWidget* found = nullptr;
        EXPECT_TRUE(WaitFor([&] { return (found = TopLevel(objectName)) != nullptr; })) << objectName;
        if (found) action(found);
    });
}

TEST_F(TutorialWindowsTest, EachChoiceShowsItsVideoAndClosingLeadsBackStepByStep) {
    const struct {
        const char* button;
        const char* video;
    } choices[] = {{"按钮1", "XNTc2MzQ5NDQ4"},
                   {"按钮2", "XNTc2MzUwNDgw"},
                   {"按钮6", "XNTc2MzUwOTE2"},
                   {"按钮5", "XNTc2MzUwMDM2"}};
    int tutorialsSeen = 0;
    WhenShown("TutorialChoiceWindow", [&](QWidget* choice) {
        EXPECT_EQ(choice->windowTitle(), "选择手机型号和刷机方式");
        EXPECT_EQ(choice->size(), QSize(427, 264));
        for (const char* disabled : {"按钮3", "按钮4", "按钮7", "按钮8"}) {
            auto* button = Find<QPushButton>(choice, disabled);
            EXPECT_FALSE(button->isEnabled()) << disabled;
            button->click();  // does nothing
            EXPECT_TRUE(choice->isVisible());
        }
        for (const auto& c : choices) {
            WhenShown("VideoTutorialWindow", [&](QWidget* tutorial) {
                EXPECT_FALSE(choice->isVisible());
                EXPECT_TRUE(tutorial->windowFlags() & Qt::FramelessWindowHint);
                EXPECT_EQ(tutorial->size(), QSize(719, 480));
                auto* pane = Find<QWidget>(tutorial, "超文本浏览框1");
                // The pane is one pixel wider than its window of 719, so its last column is cut
                // off.
                EXPECT_EQ(pane->geometry(), QRect(0, 0, 720, 480));
                const std::string page = "/player/" + std::string(c.video) + ".html";
                // The page is loaded some time after the window appears, so the recorded requests
                // are polled.
                EXPECT_TRUE(WaitFor([&] {
                    for (const auto& seen : world.Requests())
                        if (seen.target == page) return true;
                    return false;
                })) << c.button;
                ++tutorialsSeen;
                Find<QPushButton>(tutorial, "按钮1")->click();  // 关闭窗口
            });
            Find<QPushButton>(choice, c.button)->click();  // returns when the tutorial is gone
            EXPECT_TRUE(choice->isVisible()) << "closing a tutorial brings back the choice";
        }
        // Ends the blocking OpenWindow call below.
        choice->close();
    });
    // As the browser process runs it; the main window's part is in browser_process_test.
    QtHost host;
    host.OpenWindow(new TutorialChoiceWindow(host, *module), {});
    // Proves that the inner step ran for all four choices; checks in a step that did not run could
    // not fail.
    EXPECT_EQ(tutorialsSeen, 4);
}

}  // namespace
}  // namespace lanyue::test
