#pragma once

#include <QDialog>
#include <QString>
#include <string>

#include "core/update/update_file_check.h"

class QLabel;
class QLineEdit;
class QTimer;

namespace lanyue {

class DownloadSession;
class Host;
struct AppState;

// "正在下载最新版本（墨川专用下载器）": downloads the newest program from the update page's share
// link into a file the user names, and once the file is whole and matches the page's checksum,
// starts it and removes the old program. Every way out of it ends the program.
class UpdateDownloadWindow : public QDialog {
    Q_OBJECT
public:
    UpdateDownloadWindow(Host& host, AppState& state, QWidget* parent);

    // The created step: asks where to save the new version. False when the user cancelled; the
    // window is closed then and the program ends.
    bool Open();

    [[nodiscard]] QString NewProgramFile() const { return newProgramPath_; }
    [[nodiscard]] QString BatchFile() const { return batchPath_; }
    [[nodiscard]] DownloadSession& Session() { return *session_; }

    // Timer handlers: 时钟3 (first wait), 时钟7 (the download starts), 时钟5 (waiting pictures).
    void FirstWaitTick();
    void StartTick();
    void WaitingPicturesTick();

    void done(int result) override;

private:
    void BuildControls();
    void WriteSelfDeletionBatch();
    void StartDownload(const std::string& resolvedAddress);
    void DownloadEnded();
    // `fileIsOurs`: the engine completed, so the file at the new program's name is the download.
    void Refuse(UpdateFileVerdict verdict, bool fileIsOurs, const QString& reason);
    void RemoveDownloadedFiles(bool fileIsOurs);
    [[nodiscard]] bool OldProgramMayGo() const;

    Host& host_;
    AppState& state_;
    std::string checksum_;  // the update page's, when it publishes one
    DownloadSession* session_;
    QString chosenPath_;      // ChosenPath
    QString versionTag_;      // VersionTag
    QString newProgramPath_;  // NewProgramPath, shown in 编辑框7
    QString oldProgramPath_;  // OldProgramPath, symbolic links resolved
    QString batchPath_;       // empty when no batch file was written

    QLabel* sizeLabel_ = nullptr;    // 标签1
    QLabel* percentage_ = nullptr;   // 透明标签1
    QLineEdit* pathEdit_ = nullptr;  // 编辑框7
    QWidget* waitingParts_[4] = {};  // 标签7, 图片框1 to 图片框3
    QTimer* firstWaitTimer_;
    QTimer* startTimer_;
    QTimer* waitingTimer_;
};

}  // namespace lanyue
