#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace lanyue {

class Host;

// "下载完成": opens the downloaded file or its folder, as often as the user likes.
class DownloadCompleteWindow : public QDialog {
    Q_OBJECT
public:
    DownloadCompleteWindow(Host& host, QString filePath, QString folder, QWidget* parent = nullptr);

    [[nodiscard]] QPushButton* OpenFileButton() const { return openFile_; }
    [[nodiscard]] QPushButton* OpenFolderButton() const { return openFolder_; }

private:
    QPushButton* openFile_ = nullptr;
    QPushButton* openFolder_ = nullptr;
};

}  // namespace lanyue
