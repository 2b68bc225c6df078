#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/stats/visit_ping.h"
#include "gui/download/download_controls.h"
#include "gui/download/download_session.h"
#include "gui/download/download_target.h"

class QLabel;
class QTimer;

namespace lanyue {

class Host;
class EngineRegistry;

// What the small download windows that save under a fixed name without asking differ in.
struct FixedFolderDesign {
    const char* windowName = "";  // the window's engine slot
    QSize size;
    SessionDesign session;
    // Which controls lie in the visible area; the others sit below it and still get the texts.
    enum class Layout { ProgressOnly, Texts, TextsAndButtons } layout = Layout::ProgressOnly;
    bool delayedStart = false;      // 时钟7 starts the download a second after opening
    bool closingStopsTask = false;  // otherwise the task goes on after the window has closed
    // Completion: open the file and close, or hand the saved path on and offer DownloadCompleteWindow.
    enum class Finish { OpenFile, CompleteWindow } finish = Finish::OpenFile;
    // A window that completes on the engine's end report still acts once it has been closed.
    bool actsAfterClosing = false;
    std::optional<VisitPingKind> ping;  // sent once, when the percentage first shows
};

// The common body of the fixed-folder download windows: find the address (off the UI thread
// where it is a share page), download into <download folder>/Lanyue/<bare name>, and on
// completion open the file or hand it over.
class FixedFolderDownloadWindow : public QDialog {
    Q_OBJECT
public:
    static const QString kLoadFailedText;  // the software page gave no file name

    FixedFolderDownloadWindow(Host& host, EngineRegistry& engines, FixedFolderDesign design);
    ~FixedFolderDownloadWindow() override;

    // The file name (GB18030, as the page or the configuration gives it) and what to fetch.
    void SetTarget(std::string gbFileName, DownloadTarget target, std::filesystem::path downloadFolder);
    // Where the completion window's buttons lead, and who hears of the saved path.
    void SetCompletionFolder(QString folder) { completionFolder_ = std::move(folder); }
    void SetSavedPathSink(std::function<void(const QString&)> sink) { savedPathSink_ = std::move(sink); }
    // Runs right before the first step of the download (the visual-style switch of one installer).
    void SetBeforeStart(std::function<void()> step) { beforeStart_ = std::move(step); }

    // The opening step: starts at once, or arms 时钟7.
    void Open();

    [[nodiscard]] DownloadSession& Session() { return *session_; }
    [[nodiscard]] QString SavePath() const { return savePath_; }
    [[nodiscard]] const FixedFolderDesign& Design() const { return design_; }
    // Closed while its task goes on: the window lives on unseen until the task ends.
    [[nodiscard]] bool Detached() const { return controls_->LeftRunning(); }

    // Handler of 时钟7.
    void DelayedStartTick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void StartDownload();
    void AddTask(const QString& url);
    void FirstProgress(const QString& percentage);
    void Completed();

    Host& host_;
    FixedFolderDesign design_;
    DownloadSession* session_;
    DownloadControls* controls_ = nullptr;
    std::string gbFileName_;
    DownloadTarget target_;
    std::filesystem::path downloadFolder_;
    QString savePath_;
    QString completionFolder_;
    std::function<void(const QString&)> savedPathSink_;
    std::function<void()> beforeStart_;
    bool progressSeen_ = false;
    bool closing_ = false;

    QLabel* sizeLabel_ = nullptr;   // 标签1
    QTimer* startTimer_ = nullptr;  // 时钟7
};

}  // namespace lanyue
