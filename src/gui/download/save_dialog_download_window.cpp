#include "gui/download/save_dialog_download_window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "core/download/partial_download.h"
#include "core/download/share_link.h"
#include "gui/download/progress_display.h"
#include "gui/download/save_location.h"
#include "gui/host/app_state.h"
#include "gui/host/host.h"
#include "gui/host/page_reader.h"
#include "gui/host/text_convert.h"
#include "gui/widgets/form.h"

namespace lanyue {

SaveDialogDownloadWindow::SaveDialogDownloadWindow(Host& host, AppState& state, SaveDialogDesign design,
                                                   QWidget* parent)
    : QWidget(parent, Qt::Window),
      host_(host),
      state_(state),
      session_(new DownloadSession(state.engines, design.windowName, design.session, this)),
      design_(std::move(design)),
      notificationTarget_(std::make_shared<QPointer<QWidget>>(this)) {
    setWindowTitle(design_.caption);
    setFixedSize(design_.size);
    BuildControls();
    BindProgressDisplay(*session_, this);
    connect(session_, &DownloadSession::completed, this, &SaveDialogDownloadWindow::SessionCompleted);
    connect(session_, &DownloadSession::failed, this, &SaveDialogDownloadWindow::Failed);
    blinkOffTimer_ = AddFormTimer(this, "时钟3", design_.blink ? 100 : 0);
    blinkOnTimer_ = AddFormTimer(this, "时钟4", 0);
    connect(blinkOffTimer_, &QTimer::timeout, this, &SaveDialogDownloadWindow::BlinkOff);
    connect(blinkOnTimer_, &QTimer::timeout, this, &SaveDialogDownloadWindow::BlinkOn);
}

SaveDialogDownloadWindow::~SaveDialogDownloadWindow() {
    host_.RemoveTrayIcon(this);
}

void SaveDialogDownloadWindow::SetTarget(const QString& address, bool sharePage) {
    address_ = address;
    sharePage_ = sharePage;
}

void SaveDialogDownloadWindow::SetDialogDefaults(const QString& fileName, const QString& filter,
                                                 const QString& suffix) {
    // Names may come from pages and servers: only a bare name reaches the dialog.
    dialogFileName_ = BareFileName(fileName);
    dialogFilter_ = filter;
    dialogSuffix_ = suffix;
}

void SaveDialogDownloadWindow::Open() {
    Start();
}

void SaveDialogDownloadWindow::Start() {
    if (resolving_) return;
    QuestionHold::Open asking(hold_);
    if (pathEdit_->text() == Placeholder()) {
        host_.MessageBox(this, QStringLiteral("请选择保存位置!"), MessageFlags::Ok, QString());
        ChooseLocation();
        return;
    }
    startButton_->hide();
    pauseButton_->setEnabled(true);
    resumeButton_->setEnabled(false);
    statusLabel_->setToolTip(QString());
    statusLabel_->setText(QStringLiteral("状态：下载中"));
    if (design_.blink && !blinkOffTimer_->isActive() && !blinkOnTimer_->isActive())
        blinkOffTimer_->start(100);
    const QString path = pathEdit_->text();
    if (!sharePage_) {
        host_.ProcessEvents();
        BeginTask(address_, path);
        return;
    }
    // The share service is asked off the UI thread; the window stays usable meanwhile.
    resolving_ = true;
    session_->HoldTexts();
    sizeLabel_->setText(QString::fromUtf8(kFetchingAddressText));
    const std::string share = FromQString(address_);
    ReadInBackground<std::string>(
        this, [share] { return ResolveShareLink(share); },
        [this, path](std::string link) {
            resolving_ = false;
            if (closed_) return;
            host_.ProcessEvents();
            BeginTask(ToQString(link), path);
        });
}

void SaveDialogDownloadWindow::BeginTask(const QString& url, const QString& path) {
    QuestionHold::Open asking(hold_);
    // A partial download of this very address at the chosen path (left by a stop, a crash or an
    // earlier run) may be continued; one of another address is never touched.
    bool fromDisk = false;
    if (FindResumableDownload(path.toStdString(), url.toStdString())) {
        fromDisk = host_.MessageBox(this, QStringLiteral("检测到未完成的下载，是否继续？"),
                                    MessageFlags::YesNoInformation, QStringLiteral("提示")) == Answer::Yes;
    }
    session_->Start(url, path, fromDisk);
    Started();
}

QString SaveDialogDownloadWindow::AskSavePath() {
    SaveDialogRequest request;
    request.filter = dialogFilter_;
    request.defaultSuffix = dialogSuffix_;
    request.initialFolder = SaveFolderFor(design_.folderKind);
    request.fileName = OfferedFileName(BareFileName(DialogFileName()), dialogSuffix_);
    for (;;) {
        const QString chosen = host_.SaveFileDialog(this, request);
        if (chosen.isEmpty() || !IsDrivePath(chosen)) return chosen;
        // A typed name with a dot in it ("MI2_JLB22.0_update") gets no extension from the
        // dialog; the one it gets here was not seen by the dialog's question.
        const QString path = WithSuffix(chosen, dialogSuffix_);
        if (path != chosen && host_.FileExists(path) &&
            host_.MessageBox(this, QFileInfo(path).fileName() + QStringLiteral(" 已存在，要替换吗？"),
                             MessageFlags::YesNo, QStringLiteral("确认另存为")) != Answer::Yes) {
            request.fileName = QFileInfo(path).fileName();
            continue;
        }
        RememberSaveFolder(design_.folderKind, path);
        return path;
    }
}

bool SaveDialogDownloadWindow::ConfirmCancel() {
    return host_.MessageBox(this, QStringLiteral("是否取消下载"), MessageFlags::YesNoInformation,
                            QStringLiteral("提示")) == Answer::Yes;
}

void SaveDialogDownloadWindow::ChooseLocation() {
    QuestionHold::Open asking(hold_);
    for (;;) {
        const QString path = AskSavePath();
        if (IsDrivePath(path)) {
            // A file already at the path stays until the download is whole: the engine writes
            // beside it and renames over it only then.
            pathEdit_->setText(path);
            if (design_.startsAfterChoice) Start();
            return;
        }
        if (ConfirmCancel()) {
            close();
            return;
        }
        pathEdit_->clear();
    }
}

void SaveDialogDownloadWindow::Browse() {
    QuestionHold::Open asking(hold_);
    const QString path = AskSavePath();
    if (IsDrivePath(path)) {
        pathEdit_->setText(path);
        return;
    }
    if (ConfirmCancel()) {
        close();
        return;
    }
    pathEdit_->clear();
    ChooseLocation();
}

void SaveDialogDownloadWindow::Pause() {
    if (!design_.controlsWork || resolving_) return;
    session_->Pause();
    pauseButton_->setEnabled(false);
    resumeButton_->setEnabled(true);
    statusLabel_->setText(QStringLiteral("状态：已暂停"));
}

void SaveDialogDownloadWindow::Resume() {
    if (!design_.controlsWork || resolving_) return;
    pauseButton_->setEnabled(true);
    resumeButton_->setEnabled(false);
    statusLabel_->setText(QStringLiteral("状态：下载中"));
    session_->Resume();
}

void SaveDialogDownloadWindow::Stop() {
    if (!design_.controlsWork) return;
    QuestionHold::Open asking(hold_);
    const Answer answer = host_.MessageBox(this, QStringLiteral("确定要中止下载吗"), MessageFlags::YesNo,
                                           QStringLiteral("警告"));
    if (session_->HasWholeFile()) {
        // It finished while the question was open: nothing is stopped, the completion follows.
        if (answer == Answer::Yes) {
            host_.MessageBox(this, QString::fromUtf8(kNothingToStopText), MessageFlags::Information,
                             QStringLiteral("提示"));
        }
        return;
    }
    if (answer != Answer::Yes) return;
    session_->Stop();
    StopBlink();
    statusLabel_->setText(QStringLiteral("已暂停"));
    close();
}

void SaveDialogDownloadWindow::MinimiseToTray() {
    QuestionHold::Open asking(hold_);  // the slide notice lets events run
    // Without a tray there would be no way back to a hidden window: it stays minimised.
    if (!host_.TrayAvailable()) {
        showMinimized();
        return;
    }
    host_.SetTrayIcon(this, QStringLiteral("最小化托盘下载中"), [this](TrayEvent event) {
        if (event == TrayEvent::Click) show();
    });
    hide();
    host_.SlideNotice(QStringLiteral("最小化托盘下载中"), 2000, SlideClose::Shrink);
    host_.ShowBalloon(this, QStringLiteral("已最小化到系统托盘"));
}

void SaveDialogDownloadWindow::BlinkOff() {
    statusLabel_->hide();
    blinkOffTimer_->stop();
    blinkOnTimer_->start(100);
}

void SaveDialogDownloadWindow::BlinkOn() {
    statusLabel_->show();
    blinkOnTimer_->stop();
    blinkOffTimer_->start(100);
}

void SaveDialogDownloadWindow::StopBlink() {
    blinkOffTimer_->stop();
    blinkOnTimer_->stop();
    statusLabel_->show();
}

void SaveDialogDownloadWindow::NotifyIfAway(const QString& text) {
    if (isActiveWindow()) return;
    std::shared_ptr<QPointer<QWidget>> target = notificationTarget_;
    const QString name = QFileInfo(session_->SavePath()).fileName();
    host_.Notify(QStringLiteral("澜岳"), text + name, [target] {
        QWidget* window = target->data();
        if (window == nullptr) return;
        window->showNormal();
        window->raise();
        window->activateWindow();
    });
}

void SaveDialogDownloadWindow::SessionCompleted() {
    if (hold_.Asking()) {
        hold_.RunOrHold([this] { SessionCompleted(); });
        return;
    }
    // Before Completed: a completion window it opens may wait for the user.
    NotifyIfAway(QStringLiteral("下载完成："));
    if (leftRunning_) {
        // Closed while downloading: only a window that waits for the engine's end still acts.
        if (design_.session.completion == SessionDesign::Completion::Ended) Completed();
        deleteLater();
        return;
    }
    Completed();
}

void SaveDialogDownloadWindow::OpenSavedFileAndClose() {
    host_.OpenFile(session_->SavePath());
    close();
}

void SaveDialogDownloadWindow::Failed(const QString& reason) {
    if (hold_.Asking()) {
        hold_.RunOrHold([this, reason] { Failed(reason); });
        return;
    }
    NotifyIfAway(QStringLiteral("下载失败："));
    if (leftRunning_) {
        deleteLater();
        return;
    }
    // A failure ends the download like a stop; the reason stays readable on the status line,
    // and the start button is back for another try.
    StopBlink();
    statusLabel_->setText(QStringLiteral("状态：下载失败"));
    SetPlainToolTip(statusLabel_, reason);
    pauseButton_->setEnabled(false);
    resumeButton_->setEnabled(false);
    startButton_->show();
}

void SaveDialogDownloadWindow::closeEvent(QCloseEvent* event) {
    closed_ = true;
    host_.RemoveTrayIcon(this);
    const bool running = !resolving_ && session_->CurrentPhase() == Phase::Downloading;
    if (!design_.stopsOnClose && running) {
        leftRunning_ = true;
        setAttribute(Qt::WA_DeleteOnClose, false);  // kept, hidden, until the download ends
    } else {
        session_->End();
    }
    Closing();
    emit windowClosed();
    QWidget::closeEvent(event);
}

void RunSaveDialogWindow(SaveDialogDownloadWindow* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    QPointer<SaveDialogDownloadWindow> guard(window);
    window->show();
    window->Open();
    if (guard.isNull() || guard->IsClosed()) return;
    // Not a dialog's exec: hiding to the tray must not end the wait, only closing does.
    QEventLoop loop;
    QObject::connect(window, &SaveDialogDownloadWindow::windowClosed, &loop, &QEventLoop::quit);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace lanyue
