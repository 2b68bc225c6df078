#include "gui/download/step_aside.h"

#include <QApplication>

namespace lanyue {
namespace {

constexpr const char* kProperty = "lanyueStepsAsideForDownloads";
constexpr const char* kPlace = "lanyueStepAsidePlace";

}  // namespace

void MarkStepsAside(QWidget* window) {
    window->setProperty(kProperty, true);
}

QList<QWidget*> WindowsThatStepAside() {
    QList<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->property(kProperty).toBool()) found << widget;
    }
    return found;
}

void StepAside() {
    for (QWidget* window : WindowsThatStepAside()) {
        if (!window->isVisible()) continue;
        window->setProperty(kPlace, window->saveGeometry());
        window->hide();
    }
}

void StepBack() {
    for (QWidget* window : WindowsThatStepAside()) {
        const QByteArray place = window->property(kPlace).toByteArray();
        if (!place.isEmpty()) window->restoreGeometry(place);
        window->show();
    }
}

}  // namespace lanyue
