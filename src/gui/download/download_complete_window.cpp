#include "gui/download/download_complete_window.h"

#include <QPushButton>

#include "gui/host/host.h"
#include "gui/widgets/form.h"

namespace lanyue {

DownloadCompleteWindow::DownloadCompleteWindow(Host& host, QString filePath, QString folder, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("下载完成"));
    setFixedSize(300, 84);
    const ControlSpec controls[] = {
        {"按钮1", ControlKind::Button, {16, 24, 126, 36}, QStringLiteral("打开已下载软件")},
        {"按钮2", ControlKind::Button, {158, 24, 126, 36}, QStringLiteral("打开已下载软件目录")},
    };
    const FormControls form = BuildForm(this, controls);
    openFile_ = form.Get<QPushButton>("按钮1");
    openFolder_ = form.Get<QPushButton>("按钮2");
    connect(openFile_, &QPushButton::clicked, this, [&host, filePath] { host.OpenFile(filePath); });
    connect(openFolder_, &QPushButton::clicked, this, [&host, folder] { host.OpenFile(folder); });
}

}  // namespace lanyue
