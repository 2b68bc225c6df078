#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "gui/download/download_session.h"
#include "gui/download/question_hold.h"

class QAbstractButton;
class QLabel;
class QTimer;
class QWidget;

namespace lanyue {

class Host;

// How a download window's controls behave.
struct ControlsDesign {
    bool blink = true;         // the status line blinks (时钟3, 时钟4) until the download stops or fails
    bool controlsWork = true;  // pause, resume and stop act; otherwise they are shown only
    bool stopsOnClose = true;  // otherwise a running download goes on, unseen, after the window has closed
    bool actsAfterClosing = false;  // a download left running still ends the window's way when complete
};

// What of a window the controls drive; each may be missing.
struct ControlBindings {
    QLabel* status = nullptr;  // 标签5, the status line; with it come the blink timers
    QAbstractButton* pause = nullptr;
    QAbstractButton* resume = nullptr;
    QWidget* failureTip = nullptr;  // holds the failure's reason where there is no status line
};

// The part every download window shares beyond its session: pause, resume and stop with their
// status texts and the blink, the confirmation of a stop, what closing does to a running
// download, and how the end is shown. An end that comes while the window's question is open
// waits for the answer (see QuestionHold).
class DownloadControls : public QObject {
    Q_OBJECT
public:
    using Phase = DownloadSession::Phase;

    DownloadControls(Host& host, DownloadSession& session, ControlsDesign design, QWidget* window,
                     ControlBindings bindings);

    // The window's questions mark themselves open here.
    [[nodiscard]] QuestionHold& Hold() { return hold_; }
    // Set while the window finds the file's address; pause, resume and closing wait for it.
    void SetResolving(bool resolving) { resolving_ = resolving; }
    [[nodiscard]] bool Resolving() const { return resolving_; }
    // Closed while its download goes on: kept, hidden, until the download ends.
    [[nodiscard]] bool LeftRunning() const { return leftRunning_; }

    // A download is on its way: "状态：下载中", pause on, resume off, the blink running.
    void Starting();
    // Do nothing before the task exists or while the address is being found.
    void Pause();
    void Resume();
    // Asks "确定要中止下载吗"; on Yes stops the download and closes the window.
    void Stop();
    // From the window's close handler: true when the window stays, hidden, while its download goes
    // on; otherwise the download has ended (a complete one is kept).
    bool Closing();

    // Timer handlers of the blink (时钟3, 时钟4).
    void BlinkOff();
    void BlinkOn();

    // Run once no question is open. `ending` first, with whether the file is whole; then, for a
    // window still open, `completed` or the failure shown and `failureShown`. A window left running
    // gets `completed` only when it acts after closing, and is deleted.
    std::function<void(bool complete)> ending;
    std::function<void()> completed;
    std::function<void()> failureShown;

private:
    void SessionCompleted();
    void SessionFailed(const QString& reason);
    void StopBlink();

    Host& host_;
    DownloadSession& session_;
    ControlsDesign design_;
    QWidget* window_;
    ControlBindings bindings_;
    QuestionHold hold_;
    QTimer* blinkOffTimer_ = nullptr;
    QTimer* blinkOnTimer_ = nullptr;
    bool resolving_ = false;
    bool closed_ = false;
    bool leftRunning_ = false;
};

}  // namespace lanyue
