/*
 * Lets QLabel handle the press first, then signals left presses while enabled.
 */
#include "gui/widgets/press_label.h"

#include <QMouseEvent>

namespace lanyue {

void PressLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled()) emit leftPressed();
}

}  // namespace lanyue
