#include "gui/host/dialog_mapping.h"

#include <iterator>
#include <utility>

#include "gui/host/host.h"

namespace lanyue {

namespace {

using B = QMessageBox;

// The buttons of a set in the order they are numbered for the default-button bits.
struct ButtonSet {
    QMessageBox::StandardButton order[3];
};
// By the low four bits of a flag set; anything else is OK alone.
const ButtonSet kButtonSets[] = {
    {{B::Ok}},
    {{B::Ok, B::Cancel}},
    {{B::Abort, B::Retry, B::Ignore}},
    {{B::Yes, B::No, B::Cancel}},
    {{B::Yes, B::No}},
    {{B::Retry, B::Cancel}},
};

// By the next three bits, in steps of 16; anything else has no icon.
const QMessageBox::Icon kIcons[] = {B::NoIcon, B::Critical, B::Question, B::Warning, B::Information};

const std::pair<QMessageBox::StandardButton, Answer> kAnswers[] = {
    {B::Ok, Answer::Ok},         {B::Abort, Answer::Abort}, {B::Retry, Answer::Retry},
    {B::Ignore, Answer::Ignore}, {B::Yes, Answer::Yes},     {B::No, Answer::No},
};

}  // namespace

MessageBoxLayout MessageBoxLayoutFor(MessageFlags flags) {
    MessageBoxLayout layout;
    const auto buttons = static_cast<int>(ButtonsOf(flags));
    const ButtonSet& set =
        buttons < static_cast<int>(std::size(kButtonSets)) ? kButtonSets[buttons] : kButtonSets[0];
    layout.buttons = {};
    int count = 0;
    for (QMessageBox::StandardButton button : set.order) {
        if (button == B::NoButton) break;
        layout.buttons |= button;
        ++count;
    }
    const int chosen = DefaultButtonIndex(flags);
    layout.defaultButton = set.order[chosen < count ? chosen : 0];
    const int icon = static_cast<int>(IconOf(flags)) >> 4;
    layout.icon = icon < static_cast<int>(std::size(kIcons)) ? kIcons[icon] : B::NoIcon;
    return layout;
}

Answer AnswerOf(QMessageBox::StandardButton button) {
    for (const auto& [pressed, answer] : kAnswers) {
        if (pressed == button) return answer;
    }
    return Answer::Cancel;
}

namespace {

// Windows matches "*.*" against every name and "*.*.zip" against any name ending in ".zip";
// here a "*." only matches a dot, so "小米手机助手.zip" would be hidden. Such patterns keep their
// extension alone.
QString MatchingAnyName(QString pattern) {
    if (pattern == QStringLiteral("*.*")) return QStringLiteral("*");
    while (pattern.startsWith(QStringLiteral("*.*.")) && pattern.size() > 4) pattern.remove(0, 2);
    return pattern;
}

}  // namespace

QStringList SaveDialogNameFilters(const QString& filter) {
    QStringList parts = filter.split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) p = MatchingAnyName(p.trimmed());
        filters << parts[i] + " (" + patterns.join(' ') + ")";
    }
    if (parts.size() % 2 == 1 && !parts.last().isEmpty()) filters << parts.last();
    return filters;
}

}  // namespace lanyue
