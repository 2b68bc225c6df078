#include "gui/shell/navigation.h"

#include "gui/forum/open_web_windows.h"
#include "gui/rom/model_facts.h"
#include "gui/rom/open_model_rom_window.h"
#include "gui/shell/main_window.h"

namespace lanyue {

void ConnectNavigation(MainWindow& window) {
    QObject::connect(&window, &MainWindow::modelChosen, &window, [&window](int model) {
        const auto& models = AllModelFacts();
        if (model < 0 || model >= static_cast<int>(models.size())) return;
        OpenModelRomWindow(window.GetHost(), window.GetState(), &window,
                           *models[static_cast<size_t>(model)].model);
    });
    QObject::connect(&window, &MainWindow::tutorialsChosen, &window,
                     [&window] { OpenTutorialChoiceWindow(window.GetHost(), &window); });
    // The standalone browser's download window is not wired yet: 按钮17 of the forum
    // browser then has no action.
    QObject::connect(&window, &MainWindow::forumBrowserChosen, &window,
                     [&window] { OpenForumBrowserWindow(window.GetHost(), &window, {}); });
}

}  // namespace lanyue
