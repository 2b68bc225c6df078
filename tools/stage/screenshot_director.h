#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>

class QTimer;
class QWidget;

namespace lanyue {

class MainWindow;

// Writes PNGs of the program's windows as they appear
// (main.png once the cover pictures are gone, then software_centre.png and software_menu.png,
// the centre below the main window with its menu rolled down, after clicking 按钮9;
// slide_notice.png, update_message.png, update_choice.png, update_download.png), answers the
// release-note box with Yes, and ends the program after the centre has been taken. With a newer
// version online it goes on through 软件自动更新: the new version is saved beside the pictures'
// folder, and the update itself ends the program.
class ScreenshotDirector : public QObject {
    Q_OBJECT
public:
    static void Attach(MainWindow& window, const QString& folder);

private:
    ScreenshotDirector(MainWindow& window, QString folder);
    void Poll();
    void Take(QWidget* widget, const QString& name);
    bool SeenFor(const QString& name, int ms);

    MainWindow& window_;
    QString folder_;
    QTimer* timer_;
    QSet<QString> taken_;
    QHash<QString, qint64> firstSeen_;
    QElapsedTimer clock_;
};

}  // namespace lanyue
