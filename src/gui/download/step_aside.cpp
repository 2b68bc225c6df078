#include "gui/download/step_aside.h"

#include <QApplication>

namespace lanyue {
namespace {

constexpr const char* kProperty = "lanyueStepsAsideForDownloads";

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

}  // namespace lanyue
