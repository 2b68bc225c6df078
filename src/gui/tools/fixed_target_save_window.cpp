/*
 * Binds a download window to a fixed target by looking the target up among the active endpoints
 * and handing its values to the base class.
 */
#include "gui/tools/fixed_target_save_window.h"

#include "core/config/endpoints.h"
#include "gui/host/text_convert.h"

namespace lanyue {
namespace {

// Works on its own copy, so a shared design constant keeps its connection count.
DownloadWindowDesign WithConnections(DownloadWindowDesign design, const FixedTarget& target) {
    design.connections = target.connections;
    return design;
}

}  // namespace

FixedTargetSaveWindow::FixedTargetSaveWindow(Host& host, AppState& state, FixedTargetId id,
                                             DownloadWindowDesign design, QWidget* parent)
    : SaveDialogDownloadWindow(
          host, state, WithConnections(std::move(design), FixedTargetOf(id, ActiveEndpoints())), parent) {
    // Looked up a second time because the base class needs the connection count before this body
    // runs.
    const FixedTarget target = FixedTargetOf(id, ActiveEndpoints());
    SetTarget({target.address, target.method});
    SetDialogDefaults(ToQString(target.fileName), ToQString(target.filter), ToQString(target.suffix));
}

}  // namespace lanyue
