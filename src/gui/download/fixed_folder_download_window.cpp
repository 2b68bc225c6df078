/*
 * Runs one download into a fixed folder and then opens the file or hands it to a completion
 * window. SetTarget() has to come before Open(), which starts the work at once or through a timer.
 * StartDownload() checks the name and folder, the address lookup leads to AddTask(), and the
 * session then reports progress by signals while the controls call Completed() at the end. Closing
 * either deletes the window or leaves it alive and unseen while the task goes on.
 */
#include "gui/download/fixed_folder_download_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "core/text/file_names.h"
#include "gui/download/download_complete_window.h"
#include "gui/download/progress_display.h"
#include "gui/host/host.h"
#include "gui/host/page_reader.h"
#include "gui/widgets/form.h"

namespace lanyue {

const QString FixedFolderDownloadWindow::kLoadFailedText =
    QStringLiteral("下载地址加载失败，请确认电脑是否已联网或重启软件试一下");

FixedFolderDownloadWindow::FixedFolderDownloadWindow(Host& host, EngineRegistry& engines,
                                                     const DownloadWindowDesign& design)
    : QDialog(nullptr), host_(host), session_(new DownloadSession(engines, design, this)) {
    setObjectName(QString::fromStdString(design.name));
    setWindowTitle(design.caption);
    setFixedSize(design.size);
    // The controls have to exist first: BindProgressDisplay() looks them up by name in this
    // window.
    BuildControls();
    BindProgressDisplay(*session_, this);
    connect(session_, &DownloadSession::percentageChanged, this, &FixedFolderDownloadWindow::FirstProgress);
    if (design.start == DownloadWindowDesign::Start::AfterASecond) {
        startTimer_ = AddFormTimer(this, "时钟7", 0);
        connect(startTimer_, &QTimer::timeout, this, &FixedFolderDownloadWindow::DelayedStartTick);
    }
}

FixedFolderDownloadWindow::~FixedFolderDownloadWindow() = default;

void FixedFolderDownloadWindow::SetTarget(std::string gbFileName, DownloadTarget target,
                                          std::filesystem::path downloadFolder) {
    gbFileName_ = std::move(gbFileName);
    target_ = std::move(target);
    downloadFolder_ = std::move(downloadFolder);
}

void FixedFolderDownloadWindow::Open() {
    if (startTimer_) {
        startTimer_->start(1000);
    } else {
        StartDownload();
    }
}

void FixedFolderDownloadWindow::DelayedStartTick() {
    // Stopped at the first tick so that a repeating timer cannot start the download a second time.
    startTimer_->stop();
    StartDownload();
}

// Either failure below ends with a message box and leaves the window open with no task started.
void FixedFolderDownloadWindow::StartDownload() {
    // A name from a page is joined to the folder only as a bare file name; a page that gave
    // none (it did not load, or lacks the key) downloads nothing.
    if (BareFileName(gbFileName_).empty()) {
        host_.MessageBox(this, kLoadFailedText, MessageFlags::Ok, QStringLiteral("提示"));
        return;
    }
    const std::filesystem::path path = FixedFolderSavePath(downloadFolder_, gbFileName_);
    if (path.empty()) {
        const QString folder = QString::fromStdString((downloadFolder_ / "Lanyue").string());
        host_.MessageBox(this, QStringLiteral("无法创建下载文件夹：") + folder, MessageFlags::Ok,
                         QStringLiteral("提示"));
        return;
    }
    // Runs only once the name and the folder have passed, and before the address is looked up.
    if (beforeStart_) beforeStart_();
    // A file already there stays until the new one is whole; the engine renames over it then.
    savePath_ = QString::fromStdString(path.string());
    controls_->ResolveThen(target_, sizeLabel_, [this](const QString& url) { AddTask(url); });
}

void FixedFolderDownloadWindow::AddTask(const QString& url) {
    controls_->Starting();
    session_->Start(url, savePath_);
}

void FixedFolderDownloadWindow::FirstProgress(const QString& percentage) {
    // Empty text does not count as progress, and the flag lets the ping go out once: of the texts
    // "", "0%" and "1%", only "0%" sends it.
    if (progressSeen_ || percentage.isEmpty()) return;
    progressSeen_ = true;
    if (Design().ping) SendVisitPing(*Design().ping);
}

void FixedFolderDownloadWindow::Completed() {
    if (Design().finish == DownloadWindowDesign::Finish::OpenFile) {
        host_.OpenFile(savePath_);
        close();
        return;
    }
    // This window is gone once closed; only copies are used from there on.
    Host& host = host_;
    const QString path = savePath_;
    const QString folder = completionFolder_;
    close();
    host.OpenWindow(new DownloadCompleteWindow(host, path, folder), {});
}

void FixedFolderDownloadWindow::reject() {
    close();  // Esc closes the way the title bar does
}

void FixedFolderDownloadWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Left running, the window lives on unseen until the engine is done with the task.
    if (controls_->Closing()) return;
    // deleteLater() acts only when control is back in the event loop, so a close within the first
    // second has to stop the timer, or a tick might still start a download.
    if (startTimer_) startTimer_->stop();
    deleteLater();
}

void FixedFolderDownloadWindow::BuildControls() {
    using K = ControlKind;
    const FormRow controls[] = {
        {"进度条1", K::ProgressBar, {8, 10, 355, 24}},
        {"透明标签1", K::Label, {8, 10, 355, 24}, {}, ControlFlag::Transparent},
        {"标签1", K::Label, {8, 40, 176, 20}},
        {"标签2", K::Label, {188, 40, 176, 20}},
        {"标签3", K::Label, {8, 60, 176, 20}},
        {"标签4", K::Label, {188, 60, 176, 20}},
        {"标签6", K::Label, {8, 80, 176, 20}},
        {"标签5", K::Label, {188, 80, 176, 20}},
        {"标签7", K::Label, {0, 0, 0, 0}, {}, ControlFlag::Hidden},
        {"标签8", K::Label, {0, 0, 0, 0}, {}, ControlFlag::Hidden},
        {"按钮2", K::Button, {8, 102, 110, 24}, QStringLiteral("暂停下载")},
        {"按钮3", K::Button, {130, 102, 110, 24}, QStringLiteral("继续下载")},
        {"按钮4", K::Button, {252, 102, 110, 24}, QStringLiteral("终止下载")},
    };
    // Undeclared rows are never built, so the lookups below sit behind the same flags. The table
    // has no 图片框1: a design for this window needs Marker::None, or binding the display ends the
    // program.
    const FormControls form = BuildForm(this, DeclaredRows(controls, Design().shows));
    form.Get<QLabel>("透明标签1")->setAlignment(Qt::AlignCenter);
    ControlBindings bindings;
    // Without a status line the failure's reason is on the bar.
    bindings.failureTip = form.Get<QWidget>("进度条1");
    // Stays null without figures; StartDownload() passes it on to ResolveThen() either way.
    if (Design().shows.figures) sizeLabel_ = form.Get<QLabel>("标签1");
    if (Design().shows.controls) {
        bindings.status = form.Get<QLabel>("标签5");
        bindings.pause = form.Get<QPushButton>("按钮2");
        bindings.resume = form.Get<QPushButton>("按钮3");
        // controls_ is still null here; the lambda reads it only on a click, after it has been set
        // below.
        connect(form.Get<QPushButton>("按钮4"), &QPushButton::clicked, this, [this] { controls_->Stop(); });
    }
    controls_ = new DownloadControls(host_, *session_, this, bindings);
    controls_->completed = [this] { Completed(); };
}

}  // namespace lanyue
