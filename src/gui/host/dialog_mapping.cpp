#include "gui/host/dialog_mapping.h"

#include "gui/host/host.h"

namespace lanyue {

MessageBoxLayout MessageBoxLayoutFor(int flags) {
    MessageBoxLayout layout;
    using B = QMessageBox;
    switch (flags & 0x0F) {
        case 1:
            layout.buttons = B::Ok | B::Cancel;
            layout.defaultButton = B::Ok;
            break;
        case 2:
            layout.buttons = B::Abort | B::Retry | B::Ignore;
            layout.defaultButton = B::Abort;
            break;
        case 3:
            layout.buttons = B::Yes | B::No | B::Cancel;
            layout.defaultButton = B::Yes;
            break;
        case 4:
            layout.buttons = B::Yes | B::No;
            layout.defaultButton = B::Yes;
            break;
        case 5:
            layout.buttons = B::Retry | B::Cancel;
            layout.defaultButton = B::Retry;
            break;
        default:
            layout.buttons = B::Ok;
            layout.defaultButton = B::Ok;
            break;
    }
    switch (flags & 0x70) {
        case 16:
            layout.icon = B::Critical;
            break;
        case 32:
            layout.icon = B::Question;
            break;
        case 48:
            layout.icon = B::Warning;
            break;
        case 64:
            layout.icon = B::Information;
            break;
        default:
            layout.icon = B::NoIcon;
            break;
    }
    return layout;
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
        default:
            return Answer::Cancel;
    }
}

QStringList SaveDialogNameFilters(const QString& filter) {
    QStringList parts = filter.split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        filters << parts[i] + " (" + patterns.join(' ') + ")";
    }
    if (parts.size() % 2 == 1 && !parts.last().isEmpty()) filters << parts.last();
    return filters;
}

}  // namespace lanyue
