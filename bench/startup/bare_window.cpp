// The peer of the start-up benchmark: a bare Qt Widgets window of the main window's size
// that draws the main window's fixed Chinese captions in the program's font, so that both
// sides pay for the same CJK font and glyph cache. It reports when it shows the same way
// the program does (LANYUE_STARTUP_TRACE).
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace {

// What the main window shows once idle: its labels, buttons and strip captions.
const char* const kCaptions[] = {
    "本软件由【墨川】编译",
    "软件版本",
    "3.11.12",
    "已是最新版本",
    "点击手动更新",
    "更换皮肤",
    "论坛附件（下载器）",
    "软件永久更新网址：",
    "展开必备软件",
    "小米1/小米1S",
    "小米2/小米2S",
    "小米2A",
    "小米3",
    "红米（移动）",
    "红米（联通）",
    "刷机工具下载",
    "公告栏",
    "建议反馈",
    "刷机教程（视频）",
    "小米论坛专用浏览器",
};

class CaptionWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        int x = 16;
        int y = 8;
        for (const char* caption : kCaptions) {
            const QString text = QString::fromUtf8(caption);
            const int width = painter.fontMetrics().horizontalAdvance(text) + 16;
            if (x + width > this->width()) {
                x = 16;
                y += 30;
            }
            painter.drawText(QRect(x, y, width, 24), Qt::AlignLeft | Qt::AlignVCenter, text);
            x += width;
        }
    }
};

class ShownReporter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            std::printf("main-window-shown\n");
            std::fflush(stdout);
            watched->removeEventFilter(this);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // the program's font (see RunProgram)
    QFont font("WenQuanYi Micro Hei");
    font.setPixelSize(12);
    QApplication::setFont(font);
    CaptionWindow window;
    window.setWindowTitle(QString::fromUtf8("澜岳--墨川出品，必属精品"));
    window.setFixedSize(760, 422);
    ShownReporter reporter;
    window.installEventFilter(&reporter);
    window.show();
    return QApplication::exec();
}
