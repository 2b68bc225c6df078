#include "gui/download/open_common_download_window.h"

#include <QApplication>
#include <QPointer>

#include "gui/download/common_download_window.h"
#include "gui/host/host.h"

namespace lanyue {

CommonDownloadWindow* OpenCommonDownloadWindow(Host& host, AppState& state, const DownloadRequest& request) {
    auto* window = new CommonDownloadWindow(host, state, request);
    // Not modal: a model window that stays in view (the 红米 ones) must not block its download
    // window, and the download window stays above it.
    host.OpenWindow(window, {.over = QApplication::activeModalWidget(), .modality = Qt::NonModal});
    window->Open();
    return window;
}

}  // namespace lanyue
