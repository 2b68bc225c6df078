#include <gtest/gtest.h>
#include <QPushButton>

#include "core/rom/phone_model.h"
#include "gui/shell/navigation.h"
#include "shell_fixture.h"

namespace lanyue::test {
namespace {

class NavigationTest : public ShellTest {};

TEST_F(NavigationTest, EachModelButtonOpensItsModelWindowModally) {
    Endpoints endpoints = ActiveEndpoints();
    endpoints.romSite = server.Base();
    SetActiveEndpoints(endpoints);
    ConnectNavigation(Window());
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

}  // namespace
}  // namespace lanyue::test
