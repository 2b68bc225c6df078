#include "gui/download/save_dialog_download_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "core/download/partial_download.h"
#include "gui/download/download_controls.h"
#include "gui/download/progress_display.h"
#include "gui/download/save_location.h"
#include "gui/host/app_state.h"
#include "gui/host/host.h"
#include "gui/widgets/form.h"

namespace lanyue {

SaveDialogDownloadWindow::SaveDialogDownloadWindow(Host& host, AppState& state,
                                                   const DownloadWindowDesign& design, QWidget* parent)
    : QWidget(parent, Qt::Window),
      host_(host),
      state_(state),
      session_(new DownloadSession(state.engines, design, this)),
      notificationTarget_(std::make_shared<QPointer<QWidget>>(this)) {
    setWindowTitle(design.caption);
    setFixedSize(design.size);
    BuildControls();
    BindProgressDisplay(*session_, this);
}

SaveDialogDownloadWindow::~SaveDialogDownloadWindow() {
    host_.RemoveTrayIcon(this);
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
    if (controls_->Resolving()) return;
    QuestionHold::Open asking(controls_->Hold());
    if (pathEdit_->text() == Placeholder()) {
        host_.MessageBox(this, QStringLiteral("请选择保存位置!"), MessageFlags::Ok, QString());
        ChooseLocation();
        return;
    }
    startButton_->hide();
    controls_->Starting();
    const QString path = pathEdit_->text();
    controls_->ResolveThen(target_, sizeLabel_, [this, path](const QString& url) { BeginTask(url, path); });
}

void SaveDialogDownloadWindow::BeginTask(const QString& url, const QString& path) {
    QuestionHold::Open asking(controls_->Hold());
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
    request.initialFolder = SaveFolderFor(Design().folderKind);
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
        RememberSaveFolder(Design().folderKind, path);
        return path;
    }
}

bool SaveDialogDownloadWindow::ConfirmCancel() {
    return host_.MessageBox(this, QStringLiteral("是否取消下载"), MessageFlags::YesNoInformation,
                            QStringLiteral("提示")) == Answer::Yes;
}

void SaveDialogDownloadWindow::ChooseLocation() {
    QuestionHold::Open asking(controls_->Hold());
    for (;;) {
        const QString path = AskSavePath();
        if (IsDrivePath(path)) {
            // A file already at the path stays until the download is whole: the engine writes
            // beside it and renames over it only then.
            pathEdit_->setText(path);
            if (Design().start == DownloadWindowDesign::Start::AfterChoice) Start();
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
    QuestionHold::Open asking(controls_->Hold());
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

void SaveDialogDownloadWindow::MinimiseToTray() {
    QuestionHold::Open asking(controls_->Hold());  // the slide notice lets events run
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

void SaveDialogDownloadWindow::OpenSavedFileAndClose() {
    host_.OpenFile(session_->SavePath());
    close();
}

void SaveDialogDownloadWindow::closeEvent(QCloseEvent* event) {
    host_.RemoveTrayIcon(this);
    controls_->Closing();
    Closing();
    emit windowClosed();
    QWidget::closeEvent(event);
}

}  // namespace lanyue
