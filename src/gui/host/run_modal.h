#pragma once

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace lanyue {

// Keeps `window` above `over`'s window without making `over` its owner: a download left running
// must outlive the window that opened it.
inline void SetTransientParent(QWidget* window, QWidget* over) {
    if (over == nullptr) return;
    QWidget* top = over->window();
    // native windows for both, so the one can name the other its transient parent
    top->winId();
    window->winId();
    window->windowHandle()->setTransientParent(top->windowHandle());
}

// Shows `window` modally (above `over` when given) and returns once it has closed or gone; closing
// deletes it unless its close handler keeps it. Not QDialog::exec: a window that hides itself
// (to the tray, or while a child runs) must stay modal, so only a close or the end ends the wait.
inline void RunModal(QWidget* window, QWidget* over = nullptr,
                     Qt::WindowModality modality = Qt::ApplicationModal) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(modality);
    SetTransientParent(window, over);
    QEventLoop loop;
    QPointer<QWidget> guard(window);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    // A close may be refused: whether it happened shows once it has been handled.
    struct CloseWatch : QObject {
        std::function<void()> closed;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Close) QTimer::singleShot(0, this, closed);
            return false;
        }
    } watch;
    watch.closed = [&loop, guard] {
        if (guard.isNull() || !guard->isVisible()) loop.quit();
    };
    window->installEventFilter(&watch);
    window->show();
    loop.exec();
    if (!guard.isNull()) guard->removeEventFilter(&watch);
}

}  // namespace lanyue
