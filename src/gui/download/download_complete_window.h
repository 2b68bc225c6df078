#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace lanyue {

class Host;

// "下载完成": opens the downloaded file or its folder, as often as the user likes. For a package
// whose name carries the start of its MD5 it also says whether the file matches it. A ROM package
// that passed (or has no MD5 in its name) can be flashed from here ("立即刷机").
class DownloadCompleteWindow : public QDialog {
    Q_OBJECT
public:
    // Opens the 刷机 window for a package and returns once it has closed. Set once by the program;
    // without one no window offers 立即刷机.
    using FlashOpener = std::function<void(const QString& packagePath)>;
    static void SetFlashOpener(FlashOpener opener);

    DownloadCompleteWindow(Host& host, QString filePath, QString folder, QWidget* parent = nullptr);
    ~DownloadCompleteWindow() override;

    // Checks the saved file against the MD5 fragment in `address`'s file name, on a worker; a name
    // without one changes nothing. On a mismatch the window offers `downloadAgain`.
    void CheckPackage(const QString& address, std::function<void()> downloadAgain);

private:
    void OfferFlash(bool belowDigest);

    QString filePath_;
    QLabel* digestLabel_ = nullptr;
    QPushButton* downloadAgain_ = nullptr;
    QPushButton* flash_ = nullptr;
    // Tells a check still reading that nobody waits for it any more.
    std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace lanyue
