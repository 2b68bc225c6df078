#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "gui/download/download_session.h"
#include "gui/download/question_hold.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace lanyue {

class Host;
struct AppState;

// What sets one save-dialog download window apart from another.
struct SaveDialogDesign {
    std::string windowName;  // the engine slot's name
    QString caption = QStringLiteral("正在下载");
    QSize size{560, 216};
    bool compact = false;  // the smaller form of the fixed-target windows
    SessionDesign session;
    bool blink = true;              // the status label blinks until a stop
    bool controlsWork = true;       // pause, resume and stop act; otherwise they are shown only
    bool stopsOnClose = true;       // otherwise a running download goes on after the window has gone
    bool startsAfterChoice = true;  // a path chosen when Start found none starts the download at once
    QString folderKind;             // the save dialog reopens where this kind was last saved; empty: never
};

// The download window with a save dialog: asks where to save, runs one download with pause,
// resume, stop and minimise-to-tray, blinks its status and says when it fails. The windows
// differ in their design, their target, their dialog defaults and what they do at the end.
class SaveDialogDownloadWindow : public QWidget {
    Q_OBJECT
public:
    using Phase = DownloadSession::Phase;

    SaveDialogDownloadWindow(Host& host, AppState& state, SaveDialogDesign design, QWidget* parent = nullptr);
    ~SaveDialogDownloadWindow() override;

    // Created: runs Start, which asks for a path first.
    virtual void Open();

    [[nodiscard]] Phase CurrentPhase() const { return session_->CurrentPhase(); }
    [[nodiscard]] DownloadSession& Session() { return *session_; }
    // Closed by the user or by its own end; a download that goes on may keep it alive hidden.
    [[nodiscard]] bool IsClosed() const { return closed_; }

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

signals:
    void windowClosed();

protected:
    // The file to fetch: a direct address, or a share page resolved when the download starts.
    void SetTarget(const QString& address, bool sharePage);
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
    void SessionCompleted();
    void Failed(const QString& reason);
    void StopBlink();
    // Tells the desktop how the download ended when the user is looking elsewhere.
    void NotifyIfAway(const QString& text);

    SaveDialogDesign design_;
    QuestionHold hold_;  // the download's end waits for the window's open question
    QString address_;
    bool sharePage_ = false;
    QString dialogFileName_;
    QString dialogFilter_;
    QString dialogSuffix_;
    bool resolving_ = false;
    bool closed_ = false;
    bool leftRunning_ = false;    // closed while its download goes on
    QElapsedTimer startClicked_;  // since the last click on 开始下载

    // Shared with the notifications' click handlers, which may outlive the window.
    std::shared_ptr<QPointer<QWidget>> notificationTarget_;

    QLabel* marker_ = nullptr;  // 图片框1
    QPushButton* startButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* resumeButton_ = nullptr;
    QTimer* blinkOffTimer_ = nullptr;
    QTimer* blinkOnTimer_ = nullptr;
};

// Shows `window` modally, runs its Open and returns once it has closed. The window deletes
// itself when closed, or when a download it left running ends.
void RunSaveDialogWindow(SaveDialogDownloadWindow* window);

}  // namespace lanyue
