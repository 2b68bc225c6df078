#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "gui/host/app_state.h"
#include "gui/update/update_choice_window.h"
#include "scripted_host.h"

namespace lanyue::test {
namespace {

class UpdateChoiceTest : public ::testing::Test {
protected:
    UpdateChoiceTest() { state.infoPage.permanentLink = "http://pan.example.net/s/1abc"; }
    ScriptedHost host;
    AppState state;
};

TEST_F(UpdateChoiceTest, ShowsTheLinkAndCopiesItOncePerTwoSeconds) {
    UpdateChoiceWindow window(host, state, nullptr);
    EXPECT_EQ(window.findChild<QLineEdit*>("编辑框1")->text(), "http://pan.example.net/s/1abc");
    auto* copy = window.findChild<QPushButton*>("按钮3");
    auto* unlock = window.findChild<QTimer*>("时钟1");
    EXPECT_FALSE(unlock->isActive());

    copy->click();
    EXPECT_EQ(host.clipboard, "http://pan.example.net/s/1abc");
    EXPECT_FALSE(copy->isEnabled());
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].text, "下载文本已复制到剪切板");
    EXPECT_TRUE(unlock->isActive());
    EXPECT_EQ(unlock->interval(), 2000);

    window.CopyUnlockTick();
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_FALSE(unlock->isActive());
    EXPECT_TRUE(host.exitCodes.empty());
}

TEST_F(UpdateChoiceTest, OpeningThePageEndsTheProgram) {
    UpdateChoiceWindow window(host, state, nullptr);
    window.show();
    window.findChild<QPushButton*>("按钮2")->click();
    EXPECT_EQ(host.openedAddresses, QStringList{"http://pan.example.net/s/1abc"});
    EXPECT_EQ(host.exitCodes, std::vector<int>{0});
    EXPECT_FALSE(window.isVisible());
}

TEST_F(UpdateChoiceTest, EveryWayOfClosingEndsTheProgram) {
    {
        UpdateChoiceWindow window(host, state, nullptr);
        window.show();
        window.close();
    }
    {
        UpdateChoiceWindow window(host, state, nullptr);
        window.show();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&window, &escape);
    }
    EXPECT_EQ(host.exitCodes, (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace lanyue::test
