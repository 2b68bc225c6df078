#pragma once

class QPushButton;

namespace lanyue {

// Makes a button's caption fit the button's fixed width: a smaller font down to `smallestPixels`,
// and below that an elided caption with the whole one as its tooltip. Call once the button has its
// size and style; the caption and size themselves are left as designed.
void FitCaption(QPushButton* button, int smallestPixels = 9);

}  // namespace lanyue
