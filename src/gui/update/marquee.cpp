/*
 * Works out a scrolling notice's width and next position; the restart tick itself already returns
 * 556.
 */
#include "gui/update/marquee.h"

#include "gui/host/text_convert.h"

namespace lanyue {

int MarqueeWidth(const QString& caption) {
    return 6 * GbByteLength(caption);
}

int NextMarqueeLeft(int left, int width) {
    if (left + width <= 0) left = kMarqueeRestartLeft;
    return left - 1;
}

}  // namespace lanyue
