/*
 * Checks the tables that translate between the program's own dialog vocabulary and Qt's. Message
 * flags become a button set, an icon and a default button, and the pressed button becomes an
 * Answer on the way back. Tray activation reasons become TrayEvents, and a Windows-style filter
 * string becomes a list of Qt name filters. The functions are called directly, with no dialog
 * opened.
 */
#include <gtest/gtest.h>

#include "gui/host/dialog_mapping.h"
#include "gui/host/host.h"
#include "gui/host/qt_host.h"

namespace lanyue::test {
namespace {

TEST(MessageBoxLayout, FlagSetsGiveButtonsAndIcons) {
    using B = QMessageBox;
    // Each row combines a button group with at most one icon. Rows without an icon flag expect
    // NoIcon, and Stop or Information alone still gives an Ok button.
    const struct {
        MessageFlags flags;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
    } cases[] = {
        {MessageFlags::Ok, B::Ok, B::NoIcon},
        {MessageFlags::YesNo, B::Yes | B::No, B::NoIcon},
        {MessageFlags::Stop, B::Ok, B::Critical},
        {MessageFlags::Information, B::Ok, B::Information},
        {MessageFlags::YesNoInformation, B::Yes | B::No, B::Information},
        {MessageFlags::OkCancel, B::Ok | B::Cancel, B::NoIcon},
        {MessageFlags::AbortRetryIgnore | MessageFlags::Warning, B::Abort | B::Retry | B::Ignore, B::Warning},
        {MessageFlags::YesNoCancel | MessageFlags::Question, B::Yes | B::No | B::Cancel, B::Question},
        {MessageFlags::RetryCancel, B::Retry | B::Cancel, B::NoIcon},
    };
    for (const auto& c : cases) {
        MessageBoxLayout layout = MessageBoxLayoutFor(c.flags);
        // The flags are printed as a number on failure, since one loop serves all rows.
        EXPECT_EQ(layout.buttons, c.buttons) << static_cast<unsigned>(c.flags);
        EXPECT_EQ(layout.icon, c.icon) << static_cast<unsigned>(c.flags);
        // The default must be one of the buttons shown, whichever flags are given.
        EXPECT_TRUE(layout.buttons.testFlag(layout.defaultButton)) << static_cast<unsigned>(c.flags);
    }
}

TEST(MessageBoxLayout, DefaultButtonBitsChooseTheButton) {
    using B = QMessageBox;
    // The default bits count buttons in the order of the group's name: in YesNoCancel the third is
    // Cancel, in OkCancel the second is Cancel. YesNo has no third button, so DefaultThird gives
    // Yes.
    const struct {
        MessageFlags flags;
        QMessageBox::StandardButton defaultButton;
    } cases[] = {
        {MessageFlags::OkCancel, B::Ok},
        {MessageFlags::OkCancel | MessageFlags::DefaultSecond, B::Cancel},
        {MessageFlags::YesNo | MessageFlags::Warning | MessageFlags::DefaultSecond, B::No},
        {MessageFlags::YesNoCancel | MessageFlags::DefaultThird, B::Cancel},
        // A default past the last button falls back to the first.
        {MessageFlags::Ok | MessageFlags::DefaultSecond, B::Ok},
        {MessageFlags::YesNo | MessageFlags::DefaultThird, B::Yes},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageBoxLayoutFor(c.flags).defaultButton, c.defaultButton)
            << static_cast<unsigned>(c.flags);
}

TEST(MessageBoxLayout, EachButtonGivesItsAnswer) {
    using B = QMessageBox;
    EXPECT_EQ(AnswerOf(B::Ok), Answer::Ok);
    EXPECT_EQ(AnswerOf(B::Cancel), Answer::Cancel);
    EXPECT_EQ(AnswerOf(B::Abort), Answer::Abort);
    EXPECT_EQ(AnswerOf(B::Retry), Answer::Retry);
    EXPECT_EQ(AnswerOf(B::Ignore), Answer::Ignore);
    EXPECT_EQ(AnswerOf(B::Yes), Answer::Yes);
    EXPECT_EQ(AnswerOf(B::No), Answer::No);
    // NoButton is Qt's value for no button at all, and it counts as Cancel.
    EXPECT_EQ(AnswerOf(B::NoButton), Answer::Cancel);
}

TEST(MessageBoxLayout, TrayActivationsBecomeEvents) {
    using T = QSystemTrayIcon;
    EXPECT_EQ(TrayEventOf(T::Trigger), TrayEvent::Click);
    EXPECT_EQ(TrayEventOf(T::DoubleClick), TrayEvent::DoubleClick);
    EXPECT_EQ(TrayEventOf(T::MiddleClick), TrayEvent::MiddleClick);
    EXPECT_EQ(TrayEventOf(T::Context), TrayEvent::ContextMenu);
    // A reason with no event of its own still gives a value, Other.
    EXPECT_EQ(TrayEventOf(T::Unknown), TrayEvent::Other);
}

TEST(SaveDialogFilter, PairsBecomeNameFilters) {
    // A pattern matches as Windows matches it: "*.*.zip" any name ending in ".zip", "*.*" any name.
    EXPECT_EQ(SaveDialogNameFilters("*.zip|*.*.zip"), QStringList{"*.zip (*.zip)"});
    EXPECT_EQ(SaveDialogNameFilters("*.exe|*.*.exe"), QStringList{"*.exe (*.exe)"});
    // The string is cut at each bar and read in pairs of label and pattern, so four fields give
    // two filters. "*.*" becomes "*", because in Qt's matching "*.*" would leave out names without
    // a dot.
    EXPECT_EQ(SaveDialogNameFilters("线刷包|*.tgz|所有文件|*.*"),
              (QStringList{"线刷包 (*.tgz)", "所有文件 (*)"}));
    // Semicolons separate patterns in the input, spaces in Qt's filter.
    EXPECT_EQ(SaveDialogNameFilters("图片|*.png;*.jpg"), QStringList{"图片 (*.png *.jpg)"});
    // An empty string gives an empty list, not one blank filter.
    EXPECT_TRUE(SaveDialogNameFilters("").isEmpty());
}

}  // namespace
}  // namespace lanyue::test
