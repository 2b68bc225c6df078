// A bare Qt Widgets window of the main window's size, reporting when it shows the same
// way the program does (LANYUE_STARTUP_TRACE).
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>

namespace {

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
    QWidget window;
    window.setWindowTitle("bare");
    window.resize(760, 422);
    ShownReporter reporter;
    window.installEventFilter(&reporter);
    window.show();
    return QApplication::exec();
}
