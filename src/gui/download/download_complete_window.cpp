#include "gui/download/download_complete_window.h"

#include <QPushButton>

#include "gui/app/host.h"

namespace lanyue {

DownloadCompleteWindow::DownloadCompleteWindow(Host& host, QString filePath, QString folder, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("下载完成"));
    setFixedSize(300, 84);
    openFile_ = new QPushButton(QStringLiteral("打开已下载软件"), this);
    openFile_->setObjectName(QStringLiteral("按钮1"));
    openFile_->setGeometry(16, 24, 126, 36);
    openFolder_ = new QPushButton(QStringLiteral("打开已下载软件目录"), this);
    openFolder_->setObjectName(QStringLiteral("按钮2"));
    openFolder_->setGeometry(158, 24, 126, 36);
    connect(openFile_, &QPushButton::clicked, this, [&host, filePath] { host.OpenFile(filePath); });
    connect(openFolder_, &QPushButton::clicked, this, [&host, folder] { host.OpenFile(folder); });
}

}  // namespace lanyue
