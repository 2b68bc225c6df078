#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/download/download_engine.h"
#include "gui/download/engine_slot.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace lanyue {

class Host;
struct AppState;
class DownloadCompleteWindow;
class EngineEventLink;

// "正在下载": downloads the package handed off on the main window into a file the user
// chooses, with pause, resume, stop and minimise-to-tray, then offers to open the result.
class CommonDownloadWindow : public QWidget {
    Q_OBJECT
public:
    enum class Phase { Choosing, Downloading, Paused, Failed, Completed, Closed };

    CommonDownloadWindow(Host& host, AppState& state, QWidget* parent = nullptr);
    ~CommonDownloadWindow() override;

    // Created: hides the 小米 model windows, prepares the save dialog and starts.
    void Open();

    // The completion window is opened modally by default; tests may show it their way.
    using CompletionPresenter = std::function<void(DownloadCompleteWindow*)>;
    void SetCompletionPresenter(CompletionPresenter presenter) { presenter_ = std::move(presenter); }

    [[nodiscard]] Phase CurrentPhase() const { return phase_; }

    // Button handlers.
    void Start();
    void ChooseLocation();
    void Browse();
    void Pause();
    void Resume();
    void Stop();
    void MinimiseToTray();

    // Timer handlers (时钟1 .. 时钟6).
    void ShowProgressRow();
    void ShowProgressTexts();
    void BlinkOff();
    void BlinkOn();
    void ArmCompletionTest();
    void CompletionTest();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int kMarkerWidth = 16;
    static QString Placeholder() { return QStringLiteral("请选择保存路径后再按开始下载"); }

    void BuildControls();
    QTimer* MakeTimer(const char* name, int periodMs, void (CommonDownloadWindow::*handler)());
    [[nodiscard]] QString AskSavePath();
    [[nodiscard]] bool ConfirmCancel();
    void SubmitTask(bool resume);
    void EngineEnded(int generation, const EngineEvent& event);
    void StopAllTimers();

    Host& host_;
    AppState& state_;
    QString url_;
    QString dialogFileName_;
    QString dialogFilter_;
    QString dialogSuffix_;

    EngineSlot slot_;
    DownloadEngine& engine_;
    DownloadTask& task_;
    ResumeState resumeState_;
    std::shared_ptr<EngineEventLink> link_;
    int generation_ = 0;
    bool engineComplete_ = false;
    Phase phase_ = Phase::Choosing;
    QList<QPointer<QWidget>> hiddenModelWindows_;
    CompletionPresenter presenter_;

    QLabel* percentLabel_ = nullptr;  // 透明标签1
    QProgressBar* progressBar_ = nullptr;
    QLabel* marker_ = nullptr;           // 图片框1
    QLabel* sizeLabel_ = nullptr;        // 标签1
    QLabel* doneLabel_ = nullptr;        // 标签2
    QLabel* remainingLabel_ = nullptr;   // 标签3
    QLabel* speedLabel_ = nullptr;       // 标签4
    QLabel* statusLabel_ = nullptr;      // 标签5
    QLabel* timeLabel_ = nullptr;        // 标签6
    QLabel* hiddenTotal_ = nullptr;      // 标签7
    QLabel* hiddenRemaining_ = nullptr;  // 标签8
    QLineEdit* pathEdit_ = nullptr;      // 编辑框1
    QPushButton* startButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* resumeButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QTimer* rowTimer_ = nullptr;
    QTimer* textTimer_ = nullptr;
    QTimer* blinkOffTimer_ = nullptr;
    QTimer* blinkOnTimer_ = nullptr;
    QTimer* completionDelay_ = nullptr;
    QTimer* completionTimer_ = nullptr;
};

}  // namespace lanyue
