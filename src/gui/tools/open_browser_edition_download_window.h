#pragma once

class QWidget;

namespace lanyue {

class Host;
struct AppState;

// Runs the standalone forum browser's download window modally above `over` and returns when
// it has closed; a download it leaves running goes on.
void OpenBrowserEditionDownloadWindow(Host& host, AppState& state, QWidget* over);

}  // namespace lanyue
