#include "gui/download/open_common_download_window.h"

#include <QApplication>
#include <QPointer>

#include "gui/download/common_download_window.h"
#include "gui/host/run_modal.h"

namespace lanyue {

CommonDownloadWindow* OpenCommonDownloadWindow(Host& host, AppState& state, const DownloadRequest& request) {
    auto* window = new CommonDownloadWindow(host, state, request);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QPointer<CommonDownloadWindow> guard(window);
    window->Open();
    // A modal model window that stays in view (the 红米 ones) must not block its download window.
    QWidget* modal = QApplication::activeModalWidget();
    if (guard && window->isVisible() && modal != nullptr && modal != window)
        SetTransientParent(window, modal);
    return window;
}

}  // namespace lanyue
