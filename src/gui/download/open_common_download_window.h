#pragma once

namespace lanyue {

class Host;
struct AppState;
class CommonDownloadWindow;

// Opens a download window for the main window's hand-off without waiting for it. The window
// deletes itself when closed; the pointer is valid until control returns to the event loop.
CommonDownloadWindow* OpenCommonDownloadWindow(Host& host, AppState& state);

}  // namespace lanyue
