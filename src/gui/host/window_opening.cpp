#include "gui/host/window_opening.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace lanyue {
namespace {

// Ends the wait once a close has been handled and the window is gone or hidden: a close may be
// refused, and whether it happened shows only afterwards.
class CloseWatch : public QObject {
public:
    CloseWatch(QWidget* window, QEventLoop& loop) : window_(window), loop_(loop) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) QTimer::singleShot(0, this, [this] { QuitIfClosed(); });
        return false;
    }

    void QuitIfClosed() {
        if (window_.isNull() || !window_->isVisible()) loop_.quit();
    }

private:
    QPointer<QWidget> window_;
    QEventLoop& loop_;
};

// A window that has not placed itself opens centred over `over`'s window when that is in view,
// else in the middle of the screen, and never past the screen's edges. Left to it, a window
// manager puts a window where it finds room (a corner, often), far from what it belongs to.
void Place(QWidget* window, QWidget* over) {
    if (window->testAttribute(Qt::WA_Moved)) return;
    QWidget* anchor = over != nullptr ? over->window() : nullptr;
    if (anchor != nullptr && !anchor->isVisible()) anchor = nullptr;
    const QScreen* screen = anchor != nullptr ? anchor->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
    const QRect room = screen->availableGeometry();
    QRect placed(QPoint(0, 0), window->frameGeometry().size().expandedTo(window->size()));
    placed.moveCenter(anchor != nullptr ? anchor->frameGeometry().center() : room.center());
    placed.moveLeft(
        std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - placed.width())));
    placed.moveTop(
        std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - placed.height())));
    window->move(placed.topLeft());
}

// Keeps `window` above `over`'s window (see WindowOpening::over).
void SetTransientParent(QWidget* window, QWidget* over) {
    // A window with a parent is kept above it by Qt already; asking its handle early would turn
    // the widgets of the windows involved into native windows of their own.
    if (over == nullptr || window->parentWidget() != nullptr) return;
    QWidget* top = over->window();
    // native windows for both, so the one can name the other its transient parent
    top->winId();
    window->winId();
    window->windowHandle()->setTransientParent(top->windowHandle());
}

}  // namespace

void OpenWindow(QWidget* window, const WindowOpening& how) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(how.modality);
    SetTransientParent(window, how.over);
    Place(window, how.over);
    QPointer<QWidget> guard(window);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        // accept() and reject() hide a dialog without a close event: its end is its close.
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
            if (dialog->testAttribute(Qt::WA_DeleteOnClose)) dialog->deleteLater();
        });
    }
    window->show();
    if (how.opened) QTimer::singleShot(0, window, how.opened);
    if (how.modality == Qt::NonModal) return;

    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    CloseWatch watch(window, loop);
    window->installEventFilter(&watch);
    loop.exec();
    if (!guard.isNull()) guard->removeEventFilter(&watch);
}

}  // namespace lanyue
