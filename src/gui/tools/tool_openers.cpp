#include "gui/tools/open_attachment_tool_download_window.h"
#include "gui/tools/open_browser_edition_download_window.h"
#include "gui/tools/tool_download_windows.h"

namespace lanyue {

void OpenBrowserEditionDownloadWindow(Host& host, AppState& state, QWidget* over) {
    RunOver(host, new BrowserEditionDownloadWindow(host, state), over);
}

void OpenAttachmentToolDownloadWindow(Host& host, AppState& state, QWidget* over) {
    RunOver(host, new AttachmentToolDownloadWindow(host, state), over);
}

}  // namespace lanyue
