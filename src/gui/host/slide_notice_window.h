#pragma once

#include <QWidget>

#include "gui/host/host.h"

class QFrame;
class QLabel;

namespace lanyue {

// The notice's borderless window: a frame that fills it and the text inset by 2 pixels.
class SlideNoticeWindow : public QWidget {
    Q_OBJECT
public:
    SlideNoticeWindow();

    void Arrange(const QString& text, SlideNoticeStyle style);
    // Window, frame and text to `size`.
    void Fit(QSize size);

private:
    QFrame* frame_;
    QLabel* label_;
};

}  // namespace lanyue
