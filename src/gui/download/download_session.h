#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "core/download/download_engine.h"
#include "core/download/progress.h"
#include "gui/download/download_window_design.h"
#include "gui/download/engine_slot.h"

class QTimer;

namespace lanyue {

// Said when a stop is confirmed for a download that finished while its question was open.
inline constexpr const char* kNothingToStopText = "下载已完成，无需中止";

class EngineEventLink;
class EngineRegistry;

// One download window's download: its engine slot, task and resume state, the stored total
// size, the engine's reports, the 200 ms and 1 s progress timers and the completion rule.
// The window is a view: it binds its labels to the signals and adds its own buttons and texts.
class DownloadSession : public QObject {
    Q_OBJECT
public:
    enum class Phase { Choosing, Downloading, Paused, Failed, Completed, Closed };

    // The timers are children of `view`, named as the forms name them: 时钟1, 时钟2, and 时钟5,
    // 时钟6 where the design completes on the test. The engine slot is the design's name.
    DownloadSession(EngineRegistry& engines, const DownloadWindowDesign& design, QObject* view);
    ~DownloadSession() override;

    // A fresh task for the file at `url`; a task still attached ends first, its partial file stays.
    // `fromDisk` continues the partial download left at `savePath` (by an earlier run) instead.
    void Start(const QString& url, const QString& savePath, bool fromDisk = false);
    // The longest file the tasks started from now on may write (the engine's maxBytes); 0: any.
    void LimitSize(int64_t maxBytes) { maxBytes_ = maxBytes; }
    // The engine is asked for its resume state right before each stop and each resume.
    void Pause();
    void Resume();
    void Stop();
    // The window is closing: the task stops unless the download is complete.
    void End();
    // The 1 s texts wait for the next Start (the window shows a text of its own meanwhile).
    void HoldTexts();

    [[nodiscard]] Phase CurrentPhase() const { return phase_; }
    // The engine has reported the whole file (the completion may still wait for its test).
    [[nodiscard]] bool HasWholeFile() const { return engineComplete_ || phase_ == Phase::Completed; }
    [[nodiscard]] QString SavePath() const { return QString::fromStdString(task_.savePath); }
    [[nodiscard]] const DownloadWindowDesign& Design() const { return design_; }
    // The length the engine announced for the current task; 0 before any report.
    [[nodiscard]] int64_t AnnouncedSize() const;
    // The last task ended because its file ran past the LimitSize bound.
    [[nodiscard]] bool EndedTooLarge() const { return endedTooLarge_; }

    // Timer handlers: 时钟1, 时钟2, 时钟5, 时钟6.
    void ShowProgressRow();
    void ShowProgressTexts();
    void ArmCompletionTest();
    void CompletionTest();

signals:
    void percentageChanged(const QString& text);
    void barChanged(int position);
    void markerMoved(int left);
    void sizeTextChanged(const QString& text);
    void downloadedTextChanged(const QString& text);
    void remainingTextChanged(const QString& text);
    void speedTextChanged(const QString& text);
    void remainingTimeTextChanged(const QString& text);
    void hiddenTotalChanged(const QString& text);
    void hiddenRemainingChanged(const QString& text);
    void completed();
    // The engine ended the task without the whole file; `reason` is its one-line error text.
    void failed(const QString& reason);

private:
    void SubmitTask(bool resume);
    void StopTask();
    void StopProgressTimers();
    void EngineEnded(int generation, const EngineEvent& event);
    void Complete();
    [[nodiscard]] bool TestsCompletion() const;
    // After a stop: removes a partial file and control file that hold no byte of this task.
    void DiscardEmptyPartial();
    // The bytes on disk: the engine's count while the task runs, what it kept once it ended.
    [[nodiscard]] int64_t DoneBytes() const;

    DownloadWindowDesign design_;
    EngineSlot slot_;
    DownloadEngine& engine_;
    DownloadTask& task_;
    ResumeState resumeState_;
    std::shared_ptr<EngineEventLink> link_;
    int generation_ = 0;
    bool engineComplete_ = false;
    int64_t endedDone_ = -1;  // the bytes the engine kept when the task ended; -1 while it runs
    int64_t maxBytes_ = 0;
    bool endedTooLarge_ = false;
    Phase phase_ = Phase::Choosing;

    QTimer* rowTimer_;
    QTimer* textTimer_;
    QTimer* completionDelay_ = nullptr;  // with the completion test only
    QTimer* completionTimer_ = nullptr;
};

}  // namespace lanyue
