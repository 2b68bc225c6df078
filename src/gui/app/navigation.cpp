/*
 * Connects the main window's modelChosen signal to opening the ROM window of the phone model at
 * that index.
 */
#include "gui/app/navigation.h"

#include "core/rom/phone_model.h"
#include "gui/app/main_window.h"
#include "gui/rom/open_model_rom_window.h"

namespace lanyue {

void ConnectNavigation(MainWindow& window) {
    QObject::connect(&window, &MainWindow::modelChosen, &window, [&window](int model) {
        const auto& models = PhoneModels();
        // An index outside the model list is ignored rather than used to read past its end.
        if (model < 0 || model >= static_cast<int>(models.size())) return;
        OpenModelRomWindow(window.GetHost(), window.GetState(), &window, models[static_cast<size_t>(model)]);
    });
}

}  // namespace lanyue
