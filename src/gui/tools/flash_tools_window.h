#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace lanyue {

class Host;
struct AppState;

// Opens the 刷机 window for a package file over a window; returns once it has closed.
using PackageFlasher = std::function<void(const QString& packagePath, QWidget* over)>;

// "刷机工具": the four PC-side tools for flashing a phone, each in its own download window, and
// a package from disk flashed from this program.
class FlashToolsWindow : public QWidget {
    Q_OBJECT
public:
    FlashToolsWindow(Host& host, AppState& state, QWidget* parent = nullptr, PackageFlasher flasher = {});

    // Button handlers: each runs its download window modally and returns when it has closed.
    void OpenDriver();
    void OpenFlashTool();
    void OpenUpgradeTool();
    void OpenAssistant();
    // Asks for a package file and flashes it through the flasher.
    void FlashPackageFromDisk();

private:
    Host& host_;
    AppState& state_;
    PackageFlasher flasher_;
};

// Hides the main window, shows the flash tools window modally and shows the main window
// again once it is gone.
void OpenFlashToolsWindow(Host& host, AppState& state, QWidget* mainWindow, PackageFlasher flasher = {});

}  // namespace lanyue
