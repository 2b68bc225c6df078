/*
 * Opens the software centre and carries out choices from the software menu. A menu choice either
 * shows a message box or builds a download window, which is handed to the host and told to start
 * once it is open.
 */
#include "gui/centre/open_centre_windows.h"

#include <QStandardPaths>
#include <QTimer>

#include "gui/centre/software_centre_window.h"
#include "gui/centre/software_download_windows.h"
#include "gui/host/app_state.h"
#include "gui/host/host.h"

namespace lanyue {

// Asks Qt for the platform's download location and returns it as it is, without creating it or
// adding a sub-folder.
std::filesystem::path UserDownloadFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString();
}

void OpenSoftwareCentre(Host& host, AppState& state, QWidget* parent) {
    host.OpenWindow(new SoftwareCentreWindow(host, state, UserDownloadFolder(), parent), {.over = parent});
}

void ChooseSoftwareMenuItem(Host& host, AppState& state, QWidget* parent, const SoftwareMenuItem& item,
                            const std::filesystem::path& downloadFolder) {
    // Stays null only for a message item, and that case returns before the window is used below. A
    // new action must either set it or return too.
    FixedFolderDownloadWindow* window = nullptr;
    switch (item.action) {
        case MenuAction::Message:
            host.MessageBox(parent, QString::fromUtf8(item.message),
                            static_cast<MessageFlags>(item.messageFlags),
                            QString::fromUtf8(item.messageTitle));
            return;
        case MenuAction::Installer:
            window = NewInstallerDownloadWindow(host, state.engines, item.installer, downloadFolder);
            break;
        case MenuAction::Apk:
            window = NewApkDownloadWindow(host, state.engines, downloadFolder);
            break;
    }
    // The download starts once the window is up.
    host.OpenWindow(window, {.over = parent, .opened = [window] { window->Open(); }});
}

}  // namespace lanyue
