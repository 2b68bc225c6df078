#include "gui/download/common_download_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include "core/download/progress.h"
#include "gui/app/app_state.h"
#include "gui/app/host.h"
#include "gui/download/download_complete_window.h"
#include "gui/download/engine_event_link.h"
#include "gui/download/save_location.h"
#include "gui/rom/model_rom_window.h"

namespace lanyue {
namespace {

// The 小米 model windows step aside while a download runs; the 红米 ones stay.
QList<QWidget*> LoadedXiaomiWindows() {
    static const QStringList captions = {QStringLiteral("小米1/小米1S"), QStringLiteral("小米2/小米2S"),
                                         QStringLiteral("小米2A"), QStringLiteral("小米3")};
    QList<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<ModelRomWindow*>(widget) != nullptr && captions.contains(widget->windowTitle())) {
            found << widget;
        }
    }
    return found;
}

}  // namespace

CommonDownloadWindow::CommonDownloadWindow(Host& host, AppState& state, QWidget* parent)
    : QWidget(parent, Qt::Window),
      host_(host),
      state_(state),
      slot_(state.engines, "CommonDownloadWindow"),
      engine_(slot_.Engine()),
      task_(slot_.Task()) {
    setWindowTitle(QStringLiteral("正在下载"));
    setFixedSize(560, 216);
    link_ = std::make_shared<EngineEventLink>(
        this, [this](int generation, const EngineEvent& event) { EngineEnded(generation, event); });
    BuildControls();
    rowTimer_ = MakeTimer("时钟1", 0, &CommonDownloadWindow::ShowProgressRow);
    textTimer_ = MakeTimer("时钟2", 1000, &CommonDownloadWindow::ShowProgressTexts);
    blinkOffTimer_ = MakeTimer("时钟3", 100, &CommonDownloadWindow::BlinkOff);
    blinkOnTimer_ = MakeTimer("时钟4", 0, &CommonDownloadWindow::BlinkOn);
    completionDelay_ = MakeTimer("时钟5", 0, &CommonDownloadWindow::ArmCompletionTest);
    completionTimer_ = MakeTimer("时钟6", 0, &CommonDownloadWindow::CompletionTest);
}

CommonDownloadWindow::~CommonDownloadWindow() {
    link_->Detach();
    host_.RemoveTrayIcon(this);
    // The engine outlives the window: a task of a window destroyed without closing ends here.
    if (phase_ != Phase::Closed && phase_ != Phase::Completed) {
        engine_.GetTaskData(resumeState_);
        engine_.StopTask(resumeState_, 2);
    }
    task_.Callback = nullptr;  // the record stays in the registry; its callback was ours
}

QTimer* CommonDownloadWindow::MakeTimer(const char* name, int periodMs,
                                        void (CommonDownloadWindow::*handler)()) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromUtf8(name));
    connect(timer, &QTimer::timeout, this, handler);
    if (periodMs > 0) timer->start(periodMs);
    return timer;
}

void CommonDownloadWindow::Open() {
    for (QWidget* window : LoadedXiaomiWindows()) window->hide();
    // The request is taken whole now, so a later hand-off for another window cannot mix in.
    url_ = state_.handOff.url;
    dialogFileName_ = BareFileName(state_.handOff.fileName);
    dialogFilter_ = state_.handOff.filter;
    dialogSuffix_ = state_.handOff.defaultSuffix;
    Start();
}

void CommonDownloadWindow::Start() {
    if (pathEdit_->text() == Placeholder()) {
        host_.MessageBox(this, QStringLiteral("请选择保存位置!"), MessageFlags::Ok, QString());
        ChooseLocation();
        return;
    }
    startButton_->hide();
    statusLabel_->setText(QStringLiteral("状态：下载中"));
    marker_->show();
    host_.ProcessEvents();
    if (phase_ == Phase::Downloading || phase_ == Phase::Paused) {
        // A new path while a task is attached: that task ends here, its partial file stays.
        engine_.GetTaskData(resumeState_);
        engine_.StopTask(resumeState_, 2);
    }
    task_ = DownloadTask{};
    task_.Url = url_.toStdString();
    task_.SavePath = pathEdit_->text().toStdString();
    task_.Connections = 10;
    link_->ResetTotalSize();
    engineComplete_ = false;
    SubmitTask(false);
    rowTimer_->start(200);
    completionDelay_->start(2000);
}

void CommonDownloadWindow::SubmitTask(bool resume) {
    ++generation_;
    task_.Callback = link_->CallbackFor(generation_);
    phase_ = Phase::Downloading;
    if (resume) {
        engine_.ResumeTask(task_, resumeState_);
    } else {
        engine_.AddTask(task_);
    }
}

QString CommonDownloadWindow::AskSavePath() {
    SaveDialogRequest request;
    request.filter = dialogFilter_;
    request.defaultSuffix = dialogSuffix_;
    request.initialFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    request.fileName = dialogFileName_;
    return host_.SaveFileDialog(this, request);
}

bool CommonDownloadWindow::ConfirmCancel() {
    return host_.MessageBox(this, QStringLiteral("是否取消下载"), MessageFlags::YesNoInformation,
                            QStringLiteral("提示")) == Answer::Yes;
}

void CommonDownloadWindow::ChooseLocation() {
    for (;;) {
        const QString path = AskSavePath();
        if (IsDrivePath(path)) {
            if (host_.FileExists(path)) host_.DeleteFile(path);
            pathEdit_->setText(path);
            Start();
            return;
        }
        if (ConfirmCancel()) {
            close();
            return;
        }
        pathEdit_->clear();
    }
}

void CommonDownloadWindow::Browse() {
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

void CommonDownloadWindow::Pause() {
    engine_.GetTaskData(resumeState_);
    engine_.StopTask(resumeState_, 2);
    rowTimer_->stop();
    textTimer_->stop();
    completionDelay_->stop();
    completionTimer_->stop();
    pauseButton_->setEnabled(false);
    resumeButton_->setEnabled(true);
    speedLabel_->setText(QString::fromUtf8(kPausedSpeedText));
    timeLabel_->setText(QString::fromUtf8(kZeroTimeText));
    statusLabel_->setText(QStringLiteral("状态：已暂停"));
    if (phase_ == Phase::Downloading) phase_ = Phase::Paused;
}

void CommonDownloadWindow::Resume() {
    engine_.GetTaskData(resumeState_);
    if (engineComplete_) {
        phase_ = Phase::Downloading;  // the file was whole before the pause: nothing to fetch
    } else {
        SubmitTask(true);
    }
    textTimer_->start(1000);
    rowTimer_->start(200);
    completionDelay_->start(5000);
    pauseButton_->setEnabled(true);
    resumeButton_->setEnabled(false);
    statusLabel_->setText(QStringLiteral("状态：下载中"));
}

void CommonDownloadWindow::Stop() {
    if (host_.MessageBox(this, QStringLiteral("确定要中止下载吗"), MessageFlags::YesNo,
                         QStringLiteral("警告")) != Answer::Yes) {
        return;
    }
    engine_.GetTaskData(resumeState_);
    engine_.StopTask(resumeState_, 2);
    StopAllTimers();
    statusLabel_->setText(QStringLiteral("已暂停"));
    speedLabel_->setText(QString::fromUtf8(kStoppedSpeedText));
    timeLabel_->setText(QString::fromUtf8(kZeroTimeText));
    phase_ = Phase::Closed;
    close();
}

void CommonDownloadWindow::MinimiseToTray() {
    host_.SetTrayIcon(this, QStringLiteral("最小化托盘下载中"), [this](int kind) {
        if (kind == 1) show();
    });
    hide();
    host_.SlideNotice(QStringLiteral("最小化托盘下载中"), 2000, SlideClose::Shrink);
    host_.ShowBalloon(this, QStringLiteral("已最小化到系统托盘"));
}

void CommonDownloadWindow::ShowProgressRow() {
    const ProgressRow row = ComputeProgressRow(
        link_->TotalSize(), [this] { return engine_.DoneLength(); }, Marker::A, kMarkerWidth);
    percentLabel_->setText(QString::fromStdString(row.percentage));
    progressBar_->setValue(row.barPosition);
    marker_->move(row.markerLeft, marker_->y());
}

void CommonDownloadWindow::ShowProgressTexts() {
    const int64_t speed = engine_.Speed();
    const int64_t totalSpeed = DownloadEngine::TotalSpeed();
    const ProgressTexts texts = ComputeProgressTexts(
        link_->TotalSize(), [this] { return engine_.DoneLength(); }, speed, totalSpeed, true);
    sizeLabel_->setText(QString::fromStdString(texts.size));
    doneLabel_->setText(QString::fromStdString(texts.downloaded));
    remainingLabel_->setText(QString::fromStdString(texts.remaining));
    speedLabel_->setText(QString::fromStdString(texts.speed));
    timeLabel_->setText(QString::fromStdString(texts.remainingTime));
    hiddenTotal_->setText(QString::fromStdString(texts.hiddenTotal));
    hiddenRemaining_->setText(QString::fromStdString(texts.hiddenRemaining));
}

void CommonDownloadWindow::BlinkOff() {
    statusLabel_->hide();
    blinkOffTimer_->stop();
    blinkOnTimer_->start(100);
}

void CommonDownloadWindow::BlinkOn() {
    statusLabel_->show();
    blinkOnTimer_->stop();
    blinkOffTimer_->start(100);
}

void CommonDownloadWindow::ArmCompletionTest() {
    completionDelay_->stop();
    completionTimer_->start(1);
}

void CommonDownloadWindow::CompletionTest() {
    // Only the engine knows that every byte is on disk; equal figures on screen do not.
    if (!engineComplete_) return;
    completionTimer_->stop();
    const QString path = QString::fromStdString(task_.SavePath);
    const QString folder = FolderOf(path);
    state_.lastDownloadPath = path;
    state_.lastDownloadFolder = folder;
    phase_ = Phase::Completed;

    // This window is gone from here on; only copies are used.
    Host& host = host_;
    CompletionPresenter presenter = presenter_;
    close();
    host.SlideNotice(QStringLiteral("下载完毕，请选择打开方式"), 3000, SlideClose::Fade);
    auto* done = new DownloadCompleteWindow(host, path, folder);
    done->setAttribute(Qt::WA_DeleteOnClose);
    if (presenter) {
        presenter(done);
    } else {
        done->exec();
    }
}

void CommonDownloadWindow::EngineEnded(int generation, const EngineEvent& event) {
    if (generation != generation_) return;
    if (event.complete) {
        engineComplete_ = true;  // the completion test takes it from here
        return;
    }
    if (phase_ != Phase::Downloading) return;  // the end of a stop of our own
    phase_ = Phase::Failed;
    rowTimer_->stop();
    textTimer_->stop();
    completionDelay_->stop();
    completionTimer_->stop();
    pauseButton_->setEnabled(false);
    resumeButton_->setEnabled(false);
    speedLabel_->setText(QString::fromUtf8(kPausedSpeedText));
    timeLabel_->setText(QString::fromUtf8(kZeroTimeText));
    statusLabel_->setText(QStringLiteral("状态：下载失败"));
}

void CommonDownloadWindow::StopAllTimers() {
    for (QTimer* timer :
         {rowTimer_, textTimer_, blinkOffTimer_, blinkOnTimer_, completionDelay_, completionTimer_}) {
        timer->stop();
    }
}

void CommonDownloadWindow::closeEvent(QCloseEvent* event) {
    if (phase_ != Phase::Completed) phase_ = Phase::Closed;
    engine_.GetTaskData(resumeState_);
    engine_.StopTask(resumeState_, 2);
    host_.RemoveTrayIcon(this);
    for (QWidget* window : LoadedXiaomiWindows()) window->show();
    QWidget::closeEvent(event);
}

}  // namespace lanyue
