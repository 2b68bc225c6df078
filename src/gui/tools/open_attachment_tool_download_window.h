#pragma once

class QWidget;

namespace lanyue {

class Host;
struct AppState;

// Runs the forum attachment tool's download window modally above `over` and returns when it
// has closed; a download it leaves running goes on.
void OpenAttachmentToolDownloadWindow(Host& host, AppState& state, QWidget* over);

}  // namespace lanyue
