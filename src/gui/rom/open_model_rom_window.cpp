#include "gui/rom/open_model_rom_window.h"

#include <QEventLoop>

#include "gui/rom/model_rom_window.h"

namespace lanyue {

void OpenModelRomWindow(Host& host, AppState& state, QWidget* mainWindow, const PhoneModel& model) {
    bool again = true;
    while (again) {
        again = false;
        auto* window = new ModelRomWindow(host, state, mainWindow, model);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowModality(Qt::ApplicationModal);
        QObject::connect(window, &ModelRomWindow::ReopenRequested, [&again] { again = true; });
        // Not QDialog::exec: the download window hides this window while it runs, and hiding
        // must not end the modal wait. Only destruction does.
        QEventLoop loop;
        QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
        window->show();
        loop.exec();
    }
}

}  // namespace lanyue
