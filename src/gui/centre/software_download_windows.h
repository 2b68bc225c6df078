#pragma once

#include <filesystem>

#include "core/centre/software_entries.h"
#include "gui/download/fixed_folder_download_window.h"

namespace lanyue {

class Host;
class EngineRegistry;

// The download windows of the software menu and the software centre. Each saves into
// <download folder>/Lanyue without asking; their designs are one table.

// The four installers of the main window's software menu (`item` 1 to 4): the installer is
// run once the engine reports the whole file, also after the window has been closed.
// Installer 1 switches the program to the launcher's visual style first and counts its
// downloads, as installer 2 does.
[[nodiscard]] FixedFolderDownloadWindow* NewInstallerDownloadWindow(
    Host& host, EngineRegistry& engines, int item, const std::filesystem::path& downloadFolder);

// The Android browser package of the menu, read from its share page a second after opening;
// closing the window stops it.
[[nodiscard]] FixedFolderDownloadWindow* NewApkDownloadWindow(Host& host, EngineRegistry& engines,
                                                              const std::filesystem::path& downloadFolder);

// What the software centre hands over: a share-link entry ("SharedSoftwareDownloadWindow") is
// one of the publisher's tools on the cloud disk, offered in the completion window once saved; a
// page entry ("DirectSoftwareDownloadWindow") is a program whose address and name the software
// page gives, run once complete.
[[nodiscard]] FixedFolderDownloadWindow* NewSoftwareDownloadWindow(
    Host& host, EngineRegistry& engines, SoftwareEntryKind kind, const SoftwareHandOff& handOff,
    const std::filesystem::path& downloadFolder);

}  // namespace lanyue
