/*
 * Turns the main window's signals into opened windows, so that the main window itself does not
 * need to know the windows behind its entries. The signals carry at most plain indexes, which are
 * checked and resolved here against the phone catalogue and the software menu groups. Flashing is
 * passed on as callbacks, one to the flash tools window and one to the download-complete window,
 * and both end in OpenFlashWindow.
 */
#include "gui/shell/navigation.h"

#include <QPushButton>

#include "core/centre/software_menu.h"
#include "core/rom/phone_model.h"
#include "gui/centre/open_centre_windows.h"
#include "gui/download/download_complete_window.h"
#include "gui/flash/open_flash_window.h"
#include "gui/forum/open_web_windows.h"
#include "gui/rom/open_model_rom_window.h"
#include "gui/shell/main_window.h"
#include "gui/tools/flash_tools_window.h"
#include "gui/tools/open_attachment_tool_download_window.h"
#include "gui/widgets/form.h"

namespace lanyue {

// Call it once per window, after its controls are built: a second call would add every connection
// again and open each window twice.
void ConnectNavigation(MainWindow& window) {
    QObject::connect(&window, &MainWindow::modelChosen, &window, [&window](int model) {
        const auto& models = PhoneModels();
        // An index outside the catalogue is dropped. With six models, 0 to 5 pass and 6 does
        // nothing.
        if (model < 0 || model >= static_cast<int>(models.size())) return;
        OpenModelRomWindow(window.GetHost(), window.GetState(), &window, models[static_cast<size_t>(model)]);
    });
    QObject::connect(&window, &MainWindow::tutorialsChosen, &window,
                     [&window] { OpenTutorialChoiceWindow(window.GetHost(), &window); });
    QObject::connect(&window, &MainWindow::forumBrowserChosen, &window,
                     [&window] { OpenForumBrowserWindow(window.GetHost(), &window); });
    QObject::connect(&window, &MainWindow::softwareCentreChosen, &window,
                     [&window] { OpenSoftwareCentre(window.GetHost(), window.GetState(), &window); });
    QObject::connect(&window, &MainWindow::softwareMenuItemChosen, &window, [&window](int group, int item) {
        const auto groups = SoftwareMenuGroups();
        // The group is checked before its items are read, and the item before it is used, so a
        // pair that no longer fits the list is ignored.
        if (group < 0 || group >= static_cast<int>(groups.size())) return;
        const auto items = groups[static_cast<size_t>(group)].items;
        if (item < 0 || item >= static_cast<int>(items.size())) return;
        ChooseSoftwareMenuItem(window.GetHost(), window.GetState(), &window, items[static_cast<size_t>(item)],
                               UserDownloadFolder());
    });
    QObject::connect(&window, &MainWindow::flashToolsChosen, &window, [&window] {
        // The flash tools window chooses what the 刷机 window stands over, so `over` is passed
        // through.
        OpenFlashToolsWindow(window.GetHost(), window.GetState(), &window,
                             [&window](const QString& package, QWidget* over) {
                                 OpenFlashWindow(window.GetHost(), package, over);
                             });
    });
    // The download-complete window closes before the 刷机 window opens: it stands over the main window.
    DownloadCompleteWindow::SetFlashOpener(
        [&window](const QString& package) { OpenFlashWindow(window.GetHost(), package, &window); });
    // The opener is set on the class and holds a reference to this window, so it has to be cleared
    // when the window goes. The lambda captures nothing, because the window is already being
    // destroyed when it runs.
    QObject::connect(&window, &QObject::destroyed, [] { DownloadCompleteWindow::SetFlashOpener({}); });
    QObject::connect(FindControl<QPushButton>(&window, "按钮8"), &QPushButton::clicked, &window, [&window] {
        OpenAttachmentToolDownloadWindow(window.GetHost(), window.GetState(), &window);
    });
}

}  // namespace lanyue
