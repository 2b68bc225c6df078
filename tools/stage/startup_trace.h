#pragma once

#include <QObject>

namespace lanyue {

class MainWindow;

// Prints "main-window-shown" on standard output the first
// time the main window shows (the start-up benchmark waits for that line).
class StartupTrace : public QObject {
    Q_OBJECT
public:
    static void Attach(MainWindow& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace lanyue
