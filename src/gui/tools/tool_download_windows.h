#pragma once

#include "gui/tools/fixed_target_save_window.h"

namespace lanyue {

// The phone maker's USB driver archive.
class DriverDownloadWindow : public FixedTargetSaveWindow {
    Q_OBJECT
public:
    DriverDownloadWindow(Host& host, AppState& state, QWidget* parent = nullptr);
};

// The maker's line-flash tool installer.
class FlashToolDownloadWindow : public FixedTargetSaveWindow {
    Q_OBJECT
public:
    FlashToolDownloadWindow(Host& host, AppState& state, QWidget* parent = nullptr);
};

// The one-key upgrade tool: opened when the engine has it all, and the program ends, even
// when the window was closed meanwhile. Pause, resume and stop are shown only.
class UpgradeToolDownloadWindow : public FixedTargetSaveWindow {
    Q_OBJECT
public:
    UpgradeToolDownloadWindow(Host& host, AppState& state, QWidget* parent = nullptr);

protected:
    void Completed() override;
};

// The forum attachment downloader; its default name carries the time the dialog opens.
// Closing it leaves the download running.
class AttachmentToolDownloadWindow : public FixedTargetSaveWindow {
    Q_OBJECT
public:
    AttachmentToolDownloadWindow(Host& host, AppState& state, QWidget* parent = nullptr);

protected:
    [[nodiscard]] QString DialogFileName() const override;
};

// The standalone forum browser; a chosen path starts it at once. Closing it leaves the
// download running.
class BrowserEditionDownloadWindow : public FixedTargetSaveWindow {
    Q_OBJECT
public:
    BrowserEditionDownloadWindow(Host& host, AppState& state, QWidget* parent = nullptr);
};

}  // namespace lanyue
