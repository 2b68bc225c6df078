#pragma once

#include <QSize>
#include <QString>

#include "gui/host/host.h"

namespace lanyue {

// The notice window's size for a text at font size 12: 12 × bytes × 0.7 + 50 wide
// (bytes of the GB18030 text), 52 high.
[[nodiscard]] QSize SlideNoticeSize(const QString& text);

// Fades a borderless notice in at the centre of the screen, keeps it for durationMs - 500,
// then shrinks or fades it away. Returns when it has gone; window messages run between
// the steps. A notice started while another one animates takes over its window.
void RunSlideNotice(const QString& text, int durationMs, SlideClose closing, SlideNoticeStyle style);

}  // namespace lanyue
