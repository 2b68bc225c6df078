#pragma once

#include <QWidget>

namespace lanyue {

class Host;
struct AppState;

// "刷机工具": the four PC-side tools for flashing a phone, each in its own download window.
class FlashToolsWindow : public QWidget {
    Q_OBJECT
public:
    FlashToolsWindow(Host& host, AppState& state, QWidget* parent = nullptr);

    // Button handlers: each runs its download window modally and returns when it has closed.
    void OpenDriver();
    void OpenFlashTool();
    void OpenUpgradeTool();
    void OpenAssistant();

private:
    Host& host_;
    AppState& state_;
};

// Hides the main window, shows the flash tools window modally and shows the main window
// again once it is gone.
void OpenFlashToolsWindow(Host& host, AppState& state, QWidget* mainWindow);

}  // namespace lanyue
