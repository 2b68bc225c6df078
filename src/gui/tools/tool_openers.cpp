/*
 * Creates each tool download window with the shared state and hands it to the host, which receives
 * the window's own Open as the `opened` callback and the widget it is to stand over.
 */
#include "gui/host/host.h"
#include "gui/tools/open_attachment_tool_download_window.h"
#include "gui/tools/open_browser_edition_download_window.h"
#include "gui/tools/tool_download_windows.h"

namespace lanyue {

void OpenBrowserEditionDownloadWindow(Host& host, AppState& state, QWidget* over) {
    auto* window = new BrowserEditionDownloadWindow(host, state);
    host.OpenWindow(window, {.over = over, .opened = [window] { window->Open(); }});
}

void OpenAttachmentToolDownloadWindow(Host& host, AppState& state, QWidget* over) {
    auto* window = new AttachmentToolDownloadWindow(host, state);
    host.OpenWindow(window, {.over = over, .opened = [window] { window->Open(); }});
}

}  // namespace lanyue
