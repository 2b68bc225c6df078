#include <gtest/gtest.h>

#include "gui/host/dialog_mapping.h"
#include "gui/host/host.h"

namespace lanyue::test {
namespace {

TEST(MessageBoxLayout, FlagSetsGiveButtonsAndIcons) {
    using B = QMessageBox;
    const struct {
        int flags;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
    } cases[] = {
        {MessageFlags::Ok, B::Ok, B::NoIcon},
        {MessageFlags::YesNo, B::Yes | B::No, B::NoIcon},
        {MessageFlags::Stop, B::Ok, B::Critical},
        {MessageFlags::Information, B::Ok, B::Information},
        {MessageFlags::YesNoInformation, B::Yes | B::No, B::Information},
        {1, B::Ok | B::Cancel, B::NoIcon},
        {2 + 48, B::Abort | B::Retry | B::Ignore, B::Warning},
        {3 + 32, B::Yes | B::No | B::Cancel, B::Question},
        {5, B::Retry | B::Cancel, B::NoIcon},
    };
    for (const auto& c : cases) {
        MessageBoxLayout layout = MessageBoxLayoutFor(c.flags);
        EXPECT_EQ(layout.buttons, c.buttons) << c.flags;
        EXPECT_EQ(layout.icon, c.icon) << c.flags;
        EXPECT_TRUE(layout.buttons.testFlag(layout.defaultButton)) << c.flags;
    }
}

TEST(MessageBoxLayout, DefaultButtonBitsChooseTheButton) {
    using B = QMessageBox;
    const struct {
        int flags;
        QMessageBox::StandardButton defaultButton;
    } cases[] = {
        {MessageFlags::OkCancel, B::Ok},
        {MessageFlags::OkCancel | MessageFlags::DefaultSecond, B::Cancel},
        {MessageFlags::YesNo | MessageFlags::Warning | MessageFlags::DefaultSecond, B::No},
        {3 + 512, B::Cancel},
        // A default past the last button falls back to the first.
        {MessageFlags::Ok | MessageFlags::DefaultSecond, B::Ok},
        {MessageFlags::YesNo | 512, B::Yes},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageBoxLayoutFor(c.flags).defaultButton, c.defaultButton) << c.flags;
}

TEST(MessageBoxLayout, AnswersAreNumberedFromZero) {
    using B = QMessageBox;
    EXPECT_EQ(AnswerNumber(B::Ok), 0);
    EXPECT_EQ(AnswerNumber(B::Cancel), 1);
    EXPECT_EQ(AnswerNumber(B::Abort), 2);
    EXPECT_EQ(AnswerNumber(B::Retry), 3);
    EXPECT_EQ(AnswerNumber(B::Ignore), 4);
    EXPECT_EQ(AnswerNumber(B::Yes), Answer::Yes);
    EXPECT_EQ(AnswerNumber(B::No), Answer::No);
    EXPECT_EQ(AnswerNumber(B::NoButton), Answer::Cancel);
}

TEST(SaveDialogFilter, PairsBecomeNameFilters) {
    // A pattern matches as Windows matches it: "*.*.zip" any name ending in ".zip", "*.*" any name.
    EXPECT_EQ(SaveDialogNameFilters("*.zip|*.*.zip"), QStringList{"*.zip (*.zip)"});
    EXPECT_EQ(SaveDialogNameFilters("*.exe|*.*.exe"), QStringList{"*.exe (*.exe)"});
    EXPECT_EQ(SaveDialogNameFilters("线刷包|*.tgz|所有文件|*.*"),
              (QStringList{"线刷包 (*.tgz)", "所有文件 (*)"}));
    EXPECT_EQ(SaveDialogNameFilters("图片|*.png;*.jpg"), QStringList{"图片 (*.png *.jpg)"});
    EXPECT_TRUE(SaveDialogNameFilters("").isEmpty());
}

}  // namespace
}  // namespace lanyue::test
