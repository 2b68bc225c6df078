#pragma once

#include "core/centre/fixed_targets.h"
#include "gui/download/save_dialog_download_window.h"

namespace lanyue {

// A save-dialog download window bound to one fixed target: what to fetch and the dialog
// defaults come from the target; finishing opens the saved file and closes.
class FixedTargetSaveWindow : public SaveDialogDownloadWindow {
    Q_OBJECT
public:
    FixedTargetSaveWindow(Host& host, AppState& state, FixedTargetId id, SaveDialogDesign design,
                          QWidget* parent = nullptr);

protected:
    void Completed() override { OpenSavedFileAndClose(); }
};

// The design the fixed targets share: the smaller form, no blink, the task stopped on
// closing, and a chosen path that waits for "开始下载".
[[nodiscard]] SaveDialogDesign FixedTargetDesign(const char* windowName, QSize size, Marker marker);

}  // namespace lanyue
