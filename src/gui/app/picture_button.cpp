/*
 * Draws a pixmap stretched over the whole button and tints it by mouse state. Enter and leave
 * events keep the hover flag and request a repaint, while the pressed state comes from
 * QAbstractButton.
 */
#include "gui/app/picture_button.h"

#include <QPainter>

namespace lanyue {

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void PictureButton::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRect target = rect();
    // The one-pixel drop moves picture and tint together.
    if (isDown()) target.translate(0, 1);
    painter.drawPixmap(target, picture_);
    if (hot_ || isDown()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        // Pressed wins over hover, so a button held under the mouse darkens.
        painter.fillRect(target, isDown() ? QColor(0, 0, 0, 40) : QColor(255, 255, 255, 46));
    }
}

void PictureButton::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace lanyue
