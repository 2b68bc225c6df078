#include "gui/tools/fixed_target_save_window.h"

#include "core/config/endpoints.h"
#include "gui/host/text_convert.h"

namespace lanyue {
namespace {

SaveDialogDesign WithConnections(SaveDialogDesign design, const FixedTarget& target) {
    design.session.connections = target.connections;
    return design;
}

}  // namespace

SaveDialogDesign FixedTargetDesign(const char* windowName, QSize size, Marker marker) {
    SaveDialogDesign design;
    design.windowName = windowName;
    design.size = size;
    design.compact = true;
    design.session.marker = marker;
    design.controls.blink = false;
    design.startsAfterChoice = false;
    design.folderKind = QStringLiteral("tools");
    return design;
}

FixedTargetSaveWindow::FixedTargetSaveWindow(Host& host, AppState& state, FixedTargetId id,
                                             SaveDialogDesign design, QWidget* parent)
    : SaveDialogDownloadWindow(
          host, state, WithConnections(std::move(design), FixedTargetOf(id, ActiveEndpoints())), parent) {
    const FixedTarget target = FixedTargetOf(id, ActiveEndpoints());
    SetTarget({target.address, target.method});
    SetDialogDefaults(ToQString(target.fileName), ToQString(target.filter), ToQString(target.suffix));
}

}  // namespace lanyue
