#include "gui/tools/flash_tools_window.h"

#include <QEventLoop>
#include <QPushButton>

#include "gui/tools/assistant_download_window.h"
#include "gui/tools/tool_download_windows.h"
#include "gui/widgets/form.h"

namespace lanyue {

FlashToolsWindow::FlashToolsWindow(Host& host, AppState& state, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(host), state_(state) {
    setWindowTitle(QStringLiteral("刷机工具"));
    setFixedSize(407, 99);
    using K = ControlKind;
    const ControlSpec controls[] = {
        {"按钮1", K::Button, {16, 16, 80, 32}, QStringLiteral("驱动程序")},
        {"按钮2", K::Button, {112, 16, 80, 32}, QStringLiteral("线刷工具")},
        {"按钮3", K::Button, {208, 16, 80, 32}, QStringLiteral("一键升级工具")},
        {"按钮4", K::Button, {304, 16, 80, 32}, QStringLiteral("小米手机助手")},
    };
    const FormControls form = BuildForm(this, controls);
    // Six characters fill an 80-pixel button only without the skins' side padding.
    setStyleSheet(QStringLiteral("QPushButton { padding-left: 1px; padding-right: 1px; }"));
    connect(form.Get<QPushButton>("按钮1"), &QPushButton::clicked, this, &FlashToolsWindow::OpenDriver);
    connect(form.Get<QPushButton>("按钮2"), &QPushButton::clicked, this, &FlashToolsWindow::OpenFlashTool);
    connect(form.Get<QPushButton>("按钮3"), &QPushButton::clicked, this, &FlashToolsWindow::OpenUpgradeTool);
    connect(form.Get<QPushButton>("按钮4"), &QPushButton::clicked, this, &FlashToolsWindow::OpenAssistant);
}

void FlashToolsWindow::OpenDriver() {
    RunOver(new DriverDownloadWindow(host_, state_), this);
}

void FlashToolsWindow::OpenFlashTool() {
    RunOver(new FlashToolDownloadWindow(host_, state_), this);
}

void FlashToolsWindow::OpenUpgradeTool() {
    RunOver(new UpgradeToolDownloadWindow(host_, state_), this);
}

void FlashToolsWindow::OpenAssistant() {
    // The assistant's window takes this one's place while it is open.
    hide();
    RunOver(new AssistantDownloadWindow(host_, state_), nullptr);
    show();
}

void OpenFlashToolsWindow(Host& host, AppState& state, QWidget* mainWindow) {
    auto* window = new FlashToolsWindow(host, state, mainWindow);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    if (mainWindow != nullptr) mainWindow->hide();
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    loop.exec();
    if (mainWindow != nullptr) mainWindow->show();
}

}  // namespace lanyue
