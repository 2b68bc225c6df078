#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "core/update/update_fetch.h"

class QLabel;
class QLineEdit;
class QTimer;

namespace lanyue {

class DownloadControls;
class DownloadSession;
class Host;
struct AppState;

// "正在下载最新版本（墨川专用下载器）": downloads the newest program from the update page's share
// link into a file the user names, and once FetchUpdate has verified it (whole, the page's
// checksum, the trusted signature), starts it and removes the old program. Every way out of it ends the
// program.
class UpdateDownloadWindow : public QDialog {
    Q_OBJECT
public:
    UpdateDownloadWindow(Host& host, AppState& state, QWidget* parent);

    // The created step: asks where to save the new version. False when the user cancelled; the
    // window is closed then and the program ends.
    bool Open();

    // Timer handlers: 时钟3 (first wait), 时钟7 (the download starts), 时钟5 (waiting pictures).
    void FirstWaitTick();
    void StartTick();
    void WaitingPicturesTick();

    void done(int result) override;

private:
    void BuildControls();
    void WriteSelfDeletionBatch();
    void StartDownload(const std::string& resolvedAddress);
    void EngineEnded(bool complete, const QString& reason);
    void Fetched(const UpdateFetchResult& result);
    void Refuse(const UpdateFetchResult& result);
    [[nodiscard]] bool OldProgramMayGo() const;

    Host& host_;
    AppState& state_;
    UpdateRelease release_;  // the page's checksum and signature, the trusted key
    DownloadSession* session_;
    DownloadControls* controls_;
    QString chosenPath_;      // the path the user named
    QString versionTag_;      // the tag of today's date the new file is named with
    QString newProgramPath_;  // where the new program goes, shown in 编辑框7
    QString oldProgramPath_;  // the running program, symbolic links resolved
    QString batchPath_;       // empty when no batch file was written
    std::function<void(const DownloadOutcome&)> downloadEnded_;  // the fetch waiting for the engine
    bool fetched_ = false;
    bool percentageShown_ = false;  // the session has shown a percentage on the bar

    QLabel* sizeLabel_ = nullptr;    // 标签1
    QLabel* percentage_ = nullptr;   // 透明标签1
    QLineEdit* pathEdit_ = nullptr;  // 编辑框7
    QWidget* waitingParts_[4] = {};  // 标签7, 图片框1 to 图片框3
    QTimer* firstWaitTimer_;
    QTimer* startTimer_;
    QTimer* waitingTimer_;
};

}  // namespace lanyue
