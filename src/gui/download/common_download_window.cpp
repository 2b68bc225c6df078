#include "gui/download/common_download_window.h"

#include "gui/download/download_complete_window.h"
#include "gui/download/open_common_download_window.h"
#include "gui/download/save_location.h"
#include "gui/download/step_aside.h"
#include "gui/host/app_state.h"
#include "gui/host/host.h"
#include "gui/host/text_convert.h"

namespace lanyue {

namespace {

const DownloadWindowDesign kCommonDesign{
    .name = "CommonDownloadWindow", .size = {560, 216}, .folderKind = QStringLiteral("packages")};

}  // namespace

CommonDownloadWindow::CommonDownloadWindow(Host& host, AppState& state, DownloadRequest request,
                                           QWidget* parent)
    : SaveDialogDownloadWindow(host, state, kCommonDesign, parent), request_(std::move(request)) {}

void CommonDownloadWindow::Open() {
    StepAside();
    SetTarget({FromQString(request_.url), LinkMethod::Direct});
    SetDialogDefaults(request_.fileName, request_.filter, request_.defaultSuffix);
    Start();
}

void CommonDownloadWindow::Completed() {
    const QString path = session_->SavePath();
    const QString folder = FolderOf(path);
    state_.lastDownloadFolder = folder;

    Host& host = host_;
    AppState& state = state_;
    const DownloadRequest request = request_;
    auto* done = new DownloadCompleteWindow(host, path, folder);
    FollowNotificationTo(done);
    // This window is gone from here on; only copies are used.
    close();
    host.SlideNotice(QStringLiteral("下载完毕，请选择打开方式"), 3000, SlideClose::Fade);
    // A package that does not match its MD5 is offered again, as a new window for the same request.
    done->CheckPackage(request.url,
                       [&host, &state, request] { OpenCommonDownloadWindow(host, state, request); });
    host.OpenWindow(done, {});
}

void CommonDownloadWindow::Closing() {
    StepBack();
}

}  // namespace lanyue
