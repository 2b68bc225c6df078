#include "gui/centre/software_download_windows.h"

#include <QApplication>
#include <QStyleFactory>
#include <algorithm>
#include <array>

#include "core/centre/fixed_targets.h"
#include "core/config/endpoints.h"

namespace lanyue {
namespace {

using Completion = SessionDesign::Completion;
using Layout = FixedFolderDesign::Layout;
using Finish = FixedFolderDesign::Finish;

// The short texts, complete on the engine's end report; the task outlives the window.
SessionDesign EndedSession() {
    SessionDesign session;
    session.marker = Marker::None;
    session.fullTexts = false;
    session.completion = Completion::Ended;
    session.textsFromOpening = false;  // "正在获取下载地址" stays until the task is added
    return session;
}

// The full texts and the completion test, armed five seconds after each start.
SessionDesign TestedSession() {
    SessionDesign session;
    session.marker = Marker::None;
    session.completionDelayMs = 5000;
    session.resumeCompletionDelayMs = 5000;
    session.textsFromOpening = false;
    return session;
}

FixedFolderDesign InstallerDesign(int item, const FixedTarget& target) {
    static constexpr std::array<const char*, 4> kNames = {
        "InstallerDownloadWindow1", "InstallerDownloadWindow2", "InstallerDownloadWindow3",
        "InstallerDownloadWindow4"};
    static constexpr std::array<int, 4> kHeights = {51, 50, 52, 51};
    const size_t index = static_cast<size_t>(std::clamp(item, 1, 4) - 1);
    FixedFolderDesign design;
    design.windowName = kNames[index];
    design.size = {371, kHeights[index]};
    design.session = EndedSession();
    design.actsAfterClosing = true;
    design.ping = target.ping;
    return design;
}

FixedTargetId InstallerTarget(int item) {
    constexpr FixedTargetId kTargets[] = {FixedTargetId::Installer1, FixedTargetId::Installer2,
                                          FixedTargetId::Installer3, FixedTargetId::Installer4};
    return kTargets[std::clamp(item, 1, 4) - 1];
}

}  // namespace

InstallerDownloadWindow::InstallerDownloadWindow(Host& host, EngineRegistry& engines, int item,
                                                 const std::filesystem::path& downloadFolder)
    : FixedFolderDownloadWindow(
          host, engines, InstallerDesign(item, FixedTargetOf(InstallerTarget(item), ActiveEndpoints()))) {
    const FixedTarget target = FixedTargetOf(InstallerTarget(item), ActiveEndpoints());
    SetTarget(target.fileName, {target.address, target.method}, downloadFolder);
    // the same style the launcher sets when it opens
    if (item == 1)
        SetBeforeStart([] { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); });
}

ApkDownloadWindow::ApkDownloadWindow(Host& host, EngineRegistry& engines,
                                     const std::filesystem::path& downloadFolder)
    : FixedFolderDownloadWindow(host, engines, [] {
          FixedFolderDesign design;
          design.windowName = "ApkDownloadWindow";
          design.size = {371, 52};
          design.session = TestedSession();
          design.delayedStart = true;
          design.closingStopsTask = true;
          return design;
      }()) {
    const FixedTarget target = FixedTargetOf(FixedTargetId::Apk, ActiveEndpoints());
    SetTarget(target.fileName, {target.address, target.method}, downloadFolder);
}

SharedSoftwareDownloadWindow::SharedSoftwareDownloadWindow(Host& host, EngineRegistry& engines,
                                                           const SoftwareHandOff& handOff,
                                                           const std::filesystem::path& downloadFolder)
    : FixedFolderDownloadWindow(host, engines, [] {
          FixedFolderDesign design;
          design.windowName = "SharedSoftwareDownloadWindow";
          design.size = {371, 131};
          design.session = TestedSession();
          design.layout = Layout::TextsAndButtons;
          design.delayedStart = true;
          design.finish = Finish::CompleteWindow;
          return design;
      }()) {
    SetTarget(handOff.fileName, {handOff.address, LinkMethod::DownloadRequest}, downloadFolder);
}

DirectSoftwareDownloadWindow::DirectSoftwareDownloadWindow(Host& host, EngineRegistry& engines,
                                                           const SoftwareHandOff& handOff,
                                                           const std::filesystem::path& downloadFolder)
    : FixedFolderDownloadWindow(host, engines, [] {
          FixedFolderDesign design;
          design.windowName = "DirectSoftwareDownloadWindow";
          design.size = {371, 100};
          design.session = EndedSession();
          design.layout = Layout::Texts;
          design.actsAfterClosing = true;
          return design;
      }()) {
    SetTarget(handOff.fileName, {handOff.address, LinkMethod::Direct}, downloadFolder);
}

}  // namespace lanyue
