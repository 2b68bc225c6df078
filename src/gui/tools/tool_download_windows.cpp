#include "gui/tools/tool_download_windows.h"

#include <QDateTime>

#include "gui/host/host.h"
#include "gui/host/text_convert.h"

namespace lanyue {
namespace {

SaveDialogDesign UpgradeToolDesign() {
    SaveDialogDesign design = FixedTargetDesign("UpgradeToolDownloadWindow", {550, 156}, Marker::StartsAtBar);
    design.session.fullTexts = false;
    design.session.completion = SessionDesign::Completion::Ended;
    design.controls.controlsWork = false;
    design.controls.stopsOnClose = false;
    return design;
}

SaveDialogDesign LeftRunning(SaveDialogDesign design) {
    design.controls.stopsOnClose = false;
    return design;
}

SaveDialogDesign Blinking(SaveDialogDesign design) {
    design.controls.blink = true;
    return design;
}

SaveDialogDesign StartingAfterChoice(SaveDialogDesign design) {
    design.startsAfterChoice = true;
    return design;
}

}  // namespace

DriverDownloadWindow::DriverDownloadWindow(Host& host, AppState& state, QWidget* parent)
    : FixedTargetSaveWindow(
          host, state, FixedTargetId::Driver,
          Blinking(FixedTargetDesign("DriverDownloadWindow", {549, 154}, Marker::EndsAtBar)), parent) {}

FlashToolDownloadWindow::FlashToolDownloadWindow(Host& host, AppState& state, QWidget* parent)
    : FixedTargetSaveWindow(
          host, state, FixedTargetId::FlashTool,
          Blinking(FixedTargetDesign("FlashToolDownloadWindow", {549, 155}, Marker::StartsAtBar)), parent) {}

UpgradeToolDownloadWindow::UpgradeToolDownloadWindow(Host& host, AppState& state, QWidget* parent)
    : FixedTargetSaveWindow(host, state, FixedTargetId::UpgradeTool, UpgradeToolDesign(), parent) {}

void UpgradeToolDownloadWindow::Completed() {
    host_.OpenFile(session_->SavePath());
    host_.Exit(0);
}

AttachmentToolDownloadWindow::AttachmentToolDownloadWindow(Host& host, AppState& state, QWidget* parent)
    : FixedTargetSaveWindow(
          host, state, FixedTargetId::AttachmentTool,
          LeftRunning(FixedTargetDesign("AttachmentToolDownloadWindow", {551, 156}, Marker::StartsAtBar)),
          parent) {}

QString AttachmentToolDownloadWindow::DialogFileName() const {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return ToQString(
        AttachmentToolDefaultName({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()}));
}

BrowserEditionDownloadWindow::BrowserEditionDownloadWindow(Host& host, AppState& state, QWidget* parent)
    : FixedTargetSaveWindow(host, state, FixedTargetId::BrowserEdition,
                            StartingAfterChoice(LeftRunning(FixedTargetDesign(
                                "BrowserEditionDownloadWindow", {551, 156}, Marker::StartsAtBar))),
                            parent) {}

}  // namespace lanyue
