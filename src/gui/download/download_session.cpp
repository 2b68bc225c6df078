/*
 * Runs one download on an engine slot and turns the engine's figures into text and position
 * signals. Start fills the task record, SubmitTask numbers it and hands it to the engine, and the
 * engine's end report returns through the link to EngineEnded. The phase decides what such a
 * report means: a completion or failure while downloading, or just the echo of a stop. Completion
 * is announced at once or, where the design asks for it, by a timer that polls a flag set from the
 * report.
 */
#include "gui/download/download_session.h"

#include <QTimer>
#include <cstdio>

#include "core/download/control_file.h"
#include "core/download/partial_download.h"
#include "gui/download/engine_event_link.h"
#include "gui/widgets/form.h"

namespace lanyue {

DownloadSession::DownloadSession(EngineRegistry& engines, const DownloadWindowDesign& design, QObject* view)
    : QObject(view),
      design_(design),
      slot_(engines, design.name),
      engine_(slot_.Engine()),
      task_(slot_.Task()),
      rowTimer_(AddFormTimer(view, "时钟1", 0)),
      textTimer_(AddFormTimer(view, "时钟2", design.textsFromOpening ? 1000 : 0)) {
    link_ = std::make_shared<EngineEventLink>(
        this, [this](int generation, const EngineEvent& event) { EngineEnded(generation, event); });
    connect(rowTimer_, &QTimer::timeout, this, &DownloadSession::ShowProgressRow);
    connect(textTimer_, &QTimer::timeout, this, &DownloadSession::ShowProgressTexts);
    // Without the completion test the two timers below stay null, which StopProgressTimers allows
    // for.
    if (!TestsCompletion()) return;
    completionDelay_ = AddFormTimer(view, "时钟5", 0);
    completionTimer_ = AddFormTimer(view, "时钟6", 0);
    connect(completionDelay_, &QTimer::timeout, this, &DownloadSession::ArmCompletionTest);
    connect(completionTimer_, &QTimer::timeout, this, &DownloadSession::CompletionTest);
}

bool DownloadSession::TestsCompletion() const {
    return design_.completion == DownloadWindowDesign::Completion::Test;
}

DownloadSession::~DownloadSession() {
    // Detached before the stop, because stopping may bring an end report, and this object must not
    // handle one while it is being destroyed.
    link_->Detach();
    // The engine outlives the window: a task of a window destroyed without closing ends here.
    if (phase_ != Phase::Closed && phase_ != Phase::Completed) StopTask();
    task_.callback = nullptr;  // the record stays in the registry; its callback was ours
}

int64_t DownloadSession::AnnouncedSize() const {
    return link_->TotalSize();
}

void DownloadSession::Start(const QString& url, const QString& savePath, bool fromDisk) {
    if (phase_ == Phase::Downloading || phase_ == Phase::Paused) StopTask();
    // The record belongs to the slot and can still hold the values of an earlier task, so it is
    // cleared before it is filled.
    task_ = DownloadTask{};
    task_.url = url.toStdString();
    task_.savePath = savePath.toStdString();
    task_.connections = design_.connections;
    task_.maxBytes = maxBytes_;
    link_->ResetTotalSize();
    engineComplete_ = false;
    resumeState_ = ResumeState{};  // empty: the engine reads the control file beside the partial file
    SubmitTask(fromDisk);
    rowTimer_->start(200);
    // May already be running, since some designs show the texts from the opening; starting it
    // again would put off its next tick.
    if (!textTimer_->isActive()) textTimer_->start(1000);
    if (TestsCompletion()) completionDelay_->start(design_.completionDelayMs);
}

void DownloadSession::SubmitTask(bool resume) {
    // Gives each submission its own number, so that EngineEnded can drop late reports. If
    // submission 1 is paused and resumed as submission 2, a report still carrying 1 is ignored.
    ++generation_;
    endedDone_ = -1;
    endedTooLarge_ = false;
    task_.callback = link_->CallbackFor(generation_);
    // Set before the engine gets the task, so that even an immediate end finds the phase in which
    // EngineEnded acts on it.
    phase_ = Phase::Downloading;
    if (resume) {
        engine_.ResumeTask(task_, resumeState_);
    } else {
        engine_.AddTask(task_);
    }
}

// Leaves in resumeState_ what the engine knew just before the stop.
void DownloadSession::StopTask() {
    engine_.GetTaskData(resumeState_);
    engine_.StopTask(resumeState_);
}

void DownloadSession::StopProgressTimers() {
    for (QTimer* timer : {rowTimer_, textTimer_, completionDelay_, completionTimer_})
        if (timer != nullptr) timer->stop();
}

void DownloadSession::Pause() {
    StopTask();
    StopProgressTimers();
    emit speedTextChanged(QString::fromUtf8(kPausedSpeedText));
    emit remainingTimeTextChanged(QString::fromUtf8(kZeroTimeText));
    // An end that arrives during the steps above has already set Completed or Failed, and must not
    // be turned back into Paused.
    if (phase_ == Phase::Downloading) phase_ = Phase::Paused;
}

void DownloadSession::Resume() {
    engine_.GetTaskData(resumeState_);
    // A whole-file report that arrives while paused only sets this flag, so the completion has to
    // be announced from here. With the completion test, the timers below do that instead.
    if (engineComplete_) {
        phase_ = Phase::Downloading;  // the file was whole before the pause: nothing to fetch
        if (!TestsCompletion()) {
            Complete();
            return;
        }
    } else {
        SubmitTask(true);
    }
    textTimer_->start(1000);
    rowTimer_->start(200);
    if (TestsCompletion()) completionDelay_->start(design_.resumeCompletionDelayMs);
}

void DownloadSession::DiscardEmptyPartial() {
    // An empty path means that no task was ever started, and a whole file has no partial file to
    // clear away.
    if (task_.savePath.empty() || engineComplete_) return;
    // A resume has nothing to continue from a partial file without a byte: none is left behind.
    if (FindResumableDownload(task_.savePath, task_.url)) return;
    std::remove(PartialFilePath(task_.savePath).c_str());
    RemoveControlFile(ControlFilePath(task_.savePath));
}

void DownloadSession::Stop() {
    StopTask();
    // Follows StopTask so that files are removed only once the engine has been told to let go of
    // them.
    DiscardEmptyPartial();
    StopProgressTimers();
    emit speedTextChanged(QString::fromUtf8(kStoppedSpeedText));
    emit remainingTimeTextChanged(QString::fromUtf8(kZeroTimeText));
    phase_ = Phase::Closed;
}

void DownloadSession::End() {
    // Set before the stop, so that the end report it causes does not find Downloading and is not
    // announced as a failure. A completed download keeps its phase.
    if (phase_ != Phase::Completed) phase_ = Phase::Closed;
    StopTask();
    DiscardEmptyPartial();
}

void DownloadSession::HoldTexts() {
    textTimer_->stop();
}

void DownloadSession::ShowProgressRow() {
    // The byte count is passed as a function, so the calculation reads it itself, from the engine
    // or from the count kept at the end.
    const ProgressRow row = ComputeProgressRow(
        link_->TotalSize(), [this] { return DoneBytes(); }, design_.shows.marker, design_.shows.markerWidth);
    emit percentageChanged(QString::fromStdString(row.percentage));
    emit barChanged(row.barPosition);
    if (design_.shows.marker != Marker::None) emit markerMoved(row.markerLeft);
}

void DownloadSession::ShowProgressTexts() {
    const int64_t speed = engine_.Speed();
    const int64_t totalSpeed = DownloadEngine::TotalSpeed();
    const ProgressTexts texts = ComputeProgressTexts(
        link_->TotalSize(), [this] { return DoneBytes(); }, speed, totalSpeed, design_.shows.hiddenTexts);
    emit sizeTextChanged(QString::fromStdString(texts.size));
    emit downloadedTextChanged(QString::fromStdString(texts.downloaded));
    emit remainingTextChanged(QString::fromStdString(texts.remaining));
    emit speedTextChanged(QString::fromStdString(texts.speed));
    emit remainingTimeTextChanged(QString::fromStdString(texts.remainingTime));
    // The two hidden figures are sent only for designs that have them.
    if (!design_.shows.hiddenTexts) return;
    emit hiddenTotalChanged(QString::fromStdString(texts.hiddenTotal));
    emit hiddenRemainingChanged(QString::fromStdString(texts.hiddenRemaining));
}

int64_t DownloadSession::DoneBytes() const {
    // Zero is a valid final count: a task that ended without a byte shows 0, and only -1 sends the
    // question to the engine.
    return endedDone_ >= 0 ? endedDone_ : engine_.DoneLength();
}

// Ends the waiting period and starts polling every millisecond. With a delay of 500 ms, a file
// that is whole after 200 ms is still announced only just after 500 ms.
void DownloadSession::ArmCompletionTest() {
    if (!TestsCompletion()) return;
    completionDelay_->stop();
    completionTimer_->start(1);
}

void DownloadSession::CompletionTest() {
    // Only the engine knows that every byte is on disk; equal figures on screen do not.
    if (!engineComplete_ || !TestsCompletion()) return;
    // Stopped before completing, or the next tick would announce the same file again.
    completionTimer_->stop();
    Complete();
}

void DownloadSession::Complete() {
    // Set before the signal, so that its handlers already see the download as completed.
    phase_ = Phase::Completed;
    emit completed();
}

void DownloadSession::EngineEnded(int generation, const EngineEvent& event) {
    if (generation != generation_) return;
    // Stored first, because the rounds of figures below read it through DoneBytes.
    endedDone_ = event.value;
    endedTooLarge_ = event.tooLarge;
    if (event.complete) {
        engineComplete_ = true;
        // When paused, the flag set above is enough: Resume finds it and completes without
        // fetching anything.
        if (phase_ != Phase::Downloading) return;
        // The whole file shows until the window goes, also while the completion test waits.
        ShowProgressRow();
        ShowProgressTexts();
        if (!TestsCompletion()) Complete();
        return;  // otherwise the completion test takes it from here
    }
    if (phase_ != Phase::Downloading) return;  // the end of a stop of our own
    phase_ = Phase::Failed;
    // One last round of figures: what is kept for a resume, and nothing a window showed before
    // the start.
    ShowProgressRow();
    ShowProgressTexts();
    StopProgressTimers();
    // Sent after the last round of figures, which emits the same two signals and would otherwise
    // overwrite these texts.
    emit speedTextChanged(QString::fromUtf8(kPausedSpeedText));
    emit remainingTimeTextChanged(QString::fromUtf8(kZeroTimeText));
    // Emitted last, when phase, figures and timers are settled, since a handler may open a message
    // box or have the window deleted.
    emit failed(event.fileBusy ? QString::fromUtf8(kFileBusyText) : QString::fromStdString(event.error));
}

}  // namespace lanyue
