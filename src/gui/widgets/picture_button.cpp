/*
 * Paints a button from up to three pixmaps, choosing by the state at paint time. The setters and
 * the enter and leave handlers store their change and call update(), so painting works from
 * current fields alone. One face is picked first and the corner text is laid on top. The normal
 * picture, shaded, also stands in for a missing hot or pressed one.
 */
#include "gui/widgets/picture_button.h"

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

void PictureButton::SetHotPicture(const QPixmap& picture) {
    hotPicture_ = picture;
    update();
}

void PictureButton::SetPressedPicture(const QPixmap& picture) {
    pressedPicture_ = picture;
    update();
}

void PictureButton::SetCornerText(const QString& text) {
    cornerText_ = text;
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A pressed button without a pressed picture skips the hot one and goes to PaintShaded, which
    // darkens picture_.
    if (isDown() && !pressedPicture_.isNull()) {
        painter.drawPixmap(rect(), pressedPicture_);
    } else if (hot_ && !isDown() && !hotPicture_.isNull()) {
        painter.drawPixmap(rect(), hotPicture_);
    } else if (!picture_.isNull()) {
        PaintShaded(painter);
    } else {
        // the empty face of a button whose picture was cleared
        painter.setPen(QColor(200, 200, 200));
        painter.setBrush(QColor(240, 240, 240));
        // The outline's right and bottom edges fall one pixel outside the rect, so it is shrunk by
        // 1.
        painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 4, 4);
    }
    if (!cornerText_.isEmpty()) PaintCornerText(painter);
}

void PictureButton::PaintCornerText(QPainter& painter) {
    // PaintShaded may have left SourceAtop set on this painter.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QFont small = font();
    small.setPixelSize(10);
    painter.setFont(small);
    // Three pixels of padding on each side of the text.
    const QRect box = painter.fontMetrics().boundingRect(cornerText_).adjusted(-3, 0, 3, 0);
    const QRect placed(rect().right() - box.width() - 2, rect().bottom() - box.height() - 1, box.width(),
                       box.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawRoundedRect(placed, 3, 3);
    painter.setPen(QColor(60, 60, 60));
    painter.drawText(placed, Qt::AlignCenter, cornerText_);
}

void PictureButton::PaintShaded(QPainter& painter) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRect target = rect();
    if (isDown()) target.translate(0, 1);
    painter.drawPixmap(target, picture_);
    if (hot_ || isDown()) {
        // SourceAtop keeps the destination's alpha, so transparent pixels take no tint.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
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
