#include "gui/rom/open_model_rom_window.h"

#include "gui/host/host.h"
#include "gui/rom/model_rom_window.h"

namespace lanyue {

void OpenModelRomWindow(Host& host, AppState& state, QWidget* mainWindow, const PhoneModel& model) {
    bool again = true;
    while (again) {
        again = false;
        auto* window = new ModelRomWindow(host, state, mainWindow, model);
        QObject::connect(window, &ModelRomWindow::ReopenRequested, [&again] { again = true; });
        // Modal to the main window only: a download window opened from here, or left open by an
        // earlier instance that a refresh replaced, stays usable.
        host.OpenWindow(window, {.over = mainWindow, .modality = Qt::WindowModal});
    }
}

}  // namespace lanyue
