#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "gui/download/download_session.h"
#include "gui/download/download_target.h"
#include "gui/download/question_hold.h"

class QAbstractButton;
class QLabel;
class QTimer;
class QWidget;

namespace lanyue {

class Host;

// What of a window the controls drive; each may be missing.
struct ControlBindings {
    QLabel* status = nullptr;  // 标签5, the status line; with it come the blink timers
    QAbstractButton* pause = nullptr;
    QAbstractButton* resume = nullptr;
    QWidget* failureTip = nullptr;  // holds the failure's reason where there is no status line
};

// The part every download window shares beyond its session: finding the file's address before
// the start, pause, resume and stop with their status texts and the blink, the confirmation of a
// stop, what closing does to a running download, and how the end is shown. It behaves as the
// session's design says. An end that comes while the window's question is open waits for the
// answer (see QuestionHold).
class DownloadControls : public QObject {
    Q_OBJECT
public:
    using Phase = DownloadSession::Phase;

    DownloadControls(Host& host, DownloadSession& session, QWidget* window, ControlBindings bindings);

    // The window's questions mark themselves open here.
    [[nodiscard]] QuestionHold& Hold() { return hold_; }
    // Finds the file's address of `target` (off the UI thread for a share page, with
    // "正在获取下载地址" on `sizeLabel` meanwhile) and hands it to `begin`, unless the window has
    // closed by then. Pause, resume and closing wait for the address.
    void ResolveThen(const DownloadTarget& target, QLabel* sizeLabel,
                     std::function<void(const QString& url)> begin);
    [[nodiscard]] bool Resolving() const { return resolving_; }
    // The window has closed (it may still live, hidden, while its download goes on).
    [[nodiscard]] bool Closed() const { return closed_; }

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
    // window still open, `completed`, or the failure: `failed` where the window tells it itself,
    // otherwise the controls show it and run `failureShown`. A window left running gets
    // `completed` only when it finishes unseen, and is deleted.
    std::function<void(bool complete)> ending;
    std::function<void()> completed;
    std::function<void(const QString& reason)> failed;
    std::function<void()> failureShown;

private:
    void SessionCompleted();
    void SessionFailed(const QString& reason);
    void StopBlink();

    Host& host_;
    DownloadSession& session_;
    const DownloadWindowDesign& design_;  // the session's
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
