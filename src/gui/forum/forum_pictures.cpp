/*
 * Builds pixmaps in memory, by painting a captioned tile or by decoding bytes; the two functions
 * share no state.
 */
#include "gui/forum/forum_pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace lanyue {

QPixmap ForumTile(int width, int height, const QString& caption, QColor colour) {
    QPixmap tile(width, height);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the one-pixel outline whole at the edges: a width of 80 puts its
    // centre line at 0.5 and 79.5, so it covers 0 to 80.
    shape.addRoundedRect(QRectF(0.5, 0.5, width - 1.0, height - 1.0), 5, 5);
    painter.fillPath(shape, colour);
    painter.setPen(colour.darker(130));
    painter.drawPath(shape);
    QFont font = painter.font();
    font.setPixelSize(height >= 48 ? 13 : 11);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(2, 2, width - 4, height - 4), Qt::AlignCenter | Qt::TextWordWrap, caption);
    return tile;
}

QPixmap PictureFromBytes(const std::string& bytes) {
    QPixmap picture;
    if (!bytes.empty())
        picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()));
    return picture;
}

}  // namespace lanyue
