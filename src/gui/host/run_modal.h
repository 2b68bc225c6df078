#pragma once

#include <QEventLoop>
#include <QWidget>

namespace lanyue {

// Shows `window` application-modal and returns once it has been destroyed (closing deletes
// it). Not QDialog::exec: a window that hides itself while a child runs must stay open.
inline void RunModal(QWidget* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    loop.exec();
}

}  // namespace lanyue
