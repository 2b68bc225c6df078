#pragma once

#include "gui/download/open_common_download_window.h"
#include "gui/download/save_dialog_download_window.h"
#include "gui/host/app_state.h"

namespace lanyue {

// "正在下载": downloads the package handed off on the main window into a file the user
// chooses, then offers to open the result.
class CommonDownloadWindow : public SaveDialogDownloadWindow {
    Q_OBJECT
public:
    CommonDownloadWindow(Host& host, AppState& state, DownloadRequest request, QWidget* parent = nullptr);

    // Created: hides the windows that step aside for downloads, starts on the request.
    void Open() override;

protected:
    void Completed() override;
    void Closing() override;

private:
    DownloadRequest request_;  // what this window was opened for
};

}  // namespace lanyue
