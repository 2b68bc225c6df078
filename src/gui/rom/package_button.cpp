/*
 * Paints a button from up to three pictures. The setters and mouse events just store state and
 * request a repaint; paintEvent() then picks the picture, with pressed before hot before normal.
 */
#include "gui/rom/package_button.h"

#include <QPainter>

namespace lanyue {

PackageButton::PackageButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void PackageButton::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void PackageButton::SetHotPicture(const QPixmap& picture) {
    hot_ = picture;
    update();
}

void PackageButton::SetPressedPicture(const QPixmap& picture) {
    pressed_ = picture;
    update();
}

void PackageButton::ClearPicture() {
    picture_ = QPixmap();
    update();
}

void PackageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap* shown = &picture_;
    // A null pressed or hot picture is passed over, so a button with one picture works too. A
    // cleared button still shows its hot or pressed picture if set.
    if (isDown() && !pressed_.isNull()) {
        shown = &pressed_;
    } else if (hovered_ && !hot_.isNull()) {
        shown = &hot_;
    }
    if (!shown->isNull()) {
        // Scales the picture to the whole button.
        painter.drawPixmap(rect(), *shown);
        return;
    }
    // The empty face of a button whose package is missing.
    painter.setPen(QColor(200, 200, 200));
    painter.setBrush(QColor(240, 240, 240));
    // One pixel less on the right and bottom keeps the outline inside the widget.
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 4, 4);
}

void PackageButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PackageButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace lanyue
