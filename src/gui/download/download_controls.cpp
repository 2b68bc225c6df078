/*
 * Connects a download window's buttons and labels to its session. A start goes through
 * ResolveThen, which obtains the address, and Starting, which sets the texts and buttons; after
 * that, clicks become session calls, and the session's completed or failed signal comes back to be
 * shown or passed to the window's callbacks. Three flags steer this: resolving_ blocks pause and
 * resume, closed_ drops an address that comes too late, and leftRunning_ marks a hidden window
 * that must be deleted when its download ends.
 */
#include "gui/download/download_controls.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "core/download/share_link.h"
#include "gui/host/host.h"
#include "gui/widgets/form.h"

namespace lanyue {

// The window is the QObject parent, so the controls are destroyed with it.
DownloadControls::DownloadControls(Host& host, DownloadSession& session, QWidget* window,
                                   ControlBindings bindings)
    : QObject(window),
      host_(host),
      session_(session),
      design_(session.Design()),
      window_(window),
      bindings_(bindings) {
    connect(&session_, &DownloadSession::completed, this, &DownloadControls::SessionCompleted);
    connect(&session_, &DownloadSession::failed, this, &DownloadControls::SessionFailed);
    if (bindings_.pause != nullptr)
        connect(bindings_.pause, &QAbstractButton::clicked, this, [this] { Pause(); });
    if (bindings_.resume != nullptr) {
        // There is nothing to resume yet; Pause switches this button on.
        bindings_.resume->setEnabled(false);
        connect(bindings_.resume, &QAbstractButton::clicked, this, [this] { Resume(); });
    }
    // Without a status label both blink timers stay null, so Starting and StopBlink test the label
    // before they touch a timer.
    if (bindings_.status == nullptr) return;
    blinkOffTimer_ = AddFormTimer(window, "时钟3", design_.shows.blink ? 100 : 0);
    blinkOnTimer_ = AddFormTimer(window, "时钟4", 0);
    connect(blinkOffTimer_, &QTimer::timeout, this, &DownloadControls::BlinkOff);
    connect(blinkOnTimer_, &QTimer::timeout, this, &DownloadControls::BlinkOn);
}

void DownloadControls::Starting() {
    if (bindings_.pause != nullptr) bindings_.pause->setEnabled(true);
    if (bindings_.resume != nullptr) bindings_.resume->setEnabled(false);
    if (bindings_.failureTip != nullptr) bindings_.failureTip->setToolTip(QString());
    if (bindings_.status == nullptr) return;
    bindings_.status->setToolTip(QString());
    bindings_.status->setText(QStringLiteral("状态：下载中"));
    // Only one of the two timers runs at a time while blinking. Both are tested, because starting
    // this one during the hidden half would leave two running side by side.
    if (design_.shows.blink && !blinkOffTimer_->isActive() && !blinkOnTimer_->isActive())
        blinkOffTimer_->start(100);
}

void DownloadControls::ResolveThen(const DownloadTarget& target, QLabel* sizeLabel,
                                   std::function<void(const QString& url)> begin) {
    if (target.NeedsResolving()) {
        // The share service is asked off the UI thread; the window stays usable meanwhile.
        resolving_ = true;
        // The one-second texts would otherwise be free to replace the text set on the size label
        // below.
        session_.HoldTexts();
        if (sizeLabel != nullptr) sizeLabel->setText(QString::fromUtf8(kFetchingAddressText));
    }
    ResolveTargetThen(this, target, [this, begin = std::move(begin)](const QString& url) {
        resolving_ = false;
        if (closed_) return;
        host_.ProcessEvents();
        begin(url);
    });
}

void DownloadControls::Pause() {
    // The session's own Pause does not check the phase before stopping the task, so the check is
    // made here.
    if (!design_.controlsWork || resolving_ || session_.CurrentPhase() != Phase::Downloading) return;
    session_.Pause();
    if (bindings_.pause != nullptr) bindings_.pause->setEnabled(false);
    if (bindings_.resume != nullptr) bindings_.resume->setEnabled(true);
    if (bindings_.status != nullptr) bindings_.status->setText(QStringLiteral("状态：已暂停"));
}

void DownloadControls::Resume() {
    if (!design_.controlsWork || resolving_ || session_.CurrentPhase() != Phase::Paused) return;
    if (bindings_.pause != nullptr) bindings_.pause->setEnabled(true);
    if (bindings_.resume != nullptr) bindings_.resume->setEnabled(false);
    if (bindings_.status != nullptr) bindings_.status->setText(QStringLiteral("状态：下载中"));
    // Comes last because a session whose file is already whole can emit completed inside this
    // call. Texts set afterwards would overwrite what the completion handlers had shown.
    session_.Resume();
}

void DownloadControls::Stop() {
    if (!design_.controlsWork) return;
    // Lives until the function returns, so it also covers the second message box and the closing
    // of the window.
    QuestionHold::Open asking(hold_);
    const Answer answer = host_.MessageBox(window_, QStringLiteral("确定要中止下载吗"), MessageFlags::YesNo,
                                           QStringLiteral("警告"));
    // HasWholeFile is asked rather than the phase, which is still Downloading while the completion
    // test waits.
    if (session_.HasWholeFile()) {
        // It finished while the question was open: nothing is stopped, the completion follows.
        if (answer == Answer::Yes) {
            host_.MessageBox(window_, QString::fromUtf8(kNothingToStopText), MessageFlags::Information,
                             QStringLiteral("提示"));
        }
        return;
    }
    if (answer != Answer::Yes) return;
    // Moves the phase to Closed before the window closes, so Closing does not take the download
    // for a running one and keep the window hidden.
    session_.Stop();
    StopBlink();
    if (bindings_.status != nullptr) bindings_.status->setText(QStringLiteral("已暂停"));
    window_->close();
}

// A repeated call gives the first answer again and ends nothing twice. Only the Downloading phase
// counts as running: with FinishesUnseen, a download in progress keeps its hidden window, while a
// paused one is ended and false is returned.
bool DownloadControls::Closing() {
    if (closed_) return leftRunning_;
    closed_ = true;
    const bool running = !resolving_ && session_.CurrentPhase() == Phase::Downloading;
    if (design_.afterClose != DownloadWindowDesign::AfterClose::StopsTask && running) {
        leftRunning_ = true;
        window_->setAttribute(Qt::WA_DeleteOnClose, false);  // kept, hidden, until the download ends
        return true;
    }
    StopBlink();
    session_.End();
    return false;
}

// Each blink handler stops its own timer and starts the other, so the label is hidden for 100 ms,
// then shown for 100 ms, until StopBlink.
void DownloadControls::BlinkOff() {
    bindings_.status->hide();
    blinkOffTimer_->stop();
    blinkOnTimer_->start(100);
}

void DownloadControls::BlinkOn() {
    bindings_.status->show();
    blinkOnTimer_->stop();
    blinkOffTimer_->start(100);
}

void DownloadControls::StopBlink() {
    if (bindings_.status == nullptr) return;
    blinkOffTimer_->stop();
    blinkOnTimer_->stop();
    // The blink may have been stopped in its hidden half, which would leave the status invisible.
    bindings_.status->show();
}

void DownloadControls::SessionCompleted() {
    if (hold_.Asking()) {
        // The handler hands itself over to be run again, so the callbacks and the flags are looked
        // at after the answer, not before it.
        hold_.RunOrHold([this] { SessionCompleted(); });
        return;
    }
    if (ending) ending(true);
    if (leftRunning_) {
        if (design_.afterClose == DownloadWindowDesign::AfterClose::FinishesUnseen && completed) completed();
        // Closing switched off deletion on close, so the window is deleted here. It is deferred
        // because this object is the window's child and is still handling the session's signal.
        window_->deleteLater();
        return;
    }
    if (completed) completed();
}

void DownloadControls::SessionFailed(const QString& reason) {
    if (hold_.Asking()) {
        // The reason is captured by value, since the signal's reference need not last until the
        // question is answered.
        hold_.RunOrHold([this, reason] { SessionFailed(reason); });
        return;
    }
    if (ending) ending(false);
    if (leftRunning_) {
        window_->deleteLater();
        return;
    }
    // A window with its own failed handler takes over completely: the buttons, blink and status
    // stay as they are, and failureShown is not run.
    if (failed) {
        failed(reason);
        return;
    }
    // A failure ends the download like a stop; the reason stays readable where the window shows it.
    StopBlink();
    if (bindings_.pause != nullptr) bindings_.pause->setEnabled(false);
    if (bindings_.resume != nullptr) bindings_.resume->setEnabled(false);
    if (bindings_.status != nullptr) {
        bindings_.status->setText(QStringLiteral("状态：下载失败"));
        SetPlainToolTip(bindings_.status, reason);
    } else {
        if (bindings_.failureTip != nullptr) SetPlainToolTip(bindings_.failureTip, reason);
        QuestionHold::Open asking(hold_);
        host_.MessageBox(window_, QStringLiteral("下载失败：") + reason, MessageFlags::Ok,
                         QStringLiteral("提示"));
    }
    // Without a status line this runs only after the message box has been answered.
    if (failureShown) failureShown();
}

}  // namespace lanyue
