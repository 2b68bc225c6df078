/*
 * Asks for a save path, waits through two timers, resolves the share link and runs the download,
 * then either starts the new program or reports why the file was refused. Open must come first,
 * since it sets newProgramPath_ and starts the first timer. StartTick settles the old program's
 * path, writes the self-deletion batch and asks for the link. StartDownload gives FetchUpdate a
 * starter that parks the end callback in downloadEnded_; EngineEnded passes the engine's outcome
 * back through it, and Fetched acts on the verdict.
 */
#include "gui/update/update_download_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include "core/config/endpoints.h"
#include "core/update/info_page.h"
#include "core/update/program_replacement.h"
#include "core/update/self_deletion_batch.h"
#include "core/update/update_fetch.h"
#include "core/update/version_tag.h"
#include "gui/download/download_controls.h"
#include "gui/download/download_session.h"
#include "gui/download/progress_display.h"
#include "gui/download/save_location.h"
#include "gui/host/app_state.h"
#include "gui/host/host.h"
#include "gui/host/text_convert.h"
#include "gui/widgets/form.h"

namespace lanyue {
namespace {

const QString kTitle = QStringLiteral("墨川  提示你！");
const QString kDone = QStringLiteral("更新完成，新版本程序即将打开！！！");
const QString kSaveFolderKind = QStringLiteral("update");

// No marker, status line or buttons, and so no 时钟3 to 时钟6 of a download form: the window's
// own timers take those names. The texts start with the download, so that "正在获取下载地址"
// stays while the link is resolved beside the UI thread.
const DownloadWindowDesign kUpdateDesign{
    .name = "UpdateDownloadWindow",
    .caption = QStringLiteral("正在下载最新版本（墨川专用下载器）"),
    .size = {536, 128},
    .shows = {.marker = Marker::None, .hiddenTexts = false, .controls = false, .blink = false},
    .completion = DownloadWindowDesign::Completion::Ended,
    .textsFromOpening = false,
};

// The waiting strip shown on the bar until the first percentage: slanted bars.
QPixmap WaitingPicture() {
    QPixmap picture(220, 19);
    picture.fill(QColor(0xe8, 0xf1, 0xfb));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x7f, 0xb2, 0xe5));
    // Each bar is 8 pixels wide and leans 10 to the right over the picture's height. They repeat
    // every 22 pixels and 220 is ten periods, so pictures laid side by side continue the pattern
    // without a seam.
    for (int x = -19; x < 220; x += 22) {
        const QPointF bar[] = {{x + 0.0, 19}, {x + 10.0, 0}, {x + 18.0, 0}, {x + 8.0, 19}};
        painter.drawPolygon(bar, 4);
    }
    return picture;
}

}  // namespace

// session_ is declared before controls_ in the class and must stay so, because controls_ is built
// from *session_. The timers given a period of 0 wait for Open and FirstWaitTick, while the
// waiting-picture timer polls every 100 ms from here on.
UpdateDownloadWindow::UpdateDownloadWindow(Host& host, AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      host_(host),
      state_(state),
      release_(UpdateReleaseOf(state.infoPage, ActiveEndpoints().updatePublicKey)),
      session_(new DownloadSession(state.engines, kUpdateDesign, this)),
      controls_(new DownloadControls(host, *session_, this, {})),
      firstWaitTimer_(AddFormTimer(this, "时钟3", 0)),
      startTimer_(AddFormTimer(this, "时钟7", 0)),
      waitingTimer_(AddFormTimer(this, "时钟5", 100)) {
    setObjectName(QString::fromStdString(kUpdateDesign.name));
    setWindowTitle(kUpdateDesign.caption);
    setFixedSize(kUpdateDesign.size);
    BuildControls();
    BindProgressDisplay(*session_, this);
    // The whole file is not the end yet: FetchUpdate checks it, and tells a failure itself.
    controls_->completed = [this] { EngineEnded(true, {}); };
    controls_->failed = [this](const QString& reason) { EngineEnded(false, reason); };
    // A latch: once a percentage has been shown, a later empty text does not set it back.
    connect(session_, &DownloadSession::percentageChanged, this,
            [this](const QString& text) { percentageShown_ = percentageShown_ || !text.isEmpty(); });
    connect(firstWaitTimer_, &QTimer::timeout, this, &UpdateDownloadWindow::FirstWaitTick);
    connect(startTimer_, &QTimer::timeout, this, &UpdateDownloadWindow::StartTick);
    connect(waitingTimer_, &QTimer::timeout, this, &UpdateDownloadWindow::WaitingPicturesTick);
}

void UpdateDownloadWindow::BuildControls() {
    using K = ControlKind;
    const FormRow controls[] = {
        {"标签1", K::Label, {8, 8, 176, 20}, QStringLiteral("文件大小")},
        {"标签2", K::Label, {188, 8, 172, 20}, QStringLiteral("已下载")},
        {"标签3", K::Label, {364, 8, 164, 20}, QStringLiteral("剩余")},
        {"进度条1", K::ProgressBar, {8, 34, 520, 22}},
        {"图片框1", K::Label, {8, 35, 220, 19}},
        {"图片框2", K::Label, {228, 35, 220, 19}},
        {"图片框3", K::Label, {448, 35, 80, 19}},  // the third picture runs off the bar's end
        {"标签7",
         K::Label,
         {8, 34, 520, 22},
         QStringLiteral("正在获取下载文件地址，请稍候...."),
         ControlFlag::Transparent},
        {"透明标签1", K::Label, {8, 34, 520, 22}, {}, ControlFlag::Transparent},
        {"标签4", K::Label, {8, 64, 260, 20}, QStringLiteral("下载速度")},
        {"标签6", K::Label, {272, 64, 256, 20}, QStringLiteral("剩余时间")},
        {"标签9", K::Label, {8, 94, 64, 24}, QStringLiteral(" 保存到：")},
        {"编辑框7", K::LineEdit, {72, 94, 456, 24}},
    };
    const FormControls form = BuildForm(this, controls);
    sizeLabel_ = form.Get<QLabel>("标签1");
    percentage_ = form.Get<QLabel>("透明标签1");
    percentage_->setAlignment(Qt::AlignCenter);
    form.Get<QLabel>("标签7")->setAlignment(Qt::AlignCenter);
    pathEdit_ = form.Get<QLineEdit>("编辑框7");
    pathEdit_->setReadOnly(true);
    const QPixmap waiting = WaitingPicture();
    const char* names[] = {"标签7", "图片框1", "图片框2", "图片框3"};
    for (int i = 0; i < 4; ++i) {
        waitingParts_[i] = form.Get<QWidget>(names[i]);
        // Entry 0 is the text label and gets no picture. Entries 1 to 3 were declared as Label
        // rows, which is what makes the cast valid.
        if (i > 0) static_cast<QLabel*>(waitingParts_[i])->setPixmap(waiting);
    }
    // Pictures, waiting text and percentage share the bar's place, so the text is raised over the
    // pictures and the percentage over both.
    waitingParts_[0]->raise();
    percentage_->raise();
}

bool UpdateDownloadWindow::Open() {
    SaveDialogRequest request;
    request.fileName = QString::fromUtf8(kUpdateSaveName);
    request.filter = QString::fromUtf8(kUpdateSaveFilter);
    request.defaultSuffix = QString::fromUtf8(kUpdateSaveExtension);
    request.initialFolder = SaveFolderFor(kSaveFolderKind);
    chosenPath_ = host_.SaveFileDialog(this, request);
    if (chosenPath_.isEmpty()) {
        // reject runs done, which asks the host to exit. newProgramPath_ is still empty at this
        // point, so done has no file to discard.
        reject();
        return false;
    }
    RememberSaveFolder(kSaveFolderKind, chosenPath_);
    versionTag_ = QString::fromStdString(TodayVersionTag());
    // The new file's path is derived from the chosen one: NewProgramPath also gets today's tag and
    // a test for names that exist. The derived path is the one the box shows, the download writes
    // to and done discards.
    newProgramPath_ = QString::fromStdString(NewProgramPath(
        chosenPath_.toStdString(), versionTag_.toStdString(),
        [this](const std::string& path) { return host_.FileExists(QString::fromStdString(path)); }));
    pathEdit_->setText(newProgramPath_);
    // Resolving the link starts about six seconds after the save dialog: three here and three more
    // set by FirstWaitTick.
    firstWaitTimer_->start(3000);
    return true;
}

void UpdateDownloadWindow::FirstWaitTick() {
    firstWaitTimer_->stop();
    startTimer_->start(3000);
}

void UpdateDownloadWindow::StartTick() {
    // The timer repeats; left running, it would come back every three seconds and ask for the link
    // again.
    startTimer_->stop();
    const QString folder = host_.RunFolder();
    const QString oldPath = QDir(folder).filePath(host_.OwnFileName());
    const std::string resolved = ProgramFileFactsOf(oldPath.toStdString()).path;
    // When no resolved path comes back, the plain one is used. This must be settled before the
    // batch is written, as the batch is made from it.
    oldProgramPath_ = resolved.empty() ? oldPath : QString::fromStdString(resolved);
    WriteSelfDeletionBatch();

    controls_->ResolveThen({state_.infoPage.permanentLink, LinkMethod::DownloadRequest}, sizeLabel_,
                           [this](const QString& url) { StartDownload(FromQString(url)); });
}

// Sets batchPath_ only when the batch was opened, written in full and committed. After any other
// outcome it stays empty, which OldProgramMayGo takes as a reason to keep the old program.
void UpdateDownloadWindow::WriteSelfDeletionBatch() {
    const auto batch = SelfDeletionBatch(oldProgramPath_.toStdString());
    if (!batch) return;  // a path no quoted batch line can name exactly: the old program stays
    const QString programFolder = host_.RunFolder();
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // A packaged install's folder belongs to the system even to a user who may write there.
    const bool ownFolder = QFileInfo(programFolder).isWritable() &&
                           MayReplaceProgram(ProgramFileFactsOf(oldProgramPath_.toStdString()));
    const QString folder = QString::fromStdString(
        SelfDeletionBatchFolder(programFolder.toStdString(), ownFolder, dataFolder.toStdString()));
    // The application data folder may not exist yet, and QSaveFile does not create folders. mkpath
    // also succeeds when the folder is already there.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QString::fromUtf8(kSelfDeletionBatchName));
    QSaveFile file(path);  // replaces a file of that name, never writes through a link
    // A short write skips commit, and QSaveFile then drops its temporary file when it is
    // destroyed, so no half-written batch appears under the name.
    if (file.open(QIODevice::WriteOnly) &&
        file.write(batch->data(), static_cast<qint64>(batch->size())) == static_cast<qint64>(batch->size()) &&
        file.commit()) {
        batchPath_ = path;
    }
}

void UpdateDownloadWindow::StartDownload(const std::string& resolvedAddress) {
    UpdateFetchRequest request;
    request.url = resolvedAddress;
    request.target = newProgramPath_.toStdString();
    request.release = release_;
    // The "1.exe" name is taken without a test, as the save dialog's answer is.
    request.replaceExisting = true;
    const auto start = [this](const std::string& url, const std::string& path, int64_t maxBytes,
                              std::function<void(const DownloadOutcome&)> ended) {
        // The callback and the size limit are both in place before Start, because EngineEnded
        // ignores an end that finds no callback waiting.
        downloadEnded_ = std::move(ended);
        session_->LimitSize(maxBytes);
        session_->Start(ToQString(url), QString::fromStdString(path));
    };
    FetchUpdate(request, start, [this](const UpdateFetchResult& result) { Fetched(result); });
}

// Both engine results, completed and failed, come through here and become one DownloadOutcome for
// the waiting fetch. `complete` says only that the engine finished; the verdict on the file comes
// later, in Fetched.
void UpdateDownloadWindow::EngineEnded(bool complete, const QString& reason) {
    // An end with no fetch waiting is dropped, and so is a second end for the same fetch.
    if (!downloadEnded_) return;
    DownloadOutcome outcome;
    outcome.complete = complete;
    outcome.announcedSize = session_->AnnouncedSize();
    outcome.error = reason.toStdString();
    outcome.tooLarge = session_->EndedTooLarge();
    // Taken out of the member before the call, because the callback can lead to Fetched and its
    // message boxes, during which events still run. The explicit nullptr is needed: a moved-from
    // std::function is not guaranteed to be empty.
    auto ended = std::move(downloadEnded_);
    downloadEnded_ = nullptr;
    ended(outcome);
}

void UpdateDownloadWindow::WaitingPicturesTick() {
    // Until the first percentage each tick does nothing; the tick after it hides all four parts
    // and ends the polling.
    if (!percentageShown_) return;
    for (QWidget* part : waitingParts_) part->hide();
    waitingTimer_->stop();
}

// The old program stays when its path or the batch is missing, when the new file is that same
// file, or when MayReplaceProgram says no. The comparison uses the canonical path because
// oldProgramPath_ has its links resolved too. A missing new file gives an empty canonical path,
// which cannot match, as an empty old path has returned by then.
bool UpdateDownloadWindow::OldProgramMayGo() const {
    if (oldProgramPath_.isEmpty() || batchPath_.isEmpty()) return false;
    // A same-day second update may have saved over the running program's own name.
    if (QFileInfo(newProgramPath_).canonicalFilePath() == oldProgramPath_) return false;
    return MayReplaceProgram(ProgramFileFactsOf(oldProgramPath_.toStdString()));
}

void UpdateDownloadWindow::Fetched(const UpdateFetchResult& result) {
    if (result.verdict != UpdateFileVerdict::Verified) {
        Refuse(result);
        return;
    }
    // done discards the file at newProgramPath_ while this is false, so it is set as soon as the
    // verdict is known.
    fetched_ = true;
    // Decided once, so that the message and the ReplaceProgram call go by the same answer.
    const bool replace = OldProgramMayGo();
    hide();
    QString text = kDone;
    if (!replace) {
        text += QStringLiteral("\r\n\r\n新版本已保存到：") + newProgramPath_ +
                QStringLiteral("\r\n旧版本程序由系统管理或不能单独删除，保持不变。");
    }
    host_.MessageBox(this, text, MessageFlags::Information, kTitle);
    // An empty old path stands for keeping the old program. batchPath_ is passed in both cases and
    // may itself be empty.
    if (!host_.ReplaceProgram(newProgramPath_, replace ? oldProgramPath_ : QString(), batchPath_)) {
        host_.MessageBox(this,
                         QStringLiteral("新版本程序未能打开，已保存到：") + newProgramPath_ +
                             QStringLiteral("\r\n旧版本程序保持不变。"),
                         MessageFlags::Stop, kTitle);
    }
    // Hiding the window does not reach done, so this path asks for the exit itself, whether or not
    // the new program opened.
    host_.Exit(0);
}

// Leaves the window open with the verdict in the size label. fetched_ stays false, so closing the
// window later runs done, which discards the downloaded file and exits.
void UpdateDownloadWindow::Refuse(const UpdateFetchResult& result) {
    // Never run now, and it names the old program.
    if (!batchPath_.isEmpty()) host_.DeleteFile(batchPath_);
    batchPath_.clear();
    // The window shows what happened: no waiting strip, no figures of a download that is gone.
    for (QWidget* part : waitingParts_) part->hide();
    waitingTimer_->stop();
    session_->HoldTexts();
    percentage_->clear();
    const QString head = QString::fromStdString(UpdateFileVerdictText(result.verdict));
    sizeLabel_->setText(head);
    const QString text = head + QStringLiteral("：") + QString::fromStdString(result.detail) +
                         QStringLiteral("\r\n旧版本程序保持不变，可以选择下载网页更新方式。");
    host_.MessageBox(this, text, MessageFlags::Stop, kTitle);
}

// Nothing is discarded after a cancelled save dialog, where newProgramPath_ is empty, or after a
// verified download, where fetched_ is set. The controls are told of the closing before the file
// is discarded.
void UpdateDownloadWindow::done(int result) {
    controls_->Closing();
    // A download left midway is of no use to anyone: the program ends with the window.
    if (!fetched_ && !newProgramPath_.isEmpty()) DiscardUpdateDownload(newProgramPath_.toStdString());
    host_.Exit(0);
    QDialog::done(result);
}

}  // namespace lanyue
