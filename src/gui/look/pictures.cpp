/*
 * Decodes a picture through QImage; an unreadable path gives a null pixmap.
 */
#include "gui/look/pictures.h"

#include <QImage>

namespace lanyue {

QPixmap UncachedPicture(const QString& path) {
    return QPixmap::fromImage(QImage(path));
}

}  // namespace lanyue
