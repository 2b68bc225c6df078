#include "gui/tools/tool_download_windows.h"

#include <QDateTime>

#include "gui/host/host.h"
#include "gui/host/text_convert.h"

namespace lanyue {
namespace {

using Design = DownloadWindowDesign;

// The fixed targets' windows: the smaller form, the path chosen first waits for 开始下载, and the
// dialog reopens where the last tool was saved.
Design ToolDesign(std::string name, QSize size, Marker marker, bool blink, Design::AfterClose afterClose) {
    return {.name = std::move(name),
            .size = size,
            .shows = {.marker = marker, .blink = blink},
            .afterClose = afterClose,
            .start = Design::Start::OnStartButton,
            .compact = true,
            .folderKind = QStringLiteral("tools")};
}

// The one-key upgrade tool completes on the engine's end report, also after its window has
// closed; its controls are shown only.
Design UpgradeToolDesign() {
    Design design = ToolDesign("UpgradeToolDownloadWindow", {550, 156}, Marker::StartsAtBar, false,
                               Design::AfterClose::FinishesUnseen);
    design.shows.hiddenTexts = false;
    design.completion = Design::Completion::Ended;
    design.controlsWork = false;
    return design;
}

// The standalone forum browser: a chosen path starts it at once, and closing leaves it running.
Design BrowserEditionDesign() {
    Design design = ToolDesign("BrowserEditionDownloadWindow", {551, 156}, Marker::StartsAtBar, false,
                               Design::AfterClose::LeavesRunning);
    design.start = Design::Start::AfterChoice;
    return design;
}

constexpr auto kStopsTask = DownloadWindowDesign::AfterClose::StopsTask;
constexpr auto kLeavesRunning = DownloadWindowDesign::AfterClose::LeavesRunning;

}  // namespace

DriverDownloadWindow::DriverDownloadWindow(Host& host, AppState& state, QWidget* parent)
    : FixedTargetSaveWindow(
          host, state, FixedTargetId::Driver,
          ToolDesign("DriverDownloadWindow", {549, 154}, Marker::EndsAtBar, true, kStopsTask), parent) {}

FlashToolDownloadWindow::FlashToolDownloadWindow(Host& host, AppState& state, QWidget* parent)
    : FixedTargetSaveWindow(
          host, state, FixedTargetId::FlashTool,
          ToolDesign("FlashToolDownloadWindow", {549, 155}, Marker::StartsAtBar, true, kStopsTask), parent) {}

UpgradeToolDownloadWindow::UpgradeToolDownloadWindow(Host& host, AppState& state, QWidget* parent)
    : FixedTargetSaveWindow(host, state, FixedTargetId::UpgradeTool, UpgradeToolDesign(), parent) {}

void UpgradeToolDownloadWindow::Completed() {
    host_.OpenFile(session_->SavePath());
    host_.Exit(0);
}

AttachmentToolDownloadWindow::AttachmentToolDownloadWindow(Host& host, AppState& state, QWidget* parent)
    : FixedTargetSaveWindow(
          host, state, FixedTargetId::AttachmentTool,
          ToolDesign("AttachmentToolDownloadWindow", {551, 156}, Marker::StartsAtBar, false, kLeavesRunning),
          parent) {}

QString AttachmentToolDownloadWindow::DialogFileName() const {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return ToQString(
        AttachmentToolDefaultName({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()}));
}

BrowserEditionDownloadWindow::BrowserEditionDownloadWindow(Host& host, AppState& state, QWidget* parent)
    : FixedTargetSaveWindow(host, state, FixedTargetId::BrowserEdition, BrowserEditionDesign(), parent) {}

}  // namespace lanyue
