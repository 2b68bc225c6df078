#include "gui/download/common_download_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include "gui/download/download_complete_window.h"
#include "gui/download/progress_display.h"
#include "gui/download/save_location.h"
#include "gui/download/step_aside.h"
#include "gui/host/app_state.h"
#include "gui/host/host.h"
#include "gui/widgets/form.h"

namespace lanyue {

CommonDownloadWindow::CommonDownloadWindow(Host& host, AppState& state, QWidget* parent)
    : QWidget(parent, Qt::Window),
      host_(host),
      state_(state),
      session_(new DownloadSession(state.engines, "CommonDownloadWindow", SessionDesign{}, this)) {
    setWindowTitle(QStringLiteral("正在下载"));
    setFixedSize(560, 216);
    BuildControls();
    BindProgressDisplay(*session_, this);
    connect(session_, &DownloadSession::completed, this, &CommonDownloadWindow::Completed);
    connect(session_, &DownloadSession::failed, this, &CommonDownloadWindow::Failed);
    blinkOffTimer_ = AddFormTimer(this, "时钟3", 100);
    blinkOnTimer_ = AddFormTimer(this, "时钟4", 0);
    connect(blinkOffTimer_, &QTimer::timeout, this, &CommonDownloadWindow::BlinkOff);
    connect(blinkOnTimer_, &QTimer::timeout, this, &CommonDownloadWindow::BlinkOn);
}

CommonDownloadWindow::~CommonDownloadWindow() {
    host_.RemoveTrayIcon(this);
}

void CommonDownloadWindow::Open() {
    for (QWidget* window : WindowsThatStepAside()) window->hide();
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
    session_->Start(url_, pathEdit_->text());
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
    session_->Pause();
    pauseButton_->setEnabled(false);
    resumeButton_->setEnabled(true);
    statusLabel_->setText(QStringLiteral("状态：已暂停"));
}

void CommonDownloadWindow::Resume() {
    pauseButton_->setEnabled(true);
    resumeButton_->setEnabled(false);
    statusLabel_->setText(QStringLiteral("状态：下载中"));
    session_->Resume();
}

void CommonDownloadWindow::Stop() {
    if (host_.MessageBox(this, QStringLiteral("确定要中止下载吗"), MessageFlags::YesNo,
                         QStringLiteral("警告")) != Answer::Yes) {
        return;
    }
    session_->Stop();
    blinkOffTimer_->stop();
    blinkOnTimer_->stop();
    statusLabel_->setText(QStringLiteral("已暂停"));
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

void CommonDownloadWindow::Completed() {
    const QString path = session_->SavePath();
    const QString folder = FolderOf(path);
    state_.lastDownloadPath = path;
    state_.lastDownloadFolder = folder;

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

void CommonDownloadWindow::Failed() {
    pauseButton_->setEnabled(false);
    resumeButton_->setEnabled(false);
    statusLabel_->setText(QStringLiteral("状态：下载失败"));
}

void CommonDownloadWindow::closeEvent(QCloseEvent* event) {
    session_->End();
    host_.RemoveTrayIcon(this);
    for (QWidget* window : WindowsThatStepAside()) window->show();
    QWidget::closeEvent(event);
}

}  // namespace lanyue
