#pragma once

#include <QList>
#include <QWidget>

namespace lanyue {

// A window that steps aside while a download it handed off runs marks itself with
// MarkStepsAside; the download window hides every such window that is shown and shows them
// again when it closes. The download windows need not know which windows those are.
void MarkStepsAside(QWidget* window);
[[nodiscard]] QList<QWidget*> WindowsThatStepAside();

// Hides every window that steps aside, keeping where it stood; StepBack shows them again in the
// same place (a window manager would otherwise place a window shown again anew, lower each time).
void StepAside();
void StepBack();

}  // namespace lanyue
