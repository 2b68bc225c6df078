/*
 * Shrinks a push button's font one pixel at a time until the caption fits the room the style
 * leaves, and elides the text when even the smallest size is too wide. A caption that already
 * fits, an empty one, or a button without room keeps its font and text.
 */
#include "gui/widgets/fit_caption.h"

#include <QFont>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace lanyue {
namespace {

// The width the button's style (frame, padding of the skin) leaves for the caption.
int CaptionRoom(QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = button->rect();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() - 2;
}

int PixelSizeOf(const QFont& font) {
    if (font.pixelSize() > 0) return font.pixelSize();
    // pixelSize is -1 for a font set in points, so the size is estimated from the line height.
    return QFontMetrics(font).height() - 2;
}

}  // namespace

void FitCaption(QPushButton* button, int smallestPixels) {
    button->ensurePolished();  // the skin's padding counts
    const QString caption = button->text();
    const int room = CaptionRoom(button);
    if (caption.isEmpty() || room <= 0) return;
    QFont font = button->font();
    if (QFontMetrics(font).horizontalAdvance(caption) <= room) return;
    // The current size has just failed, so a 12-pixel font starts at 11.
    for (int pixels = PixelSizeOf(font) - 1; pixels >= smallestPixels; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(caption) <= room) {
            button->setFont(font);
            return;
        }
    }
    font.setPixelSize(smallestPixels);
    button->setFont(font);
    button->setText(QFontMetrics(font).elidedText(caption, Qt::ElideRight, room));
    button->setToolTip(caption);
}

}  // namespace lanyue
