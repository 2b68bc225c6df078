#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <string>

namespace lanyue {

// The face of a browser-window image button: a rounded tile with its caption, drawn at run
// time so that the row needs no picture files.
[[nodiscard]] QPixmap ForumTile(int width, int height, const QString& caption, QColor colour);

// A picture from downloaded bytes (an avatar); empty when they are none or no picture.
[[nodiscard]] QPixmap PictureFromBytes(const std::string& bytes);

}  // namespace lanyue
