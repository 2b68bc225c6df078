#pragma once

#include <filesystem>

#include "core/centre/software_menu.h"
#include "gui/download/fixed_folder_download_window.h"

class QWidget;

namespace lanyue {

class Host;
struct AppState;

// The user's download folder; the centre's windows save under its Lanyue sub-folder.
[[nodiscard]] std::filesystem::path UserDownloadFolder();

// Opens the software centre as a modal dialog over `parent`.
void OpenSoftwareCentre(Host& host, AppState& state, QWidget* parent);

// What choosing an item of the main window's software menu does: an installer or the apk
// window, or a message box.
void ChooseSoftwareMenuItem(Host& host, AppState& state, QWidget* parent, const SoftwareMenuItem& item,
                            const std::filesystem::path& downloadFolder);

}  // namespace lanyue
