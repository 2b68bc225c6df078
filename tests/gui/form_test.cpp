#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "gui/widgets/form.h"
#include "gui/widgets/press_label.h"

namespace lanyue::test {
namespace {

const FormRow kControls[] = {
    {"标签1", ControlKind::PressLabel, {8, 8, 120, 24}, QStringLiteral("签名")},
    {"按钮8", ControlKind::Button, {8, 40, 120, 32}, QStringLiteral("论坛附件（下载器）")},
};

// A window as the program builds one: a form on a top-level widget with a title of its own.
class FormTest : public ::testing::Test {
protected:
    FormTest() {
        window_.setObjectName(QStringLiteral("FormWindow"));
        window_.setWindowTitle(QStringLiteral("测试窗口"));
        panel_ = new QWidget(&window_);
        form_ = BuildForm(panel_, kControls);
    }

    QWidget window_;
    QWidget* panel_ = nullptr;
    FormControls form_;
};

TEST_F(FormTest, ControlsAreFoundByFormNameAsTheKindTheyWereDeclared) {
    auto* button = form_.Get<QPushButton>("按钮8");
    EXPECT_EQ(button->objectName(), QStringLiteral("按钮8"));
    EXPECT_EQ(button->text(), QStringLiteral("论坛附件（下载器）"));
    EXPECT_EQ(button->parentWidget(), panel_);
    // a press label is a label too
    EXPECT_EQ(form_.Get<QLabel>("标签1"), form_.Get<PressLabel>("标签1"));
    EXPECT_EQ(FindControl<QPushButton>(&window_, "按钮8"), button);
}

// A typo or a wrong kind ends the program at once, naming the control and its window, instead of
// leaving a window whose control does nothing.
TEST_F(FormTest, AWrongNameOrKindEndsTheProgramNamingControlAndWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(static_cast<void>(form_.Get<QPushButton>("按钮9")),
                 "\"按钮9\" \\(QPushButton\\) is not in window QWidget \"FormWindow\" titled \"测试窗口\"");
    EXPECT_DEATH(static_cast<void>(form_.Get<QPushButton>("标签1")), "\"标签1\" \\(QPushButton\\)");
    EXPECT_DEATH(static_cast<void>(FindControl<QPushButton>(&window_, "按钮88")),
                 "\"按钮88\" \\(QPushButton\\) is not in window QWidget \"FormWindow\"");
    EXPECT_DEATH(static_cast<void>(FindControl<QLabel>(&window_, "按钮8")), "\"按钮8\" \\(QLabel\\)");
}

}  // namespace
}  // namespace lanyue::test
