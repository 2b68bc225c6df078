#pragma once

#include <QPixmap>
#include <QString>

namespace lanyue {

// Reads an embedded picture that a window shows for a while only (the start-up cover, the
// launcher, the about box). Unlike QPixmap(path) it leaves no copy in Qt's pixmap cache, so
// the picture's memory goes when its window lets it go.
[[nodiscard]] QPixmap UncachedPicture(const QString& path);

}  // namespace lanyue
