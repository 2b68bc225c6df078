#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "gui/host/host.h"

namespace lanyue {

// A message-box flag set in Qt terms.
struct MessageBoxLayout {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
};
[[nodiscard]] MessageBoxLayout MessageBoxLayoutFor(MessageFlags flags);

// The answer of a pressed button; a box closed without a button counts as Cancel.
[[nodiscard]] Answer AnswerOf(QMessageBox::StandardButton button);

// "description|pattern|description|pattern" to Qt name filters ("description (pattern)");
// several patterns of one entry are separated by ';'.
[[nodiscard]] QStringList SaveDialogNameFilters(const QString& filter);

}  // namespace lanyue
