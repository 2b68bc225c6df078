#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "gui/download/download_controls.h"
#include "gui/download/download_session.h"
#include "gui/download/download_target.h"
#include "gui/download/download_window_design.h"

class QLabel;
class QTimer;

namespace lanyue {

class Host;
class EngineRegistry;

// The download windows that save under a fixed name without asking: find the address (off the
// UI thread where it is a share page), download into <download folder>/Lanyue/<bare name>, and
// on completion open the file or hand it over, as the design says.
class FixedFolderDownloadWindow : public QDialog {
    Q_OBJECT
public:
    static const QString kLoadFailedText;  // the software page gave no file name

    FixedFolderDownloadWindow(Host& host, EngineRegistry& engines, const DownloadWindowDesign& design);
    ~FixedFolderDownloadWindow() override;

    // The file name (GB18030, as the page or the configuration gives it) and what to fetch.
    void SetTarget(std::string gbFileName, DownloadTarget target, std::filesystem::path downloadFolder);
    // Where the completion window's buttons lead.
    void SetCompletionFolder(QString folder) { completionFolder_ = std::move(folder); }
    // Runs right before the first step of the download (the visual-style switch of one installer).
    void SetBeforeStart(std::function<void()> step) { beforeStart_ = std::move(step); }

    // The first step once the window is up (WindowOpening::opened): starts at once, or arms 时钟7.
    void Open();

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
    [[nodiscard]] const DownloadWindowDesign& Design() const { return session_->Design(); }

    Host& host_;
    DownloadSession* session_;
    DownloadControls* controls_ = nullptr;
    std::string gbFileName_;
    DownloadTarget target_;
    std::filesystem::path downloadFolder_;
    QString savePath_;
    QString completionFolder_;
    std::function<void()> beforeStart_;
    bool progressSeen_ = false;

    QLabel* sizeLabel_ = nullptr;   // 标签1
    QTimer* startTimer_ = nullptr;  // 时钟7, only for a window that starts a second after opening
};

}  // namespace lanyue
