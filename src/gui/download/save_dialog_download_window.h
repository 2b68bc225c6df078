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

class QLabel;
class QLineEdit;
class QPushButton;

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
    ControlsDesign controls;        // a window left running acts at its end only if it completes on it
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

    // The first step once the window is up (WindowOpening::opened): runs Start, which asks for a
    // path first. The window deletes itself when closed, or when a download it left running ends.
    virtual void Open();

    [[nodiscard]] Phase CurrentPhase() const { return session_->CurrentPhase(); }
    [[nodiscard]] DownloadSession& Session() { return *session_; }
    // Closed by the user or by its own end; a download that goes on may keep it alive hidden.
    [[nodiscard]] bool IsClosed() const { return closed_; }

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
    // Tells the desktop how the download ended when the user is looking elsewhere.
    void NotifyIfAway(const QString& text);

    SaveDialogDesign design_;
    DownloadTarget target_;
    QString dialogFileName_;
    QString dialogFilter_;
    QString dialogSuffix_;
    bool closed_ = false;
    QElapsedTimer startClicked_;  // since the last click on 开始下载

    // Shared with the notifications' click handlers, which may outlive the window.
    std::shared_ptr<QPointer<QWidget>> notificationTarget_;

    QLabel* marker_ = nullptr;  // 图片框1
    QPushButton* startButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* resumeButton_ = nullptr;
};

}  // namespace lanyue
