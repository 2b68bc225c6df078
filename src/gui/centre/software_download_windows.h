#pragma once

#include <filesystem>

#include "core/centre/software_entries.h"
#include "gui/download/fixed_folder_download_window.h"

namespace lanyue {

class Host;
class EngineRegistry;

// The fixed-folder download windows. Each saves into <download folder>/Lanyue without asking.

// The four installers of the main window's software menu (`item` 1 to 4): the installer is
// run once the engine reports the whole file, also after the window has been closed.
// Installer 1 switches the program to the launcher's visual style first and counts its
// downloads, as installer 2 does.
class InstallerDownloadWindow : public FixedFolderDownloadWindow {
    Q_OBJECT
public:
    InstallerDownloadWindow(Host& host, EngineRegistry& engines, int item,
                            const std::filesystem::path& downloadFolder);
};

// The Android browser package of the menu, read from its share page a second after opening;
// closing the window stops it.
class ApkDownloadWindow : public FixedFolderDownloadWindow {
    Q_OBJECT
public:
    ApkDownloadWindow(Host& host, EngineRegistry& engines, const std::filesystem::path& downloadFolder);
};

// One of the publisher's tools on the cloud disk, handed over by the software centre; on
// completion the centre learns the saved path and the completion window is offered.
class SharedSoftwareDownloadWindow : public FixedFolderDownloadWindow {
    Q_OBJECT
public:
    SharedSoftwareDownloadWindow(Host& host, EngineRegistry& engines, const SoftwareHandOff& handOff,
                                 const std::filesystem::path& downloadFolder);
};

// A program whose address and name the software page gives; run once complete.
class DirectSoftwareDownloadWindow : public FixedFolderDownloadWindow {
    Q_OBJECT
public:
    DirectSoftwareDownloadWindow(Host& host, EngineRegistry& engines, const SoftwareHandOff& handOff,
                                 const std::filesystem::path& downloadFolder);
};

}  // namespace lanyue
