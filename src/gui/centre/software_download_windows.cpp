/*
 * Builds the download windows for the software menu and the software centre. Each factory picks a
 * design, which fixes size, visible parts, start and completion behaviour, then creates the window
 * and sets its file name, address and folder. None of them starts the download: the caller opens
 * the returned window, and the design decides whether the start is immediate or delayed.
 */
#include "gui/centre/software_download_windows.h"

#include <QApplication>
#include <QStyleFactory>
#include <algorithm>
#include <array>

#include "core/centre/fixed_targets.h"
#include "core/config/endpoints.h"
#include "gui/host/text_convert.h"

namespace lanyue {
namespace {

using Design = DownloadWindowDesign;

// The bar and its percentage only.
constexpr Design::Shows kBarOnly{
    .marker = Marker::None, .figures = false, .hiddenTexts = false, .controls = false};

// The short texts, complete on the engine's end report; the task outlives the window and still
// runs the installer. "正在获取下载地址" stays until the task is added.
Design InstallerDesign(std::string name, int height) {
    // The four installers share everything but name and height, so a change here reaches all of
    // them.
    return {.name = std::move(name),
            .size = {371, height},
            .shows = kBarOnly,
            .completion = Design::Completion::Ended,
            .textsFromOpening = false,
            .afterClose = Design::AfterClose::FinishesUnseen,
            .start = Design::Start::AtOnce};
}

// The table is built on the first call and then shared, hence the const reference. The index is
// not checked here; the caller must keep it within 0 to 3.
const Design& InstallerDesignOf(size_t index) {
    static const std::array<Design, 4> kDesigns = {
        InstallerDesign("InstallerDownloadWindow1", 51), InstallerDesign("InstallerDownloadWindow2", 50),
        InstallerDesign("InstallerDownloadWindow3", 52), InstallerDesign("InstallerDownloadWindow4", 51)};
    return kDesigns[index];
}

// The APK and the shared software: the full texts and the completion test, armed five seconds
// after each start.
const Design kApkDesign{.name = "ApkDownloadWindow",
                        .size = {371, 52},
                        .shows = {.marker = Marker::None, .figures = false, .controls = false},
                        .completionDelayMs = 5000,
                        .textsFromOpening = false,
                        .start = Design::Start::AfterASecond};

// The only design here that ends in the completion window. Unlike the installers' task, which
// finishes unseen after closing, this one is simply left running. At 131 pixels it is also the
// tallest, having kept the figures and controls that the others switch off.
const Design kSharedSoftwareDesign{.name = "SharedSoftwareDownloadWindow",
                                   .size = {371, 131},
                                   .shows = {.marker = Marker::None},
                                   .completionDelayMs = 5000,
                                   .textsFromOpening = false,
                                   .afterClose = Design::AfterClose::LeavesRunning,
                                   .start = Design::Start::AfterASecond,
                                   .finish = Design::Finish::CompleteWindow};

// Behaves like an installer window: it starts at once, completes on the engine's end report and
// finishes unseen after closing. It differs in keeping the figures, which the installers' bar-only
// layout leaves out.
const Design kDirectSoftwareDesign{.name = "DirectSoftwareDownloadWindow",
                                   .size = {371, 100},
                                   .shows = {.marker = Marker::None, .hiddenTexts = false, .controls = false},
                                   .completion = Design::Completion::Ended,
                                   .textsFromOpening = false,
                                   .afterClose = Design::AfterClose::FinishesUnseen,
                                   .start = Design::Start::AtOnce};

}  // namespace

// Combines a fixed target with the design of the same number. The caller gets a window that has
// its target but has not been opened.
FixedFolderDownloadWindow* NewInstallerDownloadWindow(Host& host, EngineRegistry& engines, int item,
                                                      const std::filesystem::path& downloadFolder) {
    // The order must match the designs in InstallerDesignOf, since one index selects from both.
    constexpr FixedTargetId kTargets[] = {FixedTargetId::Installer1, FixedTargetId::Installer2,
                                          FixedTargetId::Installer3, FixedTargetId::Installer4};
    // Menu items count from 1 and the tables from 0, so item 3 gives index 2. Values outside 1 to
    // 4 are pulled to the nearest end: 0 gives index 0 and 9 gives index 3.
    const size_t index = static_cast<size_t>(std::clamp(item, 1, 4) - 1);
    const FixedTarget target = FixedTargetOf(kTargets[index], ActiveEndpoints());
    // A copy, because the ping set on the next line depends on the active endpoints and must not
    // alter the shared table.
    Design design = InstallerDesignOf(index);
    design.ping = target.ping;
    auto* window = new FixedFolderDownloadWindow(host, engines, design);
    window->SetTarget(target.fileName, {target.address, target.method}, downloadFolder);
    // the same style the launcher sets when it opens
    if (index == 0)
        window->SetBeforeStart(
            [] { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); });
    return window;
}

// The APK's design needs no per-call change, so the shared constant is passed directly, without
// the copy the installers make.
FixedFolderDownloadWindow* NewApkDownloadWindow(Host& host, EngineRegistry& engines,
                                                const std::filesystem::path& downloadFolder) {
    // The target is looked up on each call, so it follows the endpoints active when the window is
    // made.
    const FixedTarget target = FixedTargetOf(FixedTargetId::Apk, ActiveEndpoints());
    auto* window = new FixedFolderDownloadWindow(host, engines, kApkDesign);
    window->SetTarget(target.fileName, {target.address, target.method}, downloadFolder);
    return window;
}

FixedFolderDownloadWindow* NewSoftwareDownloadWindow(Host& host, EngineRegistry& engines,
                                                     SoftwareEntryKind kind, const SoftwareHandOff& handOff,
                                                     const std::filesystem::path& downloadFolder) {
    // This one flag selects the design, the link method and the completion folder, which have to
    // agree. Any kind other than ShareLink is treated as a direct address.
    const bool shared = kind == SoftwareEntryKind::ShareLink;
    auto* window =
        new FixedFolderDownloadWindow(host, engines, shared ? kSharedSoftwareDesign : kDirectSoftwareDesign);
    // A share link goes through LinkMethod::DownloadRequest, while a page entry's address is used
    // directly. Name and address are passed on unchecked, even when they are empty.
    window->SetTarget(handOff.fileName,
                      {handOff.address, shared ? LinkMethod::DownloadRequest : LinkMethod::Direct},
                      downloadFolder);
    // Only the shared design finishes in the completion window, so only it is given a folder for
    // that.
    if (shared) window->SetCompletionFolder(ToQString(handOff.programFolder));
    return window;
}

}  // namespace lanyue
