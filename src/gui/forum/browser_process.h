#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

class QWidget;

namespace lanyue {

class Host;

// The forum browser and the tutorial windows run in a process of their own, lanyue-browser:
// only it loads Qt WebEngine and the graphics driver that comes with it, so a run that never
// opens them stays small, and a browser that crashes takes nothing else down.
enum class BrowserWindows { Forum, Tutorials };

// What the program and its browser process say to each other: the first argument names the
// windows; the program adds kUntilInputCloses, and the browser closes its windows and ends
// when its standard input closes (the program asked, or has gone). The browser reports on
// standard output, a line each: kShown once its window is on screen, kClosed once the person
// has closed it (a download left running may keep the process a while longer), and before it
// ends unavailable, kUnavailable and the reason (to the end of the output), ending with
// kUnavailableExit, or kRefusedExit when the reason alone is the message.
namespace browser_protocol {
inline constexpr const char* kForum = "forum";
inline constexpr const char* kTutorials = "tutorials";
inline constexpr const char* kUntilInputCloses = "--until-input-closes";
inline constexpr const char* kShown = "shown";
inline constexpr const char* kClosed = "closed";
inline constexpr const char* kUnavailable = "unavailable:";
inline constexpr int kUnavailableExit = 3;
inline constexpr int kRefusedExit = 4;
}  // namespace browser_protocol

// The browser program is looked for next to the program (the build tree) and in
// ../lib/lanyue beside the program's folder (an installed program).
[[nodiscard]] QStringList BrowserProgramCandidates();

// One run of the browser process, a child of the application object (so that it can be
// found while the program waits for it). Hides `mainWindow` while the browser's window is on
// screen and shows it again when that closes; when the process ends otherwise than by the
// person's closing, `host` says so in a message box. Deletes itself when the process ends.
class BrowserProcess : public QObject {
    Q_OBJECT
public:
    BrowserProcess(Host& host, QWidget* mainWindow, BrowserWindows windows);
    ~BrowserProcess() override;

    // Starts the process; false (after its message) when it cannot start.
    bool Start();
    [[nodiscard]] qint64 ProcessId() const { return process_.processId(); }
    // Asks the browser to close its windows and end, as its window's close button would.
    void Close();

signals:
    void windowShown();
    void windowClosed();
    void ended();

private:
    void ReadOutput();
    void Finished(int exitCode, QProcess::ExitStatus status);
    void Unavailable(const QString& reason);
    void ShowMain();

    Host& host_;
    QPointer<QWidget> mainWindow_;
    BrowserWindows windows_;
    QProcess process_;
    QTemporaryFile endpoints_;
    QByteArray output_;
    bool shown_ = false;
    bool closed_ = false;
};

// Runs the browser process for `windows` and returns once its window has closed (or the
// process has ended).
void RunBrowserProcess(Host& host, QWidget* mainWindow, BrowserWindows windows);

}  // namespace lanyue
