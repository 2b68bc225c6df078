/*
 * Launches the separate browser program, follows what it prints and keeps the main window hidden
 * while the browser's window is open. RunBrowserProcess creates the object, calls Start and waits
 * in a local event loop. After the launch the QProcess signals drive ReadOutput and Finished,
 * which share the collected output and the shown_ and closed_ flags. The object frees itself with
 * deleteLater, both after a failed Start and at the end of Finished.
 */
#include "gui/forum/browser_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QWidget>

#include "core/config/endpoints_text.h"
#include "gui/forum/web_module_loader.h"
#include "gui/host/host.h"
#include "gui/host/module_library.h"

namespace lanyue {
namespace {

namespace bp = browser_protocol;

const QString kProgramFile = QStringLiteral("lanyue-browser");
const QString kTitle = QStringLiteral("墨川  提示你");

QString CrashText(BrowserWindows windows) {
    return windows == BrowserWindows::Forum
               ? QStringLiteral(
                     "论坛浏览器意外关闭了。本软件照常运行，可以再次点击“小米论坛专用浏览器”打开它。")
               : QStringLiteral(
                     "视频教程窗口意外关闭了。本软件照常运行，可以再次点击“刷机教程（视频）”打开它。");
}

}  // namespace

QStringList BrowserProgramCandidates() {
    return ModuleCandidates(kProgramFile);
}

BrowserProcess::BrowserProcess(Host& host, QWidget* mainWindow, BrowserWindows windows)
    : QObject(QCoreApplication::instance()), host_(host), mainWindow_(mainWindow), windows_(windows) {
    // QTemporaryFile replaces the XXXXXX to get a unique name and removes the file when this
    // object goes.
    endpoints_.setFileTemplate(QDir::tempPath() + "/lanyue-endpoints-XXXXXX");
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &BrowserProcess::ReadOutput);
    connect(&process_, &QProcess::finished, this, &BrowserProcess::Finished);
}

BrowserProcess::~BrowserProcess() {
    // The program is ending with the browser still open: the browser ends with it.
    if (process_.state() == QProcess::NotRunning) return;
    // Disconnected first, or the waits below would run Finished, message boxes included, during
    // destruction. The browser gets 3 seconds to end after its input closes, then is killed and
    // given 1 more, so this blocks for about 4 seconds at most.
    disconnect(&process_, nullptr, this, nullptr);
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000)) process_.kill();
    process_.waitForFinished(1000);
}

// Each failure shows its message and schedules deletion here, because QProcess emits no finished
// for a program that failed to start. After false the caller must drop the pointer.
bool BrowserProcess::Start() {
    if (const QString refusal = BrowserRefusal(); !refusal.isEmpty()) {
        host_.MessageBox(mainWindow_, refusal, MessageFlags::Stop, kTitle);
        deleteLater();
        return false;
    }
    QString program;
    const QStringList candidates = BrowserProgramCandidates();
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isExecutable()) {
            program = candidate;
            break;
        }
    }
    if (program.isEmpty()) {
        Unavailable(candidates.join(QStringLiteral("、")) + QStringLiteral("：文件不存在"));
        deleteLater();
        return false;
    }
    // The browser reads the very addresses this program runs with (tests change them).
    const std::string endpoints = EndpointsFileText(ActiveEndpoints());
    // A short write counts as a failure too. The flush empties Qt's buffer before the child opens
    // the file by name.
    if (!endpoints_.open() ||
        endpoints_.write(endpoints.data(), static_cast<qint64>(endpoints.size())) !=
            static_cast<qint64>(endpoints.size()) ||
        !endpoints_.flush()) {
        Unavailable(endpoints_.fileName() + QStringLiteral("：") + endpoints_.errorString());
        deleteLater();
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANYUE_ENDPOINTS"), endpoints_.fileName());
    process_.setProcessEnvironment(environment);
    const char* kind = windows_ == BrowserWindows::Forum ? bp::kForum : bp::kTutorials;
    process_.start(program, {QString::fromLatin1(kind), QString::fromLatin1(bp::kUntilInputCloses)});
    if (!process_.waitForStarted(10000)) {
        Unavailable(program + QStringLiteral("：") + process_.errorString());
        deleteLater();
        return false;
    }
    return true;
}

void BrowserProcess::Close() {
    process_.closeWriteChannel();
}

void BrowserProcess::ReadOutput() {
    // All output is kept and rescanned on each read, since a line can arrive in pieces: "sho"
    // matches nothing, the completed "shown" does. The flags stop a rescan from acting twice.
    output_ += process_.readAllStandardOutput();
    // Only the announcements before the reason of an unavailable browser are lines.
    const qsizetype reason = output_.indexOf(bp::kUnavailable);
    // With "shown", a line break and "unavailable:abc", the marker is at byte 6, so the reason is
    // never searched for announcements, even if it holds a line "closed".
    const QByteArray lines = reason < 0 ? output_ : output_.left(reason);
    for (const QByteArray& line : lines.split('\n')) {
        if (line == bp::kShown && !shown_) {
            shown_ = true;
            if (mainWindow_) mainWindow_->hide();
            emit windowShown();
        } else if (line == bp::kClosed && !closed_) {
            closed_ = true;
            ShowMain();
            emit windowClosed();
        }
    }
}

void BrowserProcess::Finished(int exitCode, QProcess::ExitStatus status) {
    ReadOutput();
    ShowMain();
    const qsizetype at = output_.indexOf(bp::kUnavailable);
    const QString reason =
        at < 0 ? QString()
               : QString::fromUtf8(output_.mid(at + qsizetype(qstrlen(bp::kUnavailable)))).trimmed();
    if (status == QProcess::NormalExit && exitCode == bp::kRefusedExit) {
        host_.MessageBox(mainWindow_, reason, MessageFlags::Stop, kTitle);
    } else if (status == QProcess::NormalExit && exitCode == bp::kUnavailableExit) {
        Unavailable(reason);
    } else if (status != QProcess::NormalExit || exitCode != 0) {
        host_.MessageBox(mainWindow_, CrashText(windows_), MessageFlags::Stop, kTitle);
    }
    emit ended();
    deleteLater();
}

void BrowserProcess::Unavailable(const QString& reason) {
    host_.MessageBox(mainWindow_,
                     QStringLiteral("内置浏览器组件未能载入，论坛浏览器和视频教程暂时不能打开。\n"
                                    "请重新安装本软件（需要 Qt WebEngine）。\n\n") +
                         reason,
                     MessageFlags::Stop, kTitle);
}

void BrowserProcess::ShowMain() {
    // Without shown_ the main window was never hidden here, so it is left alone. The QPointer is
    // null once that window is destroyed.
    if (mainWindow_ && shown_) mainWindow_->show();
}

void RunBrowserProcess(Host& host, QWidget* mainWindow, BrowserWindows windows) {
    auto* process = new BrowserProcess(host, mainWindow, windows);
    QEventLoop loop;
    QObject::connect(process, &BrowserProcess::windowClosed, &loop, &QEventLoop::quit);
    QObject::connect(process, &BrowserProcess::ended, &loop, &QEventLoop::quit);
    // After a failed Start neither signal would come to end the loop. On windowClosed this returns
    // while the process may still be running.
    if (process->Start()) loop.exec();
}

}  // namespace lanyue
