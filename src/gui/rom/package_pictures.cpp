/*
 * Paints the button faces and the busy ring of the model windows in code. Face lays down a
 * rounded, shaded ground, the two Draw functions add a sign at the left, and the package and
 * action makers put a caption beside it. The public functions keep the finished pixmaps in
 * function-local statics, so painting happens at the first call and later calls return a reference
 * to the same pixmap. A QPixmap needs the GUI application to exist, so they must not be called
 * before that.
 */
#include "gui/rom/package_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace lanyue {
namespace {

constexpr int kWidth = 136;
constexpr int kHeight = 40;

// A shift lowers the top edge and leaves the bottom where it is: with shift 0 the outline runs
// from y 0.5 to 39.5, with shift 1 from 1.5 to 39.5. The half pixels centre the one-pixel pen on
// whole pixels, which keeps the straight edges sharp.
QPixmap Face(const QColor& top, const QColor& bottom, const QColor& edge, int shift) {
    QPixmap picture(kWidth, kHeight);
    // A new pixmap has undefined content, so without this the corners outside the rounded outline
    // could show rubbish.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, kHeight);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5 + shift, kWidth - 1, kHeight - 1 - shift), 6, 6);
    return picture;
}

// A down arrow into a tray: the download sign.
void DrawDownloadSign(QPainter& p, const QRectF& box, const QColor& colour) {
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // For the box at 12, 7 sized 24 by 26, cx is 24, the shaft runs from y 9 to 26, and the tray
    // reaches from x 14 to 34.
    const qreal cx = box.center().x();
    p.drawLine(QPointF(cx, box.top() + 2), QPointF(cx, box.bottom() - 7));
    p.drawLine(QPointF(cx - 5, box.bottom() - 12), QPointF(cx, box.bottom() - 7));
    p.drawLine(QPointF(cx + 5, box.bottom() - 12), QPointF(cx, box.bottom() - 7));
    p.drawPolyline(
        QPolygonF({QPointF(box.left() + 2, box.bottom() - 7), QPointF(box.left() + 2, box.bottom() - 2),
                   QPointF(box.right() - 2, box.bottom() - 2), QPointF(box.right() - 2, box.bottom() - 7)}));
}

// A cable plug for the line-flash package, a memory card for the card-flash package.
void DrawKindSign(QPainter& p, FlashKind kind, const QRectF& box, const QColor& colour) {
    p.setPen(QPen(colour, 1.6));
    p.setBrush(Qt::NoBrush);
    if (kind == FlashKind::Line) {
        p.drawRect(QRectF(box.left() + 6, box.top() + 2, 10, 12));
        p.drawLine(QPointF(box.left() + 9, box.top() + 5), QPointF(box.left() + 9, box.top() + 8));
        p.drawLine(QPointF(box.left() + 13, box.top() + 5), QPointF(box.left() + 13, box.top() + 8));
        p.drawRect(QRectF(box.left() + 4, box.top() + 14, 14, 6));
        QPainterPath cable;
        cable.moveTo(box.left() + 11, box.top() + 20);
        // The cable starts at the middle of the lower rectangle's bottom edge: 4 + 14 / 2 = 11
        // across, 14 + 6 = 20 down.
        cable.cubicTo(box.left() + 11, box.bottom(), box.left() + 20, box.bottom() - 6, box.right(),
                      box.bottom());
        p.drawPath(cable);
    } else {
        QPolygonF card({QPointF(box.left() + 5, box.top() + 2), QPointF(box.right() - 8, box.top() + 2),
                        QPointF(box.right() - 3, box.top() + 7), QPointF(box.right() - 3, box.bottom() - 2),
                        QPointF(box.left() + 5, box.bottom() - 2)});
        p.drawPolygon(card);
        for (int i = 0; i < 4; ++i) {
            // With the box's left edge at 8 the contacts stand at x 17, 21, 25 and 29, inside the
            // card's 13 to 33.
            const qreal x = box.left() + 9 + i * 4;
            p.drawLine(QPointF(x, box.top() + 5), QPointF(x, box.top() + 10));
        }
    }
}

QPixmap MakePackagePicture(FlashKind kind) {
    QPixmap picture = Face(QColor(92, 184, 92), QColor(46, 139, 60), QColor(33, 105, 45), 0);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    DrawKindSign(p, kind, QRectF(8, 6, 28, 28), Qt::white);
    QFont font = p.font();
    // A size in pixels fits the fixed picture; a point size would vary with the screen's
    // resolution.
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The caption stands in the upper part: the size badge goes in the lower right corner.
    p.drawText(QRect(40, 0, kWidth - 44, kHeight - 12), Qt::AlignCenter,
               kind == FlashKind::Line ? QStringLiteral("线刷包下载") : QStringLiteral("卡刷包下载"));
    return picture;
}

// The pressed face is darker at the top than at the bottom, and its top edge, sign and caption all
// sit one pixel lower, so swapping the two pictures looks like a button going down.
QPixmap MakeActionPicture(bool pressed) {
    QPixmap picture = pressed ? Face(QColor(214, 108, 22), QColor(240, 150, 50), QColor(160, 80, 10), 1)
                              : Face(QColor(255, 178, 70), QColor(236, 124, 30), QColor(190, 96, 16), 0);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const int shift = pressed ? 1 : 0;
    DrawDownloadSign(p, QRectF(12, 7 + shift, 24, 26), Qt::white);
    QFont font = p.font();
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(40, shift, kWidth - 44, kHeight), Qt::AlignCenter, QStringLiteral("点击下载"));
    return picture;
}

QPixmap MakeBusyPicture() {
    QPixmap picture(20, 20);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        // Steps of 45 degrees. As y grows downwards the dots follow each other clockwise: dot 0 is
        // at (17, 10), dot 2 at (10, 17).
        const qreal angle = i * M_PI / 4;
        QColor dot(46, 139, 60);
        // The alpha climbs from 60 to 60 + 7 * 25 = 235, within the limit of 255, which gives the
        // ring its fading tail.
        dot.setAlpha(60 + i * 25);
        p.setBrush(dot);
        p.drawEllipse(QPointF(10 + 7 * qCos(angle), 10 + 7 * qSin(angle)), 2, 2);
    }
    return picture;
}

}  // namespace

const QPixmap& PackagePicture(FlashKind kind) {
    // Both kinds are painted at the first call, whichever one is asked for.
    static const QPixmap line = MakePackagePicture(FlashKind::Line);
    static const QPixmap card = MakePackagePicture(FlashKind::Card);
    return kind == FlashKind::Line ? line : card;
}

const QPixmap& PackageHotPicture() {
    static const QPixmap picture = MakeActionPicture(false);
    return picture;
}

const QPixmap& PackagePressedPicture() {
    static const QPixmap picture = MakeActionPicture(true);
    return picture;
}

const QPixmap& BusyPicture() {
    static const QPixmap picture = MakeBusyPicture();
    return picture;
}

}  // namespace lanyue
