#pragma once

#include <QWidget>

class QProgressBar;
class QTimer;

namespace lanyue {

class Host;
class MainWindow;

// The small start-up window: one-instance check, update page, a one-second bar, then
// the update check that shows the main window, offers the new version or ends the program.
class LauncherWindow : public QWidget {
    Q_OBJECT
public:
    explicit LauncherWindow(MainWindow& main);

    // The created event.
    void Start();
    // Tick of 时钟1.
    void StartupUpdateCheck();

private:
    [[nodiscard]] bool OnlyInstance();
    void LoadUpdatePage();
    void CompareVersions();

    MainWindow& main_;
    Host& host_;
    QTimer* tickTimer_;
    QProgressBar* progress_ = nullptr;
    int position_ = 0;
    bool loaded_ = false;
};

}  // namespace lanyue
