/*
 * Shows a fixed-size box whose picture is loaded once in the constructor, while each repaint draws
 * that picture and the two text lines at fixed positions.
 */
#include "gui/shell/about_window.h"

#include <QPainter>

#include "gui/look/pictures.h"

namespace lanyue {

AboutWindow::AboutWindow(const QString& version, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      version_(version),
      background_(UncachedPicture(":/pictures/about.png")) {
    setObjectName("AboutWindow");
    setWindowTitle("关于澜岳");
    setFixedSize(230, 124);
}

void AboutWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The picture goes first, because the text is painted over it.
    painter.drawPixmap(0, 0, background_);
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QColor(0x1E, 0x3D, 0x30));
    painter.drawText(QRect(16, 62, 200, 24), Qt::AlignLeft | Qt::AlignVCenter, "论坛ID:墨川");
    painter.drawText(QRect(16, 98, 200, 24), Qt::AlignLeft | Qt::AlignVCenter, "程序版本：" + version_);
}

}  // namespace lanyue
