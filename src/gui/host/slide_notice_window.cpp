/*
 * Builds the widget that a slide notice animates: a frame with a centred label stacked over it,
 * both positioned by hand. Arrange sets colours and text and leaves the geometry alone, while Fit
 * sets only geometry, so it can run at every animation step.
 */
#include "gui/host/slide_notice_window.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <algorithm>

#include "gui/host/windows_colour.h"

namespace lanyue {
namespace {

const QColor kDesignBackground(0xEE, 0xF8, 0xEC);
const QColor kDesignFrame(0x4C, 0xA8, 0x5A);
const QColor kDesignText(0x1D, 0x4A, 0x24);

}  // namespace

SlideNoticeWindow::SlideNoticeWindow()
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      frame_(new QFrame(this)),
      label_(new QLabel(this)) {
    setObjectName("SlideNotice");
    // Together with the no-focus flag, this keeps the keyboard with the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(168, 60);
    frame_->setObjectName("外形框1");
    label_->setObjectName("标签1");
    label_->setAlignment(Qt::AlignCenter);
    label_->setTextFormat(Qt::PlainText);  // notices may carry page text
    QFont font = label_->font();
    font.setPixelSize(16);  // font size 12 at 96 dots per inch
    label_->setFont(font);
}

void SlideNoticeWindow::Arrange(const QString& text, SlideNoticeStyle style) {
    // Zero selects the built-in colour. A given background also colours the border, so the outline
    // disappears into it.
    QColor background = style.background ? FromWindowsColour(style.background) : kDesignBackground;
    QColor line = style.background ? background : kDesignFrame;
    QColor textColour = style.textColour ? FromWindowsColour(style.textColour) : kDesignText;
    frame_->setStyleSheet(
        QString("QFrame { border: 1px solid %1; background: %2; }").arg(line.name(), background.name()));
    label_->setStyleSheet(QString("QLabel { background: %1; color: %2; border: none; }")
                              .arg(background.name(), textColour.name()));
    label_->setText(text);
}

void SlideNoticeWindow::Fit(QSize size) {
    resize(size);
    frame_->setGeometry(0, 0, size.width(), size.height());
    // A window 2 pixels high would give the label -2, so sizes stop at zero.
    label_->setGeometry(2, 2, std::max(0, size.width() - 4), std::max(0, size.height() - 4));
}

}  // namespace lanyue
