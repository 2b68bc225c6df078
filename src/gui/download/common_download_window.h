#pragma once

#include <QWidget>
#include <functional>

#include "gui/download/download_session.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace lanyue {

class Host;
struct AppState;
class DownloadCompleteWindow;

// "正在下载": downloads the package handed off on the main window into a file the user
// chooses, with pause, resume, stop and minimise-to-tray, then offers to open the result.
class CommonDownloadWindow : public QWidget {
    Q_OBJECT
public:
    using Phase = DownloadSession::Phase;

    CommonDownloadWindow(Host& host, AppState& state, QWidget* parent = nullptr);
    ~CommonDownloadWindow() override;

    // Created: hides the windows that step aside for downloads, prepares the save dialog, starts.
    void Open();

    // The completion window is opened modally by default; tests may show it their way.
    using CompletionPresenter = std::function<void(DownloadCompleteWindow*)>;
    void SetCompletionPresenter(CompletionPresenter presenter) { presenter_ = std::move(presenter); }

    [[nodiscard]] Phase CurrentPhase() const { return session_->CurrentPhase(); }
    [[nodiscard]] DownloadSession& Session() { return *session_; }

    // Button handlers.
    void Start();
    void ChooseLocation();
    void Browse();
    void Pause();
    void Resume();
    void Stop();
    void MinimiseToTray();

    // Timer handlers of the status blink (时钟3, 时钟4); the others belong to the session.
    void BlinkOff();
    void BlinkOn();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static QString Placeholder() { return QStringLiteral("请选择保存路径后再按开始下载"); }

    void BuildControls();
    [[nodiscard]] QString AskSavePath();
    [[nodiscard]] bool ConfirmCancel();
    void Completed();
    void Failed();

    Host& host_;
    AppState& state_;
    QString url_;
    QString dialogFileName_;
    QString dialogFilter_;
    QString dialogSuffix_;
    DownloadSession* session_;
    CompletionPresenter presenter_;

    QLabel* marker_ = nullptr;       // 图片框1
    QLabel* statusLabel_ = nullptr;  // 标签5
    QLineEdit* pathEdit_ = nullptr;  // 编辑框1
    QPushButton* startButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* resumeButton_ = nullptr;
    QTimer* blinkOffTimer_ = nullptr;
    QTimer* blinkOnTimer_ = nullptr;
};

}  // namespace lanyue
