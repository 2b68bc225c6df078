/*
 * Offers the flashing tools as buttons, each opening its own download window through the host, and
 * passes a package from disk to a flasher supplied by the caller. The tool windows are shown first
 * and begin their work in the `opened` callback. Hiding and showing around a window relies on
 * OpenWindow returning only after that window has closed.
 */
#include "gui/tools/flash_tools_window.h"

#include <QPushButton>

#include "gui/host/app_state.h"
#include "gui/host/host.h"
#include "gui/tools/assistant_download_window.h"
#include "gui/tools/tool_download_windows.h"
#include "gui/widgets/form.h"

namespace lanyue {

FlashToolsWindow::FlashToolsWindow(Host& host, AppState& state, QWidget* parent, PackageFlasher flasher)
    : QWidget(parent, Qt::Window), host_(host), state_(state), flasher_(std::move(flasher)) {
    setWindowTitle(QStringLiteral("刷机工具"));
    // One button wider than the original four: the fifth flashes a package from disk.
    setFixedSize(503, 99);
    using K = ControlKind;
    // The buttons repeat every 96 pixels, 80 wide with a gap of 16, so the fifth ends at 480
    // within the width of 503.
    const FormRow controls[] = {
        {"按钮1", K::Button, {16, 16, 80, 32}, QStringLiteral("驱动程序")},
        {"按钮2", K::Button, {112, 16, 80, 32}, QStringLiteral("线刷工具")},
        {"按钮3", K::Button, {208, 16, 80, 32}, QStringLiteral("一键升级工具")},
        {"按钮4", K::Button, {304, 16, 80, 32}, QStringLiteral("小米手机助手")},
        {"按钮5", K::Button, {400, 16, 80, 32}, QStringLiteral("刷入刷机包")},
    };
    const FormControls form = BuildForm(this, controls);
    // Six characters fill an 80-pixel button only without the skins' side padding.
    setStyleSheet(QStringLiteral("QPushButton { padding-left: 1px; padding-right: 1px; }"));
    connect(form.Get<QPushButton>("按钮1"), &QPushButton::clicked, this, &FlashToolsWindow::OpenDriver);
    connect(form.Get<QPushButton>("按钮2"), &QPushButton::clicked, this, &FlashToolsWindow::OpenFlashTool);
    connect(form.Get<QPushButton>("按钮3"), &QPushButton::clicked, this, &FlashToolsWindow::OpenUpgradeTool);
    connect(form.Get<QPushButton>("按钮4"), &QPushButton::clicked, this, &FlashToolsWindow::OpenAssistant);
    connect(form.Get<QPushButton>("按钮5"), &QPushButton::clicked, this,
            &FlashToolsWindow::FlashPackageFromDisk);
}

void FlashToolsWindow::OpenDriver() {
    auto* window = new DriverDownloadWindow(host_, state_);
    host_.OpenWindow(window, {.over = this, .opened = [window] { window->Open(); }});
}

void FlashToolsWindow::OpenFlashTool() {
    auto* window = new FlashToolDownloadWindow(host_, state_);
    host_.OpenWindow(window, {.over = this, .opened = [window] { window->Open(); }});
}

void FlashToolsWindow::OpenUpgradeTool() {
    auto* window = new UpgradeToolDownloadWindow(host_, state_);
    host_.OpenWindow(window, {.over = this, .opened = [window] { window->Open(); }});
}

void FlashToolsWindow::OpenAssistant() {
    // The assistant's window takes this one's place while it is open.
    hide();
    auto* window = new AssistantDownloadWindow(host_, state_);
    // It is given no window to stand over, because this one is hidden at that point.
    host_.OpenWindow(window, {.over = nullptr, .opened = [window] { window->Open(); }});
    show();
}

void FlashToolsWindow::FlashPackageFromDisk() {
    // The flasher is optional, and without one the button does nothing, not even ask for a file.
    if (!flasher_) return;
    const QString path = host_.OpenFileDialog(
        this, {QStringLiteral("选择刷机包"), QStringLiteral("线刷包或卡刷包|*.tgz;*.zip|所有文件|*"),
               state_.lastDownloadFolder});
    // An empty path means no file was chosen.
    if (path.isEmpty()) return;
    flasher_(path, this);
}

// The main window may be null, and then nothing is hidden or shown. As a window of its own, the
// child stays visible while its parent is hidden.
void OpenFlashToolsWindow(Host& host, AppState& state, QWidget* mainWindow, PackageFlasher flasher) {
    auto* window = new FlashToolsWindow(host, state, mainWindow, std::move(flasher));
    if (mainWindow != nullptr) mainWindow->hide();
    host.OpenWindow(window, {});
    if (mainWindow != nullptr) mainWindow->show();
}

}  // namespace lanyue
