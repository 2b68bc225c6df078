#include "gui/download/fixed_folder_download_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <thread>

#include "core/config/endpoints.h"
#include "core/download/share_link.h"
#include "core/text/file_names.h"
#include "core/text/read_url.h"
#include "gui/download/download_complete_window.h"
#include "gui/download/progress_display.h"
#include "gui/host/host.h"
#include "gui/host/page_reader.h"
#include "gui/host/text_convert.h"
#include "gui/widgets/form.h"

namespace lanyue {
namespace {

using Phase = DownloadSession::Phase;

// The counter address of a usage ping, taken on the UI thread: the worker gets a copy only.
std::string PingAddress(VisitPingKind kind) {
    const Endpoints& e = ActiveEndpoints();
    switch (kind) {
        case VisitPingKind::ProgramStart:
            return VisitPingAddress(e.counter, e.startAccount, "2", "19");
        case VisitPingKind::ArchiveToolInstaller:
            return VisitPingAddress(e.counter, e.installer1Account, "1", "43");
        case VisitPingKind::ImageViewerInstaller:
            return VisitPingAddress(e.counter, e.installer2Account, "1", "43");
    }
    return {};
}

}  // namespace

const QString FixedFolderDownloadWindow::kLoadFailedText =
    QStringLiteral("下载地址加载失败，请确认电脑是否已联网或重启软件试一下");

DialogPresenter ModalPresenter() {
    return [](QDialog* dialog) { dialog->exec(); };
}

FixedFolderDownloadWindow::FixedFolderDownloadWindow(Host& host, EngineRegistry& engines,
                                                     FixedFolderDesign design)
    : QDialog(nullptr),
      host_(host),
      design_(design),
      session_(new DownloadSession(engines, design.windowName, design.session, this)),
      completionPresenter_(ModalPresenter()) {
    setObjectName(QString::fromUtf8(design.windowName));
    setWindowTitle(QStringLiteral("正在下载"));
    setFixedSize(design.size);
    BuildControls();
    BindProgressDisplay(*session_, this);
    connect(session_, &DownloadSession::completed, this, &FixedFolderDownloadWindow::Completed);
    connect(session_, &DownloadSession::failed, this, &FixedFolderDownloadWindow::Failed);
    connect(session_, &DownloadSession::percentageChanged, this, &FixedFolderDownloadWindow::FirstProgress);
    startTimer_ = AddFormTimer(this, "时钟7", 0);
    connect(startTimer_, &QTimer::timeout, this, &FixedFolderDownloadWindow::DelayedStartTick);
}

FixedFolderDownloadWindow::~FixedFolderDownloadWindow() = default;

void FixedFolderDownloadWindow::SetTarget(std::string gbFileName, std::string address, Resolver resolver,
                                          std::filesystem::path downloadFolder) {
    gbFileName_ = std::move(gbFileName);
    address_ = std::move(address);
    resolver_ = std::move(resolver);
    downloadFolder_ = std::move(downloadFolder);
}

void FixedFolderDownloadWindow::Open() {
    if (design_.delayedStart) {
        startTimer_->start(1000);
    } else {
        StartDownload();
    }
}

void FixedFolderDownloadWindow::DelayedStartTick() {
    startTimer_->stop();
    StartDownload();
}

void FixedFolderDownloadWindow::StartDownload() {
    // A name from a page is joined to the folder only as a bare file name; a page that gave
    // none (it did not load, or lacks the key) downloads nothing.
    const std::filesystem::path path = FixedFolderSavePath(downloadFolder_, gbFileName_);
    if (path.empty()) {
        host_.MessageBox(this, kLoadFailedText, MessageFlags::Ok, QStringLiteral("提示"));
        return;
    }
    if (beforeStart_) beforeStart_();
    // A file already there stays until the new one is whole; the engine renames over it then.
    savePath_ = QString::fromStdString(path.string());
    if (!resolver_) {
        AddTask(ToQString(address_));
        return;
    }
    sizeLabel_->setText(QString::fromUtf8(kFetchingAddressText));
    ReadInBackground<std::string>(
        this, [resolver = resolver_, address = address_] { return resolver(address); },
        [this](std::string url) {
            if (closing_) return;
            host_.ProcessEvents();
            AddTask(ToQString(url));
        });
}

void FixedFolderDownloadWindow::AddTask(const QString& url) {
    if (statusLabel_ != nullptr) statusLabel_->setText(QStringLiteral("状态：下载中"));
    session_->Start(url, savePath_);
}

void FixedFolderDownloadWindow::FirstProgress(const QString& percentage) {
    if (progressSeen_ || percentage.isEmpty()) return;
    progressSeen_ = true;
    if (!design_.ping) return;
    // Nothing waits for the counter's reply, so the ping runs beside the window.
    std::thread([address = PingAddress(*design_.ping)] { (void)ReadUrl(address); }).detach();
}

void FixedFolderDownloadWindow::Completed() {
    if (hold_.Asking()) {
        hold_.RunOrHold([this] { Completed(); });
        return;
    }
    if (detached_) {
        if (design_.actsAfterClosing && design_.finish == FixedFolderDesign::Finish::OpenFile)
            host_.OpenFile(savePath_);
        deleteLater();
        return;
    }
    if (design_.finish == FixedFolderDesign::Finish::OpenFile) {
        host_.OpenFile(savePath_);
        close();
        return;
    }
    // This window is gone once closed; only copies are used from there on.
    Host& host = host_;
    const QString path = savePath_;
    const QString folder = completionFolder_;
    const DialogPresenter presenter = completionPresenter_;
    if (savedPathSink_) savedPathSink_(path);
    close();
    auto* done = new DownloadCompleteWindow(host, path, folder);
    done->setAttribute(Qt::WA_DeleteOnClose);
    presenter(done);
}

void FixedFolderDownloadWindow::Failed() {
    if (hold_.Asking()) {
        hold_.RunOrHold([this] { Failed(); });
        return;
    }
    if (detached_) {
        deleteLater();
        return;
    }
    if (statusLabel_ != nullptr) statusLabel_->setText(QStringLiteral("状态：下载失败"));
    if (pauseButton_ != nullptr) pauseButton_->setEnabled(false);
    if (resumeButton_ != nullptr) resumeButton_->setEnabled(false);
}

void FixedFolderDownloadWindow::Pause() {
    session_->Pause();
    pauseButton_->setEnabled(false);
    resumeButton_->setEnabled(true);
    statusLabel_->setText(QStringLiteral("状态：已暂停"));
}

void FixedFolderDownloadWindow::Resume() {
    pauseButton_->setEnabled(true);
    resumeButton_->setEnabled(false);
    statusLabel_->setText(QStringLiteral("状态：下载中"));
    session_->Resume();
}

void FixedFolderDownloadWindow::Stop() {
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
    if (blinkOffTimer_ != nullptr) blinkOffTimer_->stop();
    if (blinkOnTimer_ != nullptr) blinkOnTimer_->stop();
    statusLabel_->setText(QStringLiteral("已暂停"));
    close();
}

void FixedFolderDownloadWindow::reject() {
    close();  // Esc closes the way the title bar does
}

void FixedFolderDownloadWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (detached_ || closing_) return;
    if (!design_.closingStopsTask && session_->CurrentPhase() == Phase::Downloading) {
        // The task goes on; the window lives on unseen until the engine is done with it.
        detached_ = true;
        return;
    }
    closing_ = true;
    startTimer_->stop();
    session_->End();
    deleteLater();
}

void FixedFolderDownloadWindow::BuildControls() {
    using K = ControlKind;
    using Layout = FixedFolderDesign::Layout;
    // Controls outside the visible area still show the texts, as the small windows' forms have them.
    const int textsTop = design_.layout == Layout::ProgressOnly ? design_.size.height() + 40 : 40;
    const ControlSpec controls[] = {
        {"进度条1", K::ProgressBar, {8, 10, 355, 24}},
        {"透明标签1", K::Label, {8, 10, 355, 24}, {}, ControlFlag::Transparent},
        {"标签1", K::Label, {8, textsTop, 176, 20}},
        {"标签2", K::Label, {188, textsTop, 176, 20}},
        {"标签3", K::Label, {8, textsTop + 20, 176, 20}},
        {"标签4", K::Label, {188, textsTop + 20, 176, 20}},
        {"标签6", K::Label, {8, textsTop + 40, 176, 20}},
        {"标签7", K::Label, {0, 0, 0, 0}, {}, ControlFlag::Hidden},
        {"标签8", K::Label, {0, 0, 0, 0}, {}, ControlFlag::Hidden},
    };
    const FormControls form = BuildForm(this, controls);
    sizeLabel_ = form.Get<QLabel>("标签1");
    form.Get<QLabel>("透明标签1")->setAlignment(Qt::AlignCenter);
    if (design_.layout != Layout::TextsAndButtons) return;

    const ControlSpec buttons[] = {
        {"标签5", K::Label, {188, textsTop + 40, 176, 20}},
        {"按钮2", K::Button, {8, 102, 110, 24}, QStringLiteral("暂停下载")},
        {"按钮3", K::Button, {130, 102, 110, 24}, QStringLiteral("继续下载")},
        {"按钮4", K::Button, {252, 102, 110, 24}, QStringLiteral("终止下载")},
    };
    const FormControls row = BuildForm(this, buttons);
    statusLabel_ = row.Get<QLabel>("标签5");
    pauseButton_ = row.Get<QPushButton>("按钮2");
    resumeButton_ = row.Get<QPushButton>("按钮3");
    resumeButton_->setEnabled(false);
    connect(pauseButton_, &QPushButton::clicked, this, [this] { Pause(); });
    connect(resumeButton_, &QPushButton::clicked, this, [this] { Resume(); });
    connect(row.Get<QPushButton>("按钮4"), &QPushButton::clicked, this, [this] { Stop(); });
    // the status blinks while the window is open
    blinkOffTimer_ = AddFormTimer(this, "时钟3", 100);
    blinkOnTimer_ = AddFormTimer(this, "时钟4", 0);
    connect(blinkOffTimer_, &QTimer::timeout, this, [this] {
        statusLabel_->hide();
        blinkOffTimer_->stop();
        blinkOnTimer_->start(100);
    });
    connect(blinkOnTimer_, &QTimer::timeout, this, [this] {
        statusLabel_->show();
        blinkOnTimer_->stop();
        blinkOffTimer_->start(100);
    });
}

}  // namespace lanyue
