#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

namespace lanyue {

// A message-box flag set in Qt terms: buttons from the low four bits, icon from the next three.
struct MessageBoxLayout {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
};
[[nodiscard]] MessageBoxLayout MessageBoxLayoutFor(int flags);

// The answer number of a pressed button: OK 0, Cancel 1, Abort 2, Retry 3, Ignore 4, Yes 5, No 6.
// A box closed without a button counts as Cancel.
[[nodiscard]] int AnswerNumber(QMessageBox::StandardButton button);

// "description|pattern|description|pattern" to Qt name filters ("description (pattern)");
// several patterns of one entry are separated by ';'.
[[nodiscard]] QStringList SaveDialogNameFilters(const QString& filter);

}  // namespace lanyue
