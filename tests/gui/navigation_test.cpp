/*
 * Drives the main window by clicking its buttons and checks which window opens, whether the main
 * window stays visible behind it, and what is visible after it closes. A click blocks until the
 * opened window is gone, so each handler must be registered with OnNextModal before its click and
 * must close the window it receives. The handlers only record what they see in locals of the test,
 * and most expectations run after the click has returned.
 */
#include <gtest/gtest.h>
#include <QPushButton>

#include "core/rom/phone_model.h"
#include "gui/shell/navigation.h"
#include "gui/tools/assistant_download_window.h"
#include "gui/tools/flash_tools_window.h"
#include "gui/tools/tool_download_windows.h"
#include "shell_fixture.h"

namespace lanyue::test {
namespace {

class NavigationTest : public ShellTest {};

TEST_F(NavigationTest, EachModelButtonOpensItsModelWindowModally) {
    // Changes only romSite on a copy of the active endpoints, so the other addresses stay as they
    // were.
    Endpoints endpoints = ActiveEndpoints();
    endpoints.romSite = server.Base();
    SetActiveEndpoints(endpoints);
    ConnectNavigation(Window());
    // The order must follow PhoneModels(), because the loop index picks both: model 3 clicks 按钮15
    // and expects the caption of PhoneModels()[3].
    const char* buttons[] = {"按钮1", "按钮2", "按钮3", "按钮15", "按钮7", "按钮18"};
    for (int model = 0; model < 6; ++model) {
        QString seen;
        bool mainHidden = false;
        OnNextModal([&](QWidget* modal) {
            seen = modal->windowTitle();
            mainHidden = !Window().isVisible();
            modal->close();
        });
        Window().show();
        Find<QPushButton>(buttons[model])->click();  // returns when the model window is gone
        EXPECT_EQ(seen, QString::fromStdString(PhoneModels()[static_cast<size_t>(model)].caption)) << model;
        EXPECT_TRUE(mainHidden) << model;
        EXPECT_TRUE(Window().isVisible()) << "closing the model window shows the main window again";
    }
}

// Main window → flash tools → a download window and back, step by step; the assistant's
// window takes the flash tools window's place while it is open.
TEST_F(NavigationTest, FlashToolsOpenTheirDownloadWindowsAndReturn) {
    ConnectNavigation(Window());
    Window().show();
    host.savePaths = {"/tmp/lanyue-nav-driver.rar", "/tmp/lanyue-nav-assistant.zip"};
    bool mainHidden = false;
    bool driverSeen = false;
    bool toolsBehindDriver = false;
    bool assistantSeen = false;
    // Starts true, unlike the other flags, because false is the expected result: a handler that
    // never ran then fails the test.
    bool toolsBehindAssistant = true;
    bool toolsBackAfterBoth = false;
    QString toolsCaption;
    QSize toolsSize;
    OnNextModal([&](QWidget* modal) {
        auto* tools = qobject_cast<FlashToolsWindow*>(modal);
        // Closing an unexpected window lets the outer click return, so the test fails on its empty
        // caption instead of hanging.
        if (!tools) {
            modal->close();
            return;
        }
        mainHidden = !Window().isVisible();
        toolsCaption = tools->windowTitle();
        toolsSize = tools->size();
        // Registered from inside the outer handler, while the flash tools window is still open, as
        // its own buttons open the next two windows.
        OnNextModal([&, tools](QWidget* child) {
            driverSeen = qobject_cast<DriverDownloadWindow*>(child) != nullptr;
            toolsBehindDriver = tools->isVisible();
            child->close();
        });
        tools->findChild<QPushButton*>("按钮1")->click();  // returns when the driver window is gone
        OnNextModal([&, tools](QWidget* child) {
            assistantSeen = qobject_cast<AssistantDownloadWindow*>(child) != nullptr;
            toolsBehindAssistant = tools->isVisible();
            child->close();
        });
        tools->findChild<QPushButton*>("按钮4")->click();
        // Must be read before the close below, which would hide the window anyway.
        toolsBackAfterBoth = tools->isVisible();
        tools->close();
    });
    Find<QPushButton>("按钮4")->click();  // returns when the flash tools window is gone
    EXPECT_TRUE(mainHidden);
    EXPECT_EQ(toolsCaption, "刷机工具");
    EXPECT_EQ(toolsSize, QSize(503, 99));
    EXPECT_TRUE(driverSeen);
    EXPECT_TRUE(toolsBehindDriver);
    EXPECT_TRUE(assistantSeen);
    EXPECT_FALSE(toolsBehindAssistant);
    EXPECT_TRUE(toolsBackAfterBoth);
    EXPECT_TRUE(Window().isVisible()) << "closing the flash tools window shows the main window again";
}

TEST_F(NavigationTest, TheAttachmentButtonOpensItsDownloadWindowOverTheMainWindow) {
    ConnectNavigation(Window());
    Window().show();
    host.savePaths = {"/tmp/lanyue-nav-attachment.zip"};
    QString seen;
    bool mainVisible = false;
    OnNextModal([&](QWidget* modal) {
        // The title is recorded only for the right window type, so the one comparison below checks
        // both.
        if (qobject_cast<AttachmentToolDownloadWindow*>(modal)) seen = modal->windowTitle();
        mainVisible = Window().isVisible();
        modal->close();
    });
    Find<QPushButton>("按钮8")->click();
    EXPECT_EQ(seen, "正在下载");
    EXPECT_TRUE(mainVisible);
    // An assertion, not an expectation, since the next line indexes element 0.
    ASSERT_EQ(host.saveDialogs.size(), 1u);
    EXPECT_TRUE(host.saveDialogs[0].fileName.endsWith("分下载版本"));
}

}  // namespace
}  // namespace lanyue::test
