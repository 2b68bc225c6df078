/*
 * Paints the small pictures of the download windows in code, so no image files are needed. Both
 * buttons start from the same gradient face and draw a white symbol on it. Each public function
 * keeps its picture in a function static and returns a reference to it; as QPixmap needs a running
 * QGuiApplication, the first call must come after that exists.
 */
#include "gui/download/download_pictures.h"

#include <QLinearGradient>
#include <QPainter>

namespace lanyue {
namespace {

QPixmap MakeMarker() {
    QPixmap picture(16, 16);
    // A new QPixmap has undefined content, so without this the area around the triangle could show
    // garbage.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(33, 105, 45), 1));
    p.setBrush(QColor(92, 184, 92));
    // Points downwards, with the tip at x = 8, the middle of the 16 pixel width.
    p.drawPolygon(QPolygonF({QPointF(1, 2), QPointF(15, 2), QPointF(8, 14)}));
    return picture;
}

QPixmap ButtonFace(const QColor& top, const QColor& bottom) {
    QPixmap picture(40, 30);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 30);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(130), 1));
    p.setBrush(fill);
    // The half-pixel inset keeps the 1 pixel outline inside the picture: the path runs from 0.5 to
    // 39.5, so the stroke covers 0 to 40.
    p.drawRoundedRect(QRectF(0.5, 0.5, 39, 29), 5, 5);
    return picture;
}

QPixmap MakeTrayButton() {
    QPixmap picture = ButtonFace(QColor(120, 170, 230), QColor(60, 110, 190));
    // A pixmap takes one painter at a time; the one in ButtonFace ended when that function
    // returned.
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A window sinking into the tray.
    p.drawRect(QRectF(11, 6, 18, 11));
    // The arrow: a shaft down to (20, 24), where the two barbs below meet it.
    p.drawLine(QPointF(20, 19), QPointF(20, 24));
    p.drawLine(QPointF(17, 21), QPointF(20, 24));
    p.drawLine(QPointF(23, 21), QPointF(20, 24));
    return picture;
}

QPixmap MakeStopButton() {
    QPixmap picture = ButtonFace(QColor(240, 110, 100), QColor(200, 50, 40));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Centred on the 40 x 30 face: 13 + 14 + 13 across and 8 + 14 + 8 down.
    p.drawRoundedRect(QRectF(13, 8, 14, 14), 2, 2);
    return picture;
}

}  // namespace

const QPixmap& ProgressMarkerPicture() {
    static const QPixmap picture = MakeMarker();
    return picture;
}

const QPixmap& TrayButtonPicture() {
    static const QPixmap picture = MakeTrayButton();
    return picture;
}

const QPixmap& StopButtonPicture() {
    static const QPixmap picture = MakeStopButton();
    return picture;
}

}  // namespace lanyue
