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
        window->setProperty(kPlace, window->pos());
        window->hide();
    }
}

void StepBack() {
    for (QWidget* window : WindowsThatStepAside()) {
        // Back where it stood: a window manager re-places a window shown again unless it is
        // told where (and restoring a saved geometry shifts it by the frame on some).
        const QVariant place = window->property(kPlace);
        if (place.isValid()) window->move(place.toPoint());
        window->show();
    }
}

}  // namespace lanyue
