#pragma once

#include <QColor>

namespace lanyue {

// Colour values as the forms give them: blue, green, red bytes with red lowest.
[[nodiscard]] inline QColor FromWindowsColour(unsigned value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
[[nodiscard]] inline unsigned ToWindowsColour(const QColor& colour) {
    return static_cast<unsigned>(colour.red()) | (static_cast<unsigned>(colour.green()) << 8) |
           (static_cast<unsigned>(colour.blue()) << 16);
}

}  // namespace lanyue
