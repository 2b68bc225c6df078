/*
 * Steers the program unattended from a 50 ms timer: each tick of Poll goes through the visible
 * top-level windows, photographs those that have been up long enough and presses what leads on.
 * The order follows from which windows are showing; taken_ holds the steps already done and
 * firstSeen_ the clock time at which each wait began. Clicks are queued, so they run after Poll
 * has returned and not while it walks the window list.
 */
#include "screenshot_director.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "gui/host/host.h"
#include "gui/shell/main_window.h"

namespace lanyue {

// The window is the director's QObject parent and deletes it, so no pointer is kept here.
void ScreenshotDirector::Attach(MainWindow& window, const QString& folder) {
    QDir().mkpath(folder);
    new ScreenshotDirector(window, folder);
}

ScreenshotDirector::ScreenshotDirector(MainWindow& window, QString folder)
    : QObject(&window), window_(window), folder_(std::move(folder)), timer_(new QTimer(this)) {
    clock_.start();
    connect(timer_, &QTimer::timeout, this, &ScreenshotDirector::Poll);
    timer_->start(50);
}

// The first call for a name starts its wait. With ms 300 and a first call at 1000 on clock_, the
// answer is true from 1300 on. Callers test it last, so the wait begins only once their other
// conditions hold.
bool ScreenshotDirector::SeenFor(const QString& name, int ms) {
    auto it = firstSeen_.find(name);
    if (it == firstSeen_.end()) it = firstSeen_.insert(name, clock_.elapsed());
    return clock_.elapsed() - it.value() >= ms;
}

void ScreenshotDirector::Take(QWidget* widget, const QString& name) {
    QString path = QDir(folder_).filePath(name);
    if (!widget->grab().save(path)) std::fprintf(stderr, "lanyue: cannot write %s\n", qPrintable(path));
    // Recorded even after a failed write, so the picture is not tried again on every tick.
    taken_.insert(name);
}

void ScreenshotDirector::Poll() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        const QString name = top->objectName();
        if (name == "SlideNotice" && !taken_.contains("slide_notice.png") && SeenFor(name, 450)) {
            Take(top, "slide_notice.png");
        } else if (auto* box = qobject_cast<QMessageBox*>(top); box && SeenFor("message", 300)) {
            // the release notes; later boxes (the end of the update) are only answered
            if (!taken_.contains("update_message.png")) Take(box, "update_message.png");
            // Forgetting the wait gives the next box its own 300 ms.
            firstSeen_.remove("message");
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            QTimer::singleShot(0, yes ? yes : box->defaultButton(), &QAbstractButton::click);
            return;
        } else if (name == "SoftwareCentreWindow" && SeenFor(name, 1500)) {
            // Below the main window, clear of the rolled-down menu, once the notice scrolls.
            if (!taken_.contains("centre_moved")) {
                top->move(window_.x(), window_.y() + 300);
                taken_.insert("centre_moved");
            }
            // Same key as the 1500 ms test, so both count from the first sighting: move at about
            // 1.5 s, picture at about 2.5 s.
            if (!SeenFor(name, 2500)) return;
            Take(top, "software_centre.png");
            // grab() renders a single widget, so the picture of both windows is cut from the
            // screen, over the smallest rectangle holding both frames.
            const QRect both = window_.frameGeometry().united(top->frameGeometry());
            const QString path = QDir(folder_).filePath("software_menu.png");
            if (!QGuiApplication::primaryScreen()
                     ->grabWindow(0, both.x(), both.y(), both.width(), both.height())
                     .save(path))
                std::fprintf(stderr, "lanyue: cannot write %s\n", qPrintable(path));
            window_.GetHost().Exit(0);
            return;
        } else if (name == "UpdateChoiceWindow" && !taken_.contains("update_choice.png") &&
                   SeenFor(name, 300)) {
            Take(top, "update_choice.png");
            // on to the automatic update, outside this handler: it opens windows of its own
            if (auto* automatic = top->findChild<QAbstractButton*>(QStringLiteral("按钮1")))
                QTimer::singleShot(0, automatic, &QAbstractButton::click);
            return;
        } else if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && SeenFor("save", 300)) {
            // the new version goes beside the pictures' folder
            firstSeen_.remove("save");
            dialog->selectFile(QDir(folder_).filePath(QStringLiteral("../DUZuzi(墨川).exe")));
            QTimer::singleShot(0, dialog, &QDialog::accept);
            return;
        } else if (name == "UpdateDownloadWindow" && !taken_.contains("update_download.png") &&
                   SeenFor(name, 1500)) {
            Take(top, "update_download.png");
        }
    }
    QWidget* cover = window_.findChild<QWidget*>("图片框6");
    // The 300 ms count from the first tick that finds the cover hidden; a return in the loop above
    // puts this off to a later tick.
    if (window_.isVisible() && cover && !cover->isVisible() && !taken_.contains("main.png") &&
        SeenFor("main", 300)) {
        Take(&window_, "main.png");
        // then the software menu and the centre it opens, clicked once this tick is over
        auto* expand = window_.findChild<QPushButton*>(QStringLiteral("按钮9"));
        if (expand == nullptr) window_.GetHost().Exit(0);
        QTimer::singleShot(0, expand, &QPushButton::click);
    }
}

}  // namespace lanyue
