/*
 * Translates between numeric message box codes and dialog filter strings on one side and Qt's
 * forms on the other. A flags number becomes buttons and an icon, the button pressed becomes an
 * answer number, and a '|' separated filter becomes Qt name filters. The functions keep no state.
 */
#include "gui/app/dialog_mapping.h"

#include "gui/app/host.h"

namespace lanyue {

MessageBoxSpec MessageBoxSpecFor(int flags) {
    MessageBoxSpec spec;
    using B = QMessageBox;
    // The low four bits choose the buttons and bits 4 to 6 the icon. Flags of 36 (0x24) give 4,
    // Yes and No, and 32, the question icon.
    switch (flags & 0x0F) {
        case 1:
            spec.buttons = B::Ok | B::Cancel;
            spec.defaultButton = B::Ok;
            break;
        case 2:
            spec.buttons = B::Abort | B::Retry | B::Ignore;
            spec.defaultButton = B::Abort;
            break;
        case 3:
            spec.buttons = B::Yes | B::No | B::Cancel;
            spec.defaultButton = B::Yes;
            break;
        case 4:
            spec.buttons = B::Yes | B::No;
            spec.defaultButton = B::Yes;
            break;
        case 5:
            spec.buttons = B::Retry | B::Cancel;
            spec.defaultButton = B::Retry;
            break;
        // 0 and the unlisted values 6 to 15 get a lone Ok button.
        default:
            spec.buttons = B::Ok;
            spec.defaultButton = B::Ok;
            break;
    }
    switch (flags & 0x70) {
        case 16:
            spec.icon = B::Critical;
            break;
        case 32:
            spec.icon = B::Question;
            break;
        case 48:
            spec.icon = B::Warning;
            break;
        case 64:
            spec.icon = B::Information;
            break;
        default:
            spec.icon = B::NoIcon;
            break;
    }
    return spec;
}

int AnswerNumber(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Abort:
            return 2;
        case QMessageBox::Retry:
            return 3;
        case QMessageBox::Ignore:
            return 4;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        // Buttons without a case of their own, NoButton included, count as Cancel.
        default:
            return Answer::Cancel;
    }
}

QStringList SaveDialogNameFilters(const QString& filter) {
    QStringList parts = filter.split('|');
    QStringList filters;
    // Pieces are taken in pairs, a caption and its patterns: "Programs|*.exe; *.dll" gives
    // "Programs (*.exe *.dll)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        filters << parts[i] + " (" + patterns.join(' ') + ")";
    }
    // An odd count leaves a piece without a partner: a lone "*.exe" is passed on as it is, while
    // the empty piece after a trailing '|' is dropped.
    if (parts.size() % 2 == 1 && !parts.last().isEmpty()) filters << parts.last();
    return filters;
}

}  // namespace lanyue
