#pragma once

#include "core/centre/fixed_targets.h"
#include "gui/download/save_dialog_download_window.h"

namespace lanyue {

// A save-dialog download window bound to one fixed target: what to fetch, its connections and
// the dialog defaults come from the target; finishing opens the saved file and closes.
class FixedTargetSaveWindow : public SaveDialogDownloadWindow {
    Q_OBJECT
public:
    FixedTargetSaveWindow(Host& host, AppState& state, FixedTargetId id, DownloadWindowDesign design,
                          QWidget* parent = nullptr);

protected:
    void Completed() override { OpenSavedFileAndClose(); }
};

}  // namespace lanyue
