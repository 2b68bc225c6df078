#include "gui/rom/open_model_rom_window.h"

#include <QEventLoop>
#include <QWindow>

#include "gui/rom/model_rom_window.h"

namespace lanyue {

void OpenModelRomWindow(Host& host, AppState& state, QWidget* mainWindow, const PhoneModel& model) {
    bool again = true;
    while (again) {
        again = false;
        auto* window = new ModelRomWindow(host, state, mainWindow, model);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Modal to the main window only: a download window opened from here, or left open by an
        // earlier instance that a refresh replaced, stays usable.
        window->setWindowModality(Qt::WindowModal);
        if (mainWindow != nullptr) {
            // native windows for both, so the one can name the other its transient parent
            mainWindow->window()->winId();
            window->winId();
            window->windowHandle()->setTransientParent(mainWindow->window()->windowHandle());
        }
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
