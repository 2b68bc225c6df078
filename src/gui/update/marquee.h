#pragma once

#include <QString>

namespace lanyue {

// Where a notice that has left the window starts again.
inline constexpr int kMarqueeRestartLeft = 557;

// 6 pixels per byte of the GB18030 caption: 12 per Chinese character.
[[nodiscard]] int MarqueeWidth(const QString& caption);

// The notice's left edge after one scroll tick: one pixel to the left, after a jump to the
// restart place once its right end has reached the window's left border (or passed it,
// which happens when a reload shortens the text).
[[nodiscard]] int NextMarqueeLeft(int left, int width);

}  // namespace lanyue
