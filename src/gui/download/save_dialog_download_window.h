#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "gui/download/download_controls.h"
#include "gui/download/download_session.h"
#include "gui/download/download_target.h"
#include "gui/download/download_window_design.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace lanyue {

class Host;
struct AppState;

// The download window with a save dialog: asks where to save, runs one download with pause,
// resume, stop and minimise-to-tray, blinks its status and says when it fails. The windows
// differ in their design, their target, their dialog defaults and what they do at the end.
class SaveDialogDownloadWindow : public QWidget {
    Q_OBJECT
public:
    using Phase = DownloadSession::Phase;

    SaveDialogDownloadWindow(Host& host, AppState& state, const DownloadWindowDesign& design,
                             QWidget* parent = nullptr);
    ~SaveDialogDownloadWindow() override;

    // The first step once the window is up (WindowOpening::opened): runs Start, which asks for a
    // path first. The window deletes itself when closed, or when a download it left running ends.
    virtual void Open();

    // Button handlers; pause, resume and stop are the controls'.
    void Start();
    void ChooseLocation();
    void Browse();
    void MinimiseToTray();

signals:
    void windowClosed();

protected:
    // The file to fetch; a share page is resolved when the download starts.
    void SetTarget(DownloadTarget target) { target_ = std::move(target); }
    void SetDialogDefaults(const QString& fileName, const QString& filter, const QString& suffix);
    // The default name offered each time the dialog opens.
    [[nodiscard]] virtual QString DialogFileName() const { return dialogFileName_; }
    // The engine has the whole file.
    virtual void Completed() = 0;
    // A download has been handed to the engine.
    virtual void Started() {}
    // The window is closing, after the task has been stopped or left running.
    virtual void Closing() {}

    // Opens the file the engine completed, then closes the window.
    void OpenSavedFileAndClose();
    // A click on the desktop notification of this download's end brings `window` forward
    // (the window that takes over once this one has closed).
    void FollowNotificationTo(QWidget* window) { *notificationTarget_ = window; }

    Host& host_;
    AppState& state_;
    DownloadSession* session_;
    DownloadControls* controls_ = nullptr;

    QLabel* statusLabel_ = nullptr;  // 标签5
    QLabel* sizeLabel_ = nullptr;    // 标签1
    QLineEdit* pathEdit_ = nullptr;  // 编辑框1

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QString Placeholder() { return QStringLiteral("请选择保存路径后再按开始下载"); }

    void BuildControls();
    [[nodiscard]] QString AskSavePath();
    [[nodiscard]] bool ConfirmCancel();
    void BeginTask(const QString& url, const QString& path);
    [[nodiscard]] const DownloadWindowDesign& Design() const { return session_->Design(); }
    // Tells the desktop how the download ended when the user is looking elsewhere.
    void NotifyIfAway(const QString& text);

    DownloadTarget target_;
    QString dialogFileName_;
    QString dialogFilter_;
    QString dialogSuffix_;
    QElapsedTimer startClicked_;  // since the last click on 开始下载

    // Shared with the notifications' click handlers, which may outlive the window.
    std::shared_ptr<QPointer<QWidget>> notificationTarget_;

    QPushButton* startButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* resumeButton_ = nullptr;
};

}  // namespace lanyue
