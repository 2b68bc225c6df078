#include "gui/download/common_download_window.h"

#include "gui/download/download_complete_window.h"
#include "gui/download/save_location.h"
#include "gui/download/step_aside.h"
#include "gui/host/app_state.h"
#include "gui/host/host.h"

namespace lanyue {

namespace {

SaveDialogDesign CommonDesign() {
    SaveDialogDesign design;
    design.windowName = "CommonDownloadWindow";
    return design;
}

}  // namespace

CommonDownloadWindow::CommonDownloadWindow(Host& host, AppState& state, QWidget* parent)
    : SaveDialogDownloadWindow(host, state, CommonDesign(), parent) {}

void CommonDownloadWindow::Open() {
    for (QWidget* window : WindowsThatStepAside()) window->hide();
    // The request is taken whole now, so a later hand-off for another window cannot mix in.
    const DownloadHandOff& request = state_.handOff;
    SetTarget(request.url, false);
    SetDialogDefaults(request.fileName, request.filter, request.defaultSuffix);
    Start();
}

void CommonDownloadWindow::Completed() {
    const QString path = session_->SavePath();
    const QString folder = FolderOf(path);
    state_.lastDownloadPath = path;
    state_.lastDownloadFolder = folder;

    // This window is gone from here on; only copies are used.
    Host& host = host_;
    CompletionPresenter presenter = presenter_;
    close();
    host.SlideNotice(QStringLiteral("下载完毕，请选择打开方式"), 3000, SlideClose::Fade);
    auto* done = new DownloadCompleteWindow(host, path, folder);
    done->setAttribute(Qt::WA_DeleteOnClose);
    if (presenter) {
        presenter(done);
    } else {
        done->exec();
    }
}

void CommonDownloadWindow::Closing() {
    for (QWidget* window : WindowsThatStepAside()) window->show();
}

}  // namespace lanyue
