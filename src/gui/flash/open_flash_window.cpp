#include "gui/flash/open_flash_window.h"

#include <QEventLoop>

#include "gui/flash/flash_window.h"

namespace lanyue {

void OpenFlashWindow(Host& host, const QString& packagePath, QWidget* over) {
    auto* window = new FlashWindow(host, packagePath, over);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    loop.exec();
}

}  // namespace lanyue
