#include "gui/download/open_common_download_window.h"

#include <QApplication>
#include <QWindow>

#include "gui/download/common_download_window.h"

namespace lanyue {

CommonDownloadWindow* OpenCommonDownloadWindow(Host& host, AppState& state) {
    auto* window = new CommonDownloadWindow(host, state);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // A modal model window must not block its own download window.
        window->winId();
        window->windowHandle()->setTransientParent(modal->windowHandle());
    }
    window->show();
    window->Open();
    return window;
}

}  // namespace lanyue
