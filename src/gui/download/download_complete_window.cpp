#include "gui/download/download_complete_window.h"

#include <QLabel>
#include <QPushButton>

#include "core/download/package_digest.h"
#include "core/flash/flash_package.h"
#include "gui/host/host.h"
#include "gui/host/page_reader.h"
#include "gui/widgets/form.h"

namespace lanyue {

namespace {
constexpr const char* kCheckingText = "正在校验MD5…";

DownloadCompleteWindow::FlashOpener& TheFlashOpener() {
    // Set and used on the UI thread only; the main window clears it when it goes.
    static DownloadCompleteWindow::FlashOpener opener;
    return opener;
}
}  // namespace

void DownloadCompleteWindow::SetFlashOpener(FlashOpener opener) {
    TheFlashOpener() = std::move(opener);
}

DownloadCompleteWindow::DownloadCompleteWindow(Host& host, QString filePath, QString folder, QWidget* parent)
    : QDialog(parent), filePath_(filePath) {
    setWindowTitle(QStringLiteral("下载完成"));
    setFixedSize(300, 84);
    const FormRow controls[] = {
        {"按钮1", ControlKind::Button, {16, 24, 126, 36}, QStringLiteral("打开已下载软件")},
        {"按钮2", ControlKind::Button, {158, 24, 126, 36}, QStringLiteral("打开已下载软件目录")},
        {"digestLabel", ControlKind::Label, {16, 70, 268, 40}, {}, ControlFlag::Hidden},
        {"downloadAgainButton",
         ControlKind::Button,
         {92, 112, 116, 30},
         QStringLiteral("重新下载"),
         ControlFlag::Hidden},
        {"flashButton",
         ControlKind::Button,
         {92, 112, 116, 30},
         QStringLiteral("立即刷机"),
         ControlFlag::Hidden},
    };
    const FormControls form = BuildForm(this, controls);
    digestLabel_ = form.Get<QLabel>("digestLabel");
    digestLabel_->setWordWrap(true);
    digestLabel_->setAlignment(Qt::AlignCenter);
    downloadAgain_ = form.Get<QPushButton>("downloadAgainButton");
    flash_ = form.Get<QPushButton>("flashButton");
    connect(flash_, &QPushButton::clicked, this, [this] {
        const FlashOpener opener = TheFlashOpener();
        const QString path = filePath_;
        close();  // this window is gone from here on
        if (opener) opener(path);
    });
    connect(form.Get<QPushButton>("按钮1"), &QPushButton::clicked, this,
            [&host, filePath] { host.OpenFile(filePath); });
    connect(form.Get<QPushButton>("按钮2"), &QPushButton::clicked, this,
            [&host, folder] { host.OpenFile(folder); });
}

DownloadCompleteWindow::~DownloadCompleteWindow() {
    *gone_ = true;
}

void DownloadCompleteWindow::CheckPackage(const QString& address, std::function<void()> downloadAgain) {
    // The fragment is the maker's, in the package's own name: the name it was saved under may be any.
    const std::optional<std::string> fragment = PackageMd5Fragment(address.toStdString());
    if (!fragment) {
        OfferFlash(false);
        return;
    }
    setFixedSize(300, 150);
    digestLabel_->setText(QString::fromUtf8(kCheckingText));
    digestLabel_->show();
    connect(downloadAgain_, &QPushButton::clicked, this, [this, downloadAgain = std::move(downloadAgain)] {
        close();
        if (downloadAgain) downloadAgain();
    });
    const std::string path = filePath_.toStdString();
    const std::string expected = *fragment;
    std::shared_ptr<std::atomic<bool>> gone = gone_;
    // A package is hundreds of megabytes: it is read on a worker, and the reading stops once the
    // window has gone.
    ReadInBackground<DigestVerdict>(
        this,
        [path, expected, gone] {
            return VerifyPackageDigest(path, expected, [gone](int64_t, int64_t) { return !*gone; }).verdict;
        },
        [this](DigestVerdict verdict) {
            digestLabel_->setText(QString::fromStdString(DigestVerdictText(verdict)));
            downloadAgain_->setVisible(verdict == DigestVerdict::Failed);
            if (verdict == DigestVerdict::Passed) OfferFlash(true);
        });
}

// Only for a file that may be flashed, known by what it holds under whatever name it was saved:
// a line package by its name, a zip by its update-binary (only the zip's directory is read, at
// once). A Windows program's archive may have to be read through to list it (a solid 7z), so it
// is looked into on a worker and the button comes once it is known.
void DownloadCompleteWindow::OfferFlash(bool belowDigest) {
    if (!TheFlashOpener()) return;
    const std::string path = filePath_.toStdString();
    const auto offer = [this, belowDigest](PackageKind kind) {
        if (kind == PackageKind::Unknown) return;
        if (!belowDigest) {
            setFixedSize(300, 120);
            flash_->move(92, 74);
        }
        flash_->show();
    };
    if (ReadPackageName(path).windowsProgram) {
        ReadInBackground<PackageKind>(
            this, [path] { return RecognizePackage(path); }, offer);
        return;
    }
    offer(RecognizePackage(path));
}

}  // namespace lanyue
