/*
 * Checks the window that lets the user choose how to get an update. ScriptedHost records the
 * clipboard text, notices, opened addresses and exit codes, and the tests read these after
 * clicking. Copying the link leaves the program running, while opening the page or closing the
 * window ends it with code 0. The last test changes the active endpoints, which are shared by the
 * whole process, before it builds each window.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/config/endpoints.h"
#include "gui/host/app_state.h"
#include "gui/update/update_choice_window.h"
#include "scripted_host.h"
#include "support/signing_key.h"

namespace lanyue::test {
namespace {

class UpdateChoiceTest : public ::testing::Test {
protected:
    // Set before a test builds its window, because the link is expected in the edit box right
    // after construction.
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

    // Called by hand instead of waiting two seconds. It enables the button and stops the timer, so
    // one copy leads to one unlock.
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
    // Exactly one code: the window also disappears here, and that must not count as a second
    // ending.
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
        // sendEvent delivers the key before it returns, so the window has handled it by the end of
        // the block.
        QApplication::sendEvent(&window, &escape);
    }
    // One code from each block; destroying a window that is already closed adds none.
    EXPECT_EQ(host.exitCodes, (std::vector<int>{0, 0}));
}

// Where the user decides, a build that cannot verify the update says so; the three ways stay open.
TEST_F(UpdateChoiceTest, SaysWhenTheUpdateCannotBeVerified) {
    const SigningKey publisher;
    struct Case {
        const char* what;
        std::string key;
        QString warning;  // empty: no warning shown
    };
    // The 31 byte key is proper base64 of a wrong length, so it shows that the length is checked
    // as well as the encoding. Both faults give the same warning, while an empty key has its own.
    const Case cases[] = {
        {"no key", "", "此版本未配置更新签名公钥，无法验证更新来源"},
        {"a key that is no base64", "not-a-key", "更新签名公钥配置有误，无法验证更新"},
        {"a key of 31 bytes", Base64(std::string(31, 'k')), "更新签名公钥配置有误，无法验证更新"},
        {"a valid key", publisher.PublicKeyBase64(), ""},
    };
    const Endpoints saved = ActiveEndpoints();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied from the saved values, so the key is the one thing that differs between cases.
        Endpoints endpoints = saved;
        endpoints.updatePublicKey = c.key;
        // Has to come before the window is built, since the warning and the window's height depend
        // on the key.
        SetActiveEndpoints(endpoints);
        UpdateChoiceWindow window(host, state, nullptr);
        window.show();
        auto* warning = window.findChild<QLabel*>("标签2");
        if (c.warning.isEmpty()) {
            // With a valid key the label does not exist at all, rather than being hidden, and the
            // window keeps its height of 168.
            EXPECT_EQ(warning, nullptr);
            EXPECT_EQ(window.height(), 168);
        } else {
            ASSERT_NE(warning, nullptr);
            EXPECT_EQ(warning->text(), c.warning);
            EXPECT_TRUE(warning->isVisible());
            // the whole text is inside the window, below the buttons
            EXPECT_LE(warning->geometry().bottom(), window.height());
            EXPECT_GE(warning->geometry().top(),
                      window.findChild<QPushButton*>("按钮1")->geometry().bottom());
        }
        for (const char* button : {"按钮1", "按钮2", "按钮3"})
            EXPECT_TRUE(window.findChild<QPushButton*>(button)->isEnabled()) << button;
    }
    // The endpoints outlive this test, so the next one would otherwise start with the last key of
    // the table.
    SetActiveEndpoints(saved);
}

}  // namespace
}  // namespace lanyue::test
