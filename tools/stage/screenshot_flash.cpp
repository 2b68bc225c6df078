// Pictures of the 刷机 window against emulated phones: the phone found (found_phone.png), the
// confirmation (flash_confirm.png), steps running (flash_running.png) and a refused package
// (flash_refused.png). Built and run by scripts/screenshot:  screenshot_flash OUTPUT_FOLDER
// The phones are the tests' own, on 127.0.0.1, behind a private adb server; nothing real is flashed.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <random>
#include <string>

#include "core/flash/card_package.h"
#include "gui/flash/flash_window.h"
#include "gui/host/application_setup.h"
#include "gui/host/host.h"
#include "gui/host/qt_host.h"
#include "gui/host/worker_pool.h"
#include "gui/look/resources_init.h"
#include "gui/look/skins.h"
#include "support/flash_packages.h"
#include "support/test_phones.h"

namespace {

using namespace lanyue;

void RunEventsUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

bool Save(const QPixmap& picture, const QString& path) {
    if (picture.save(path)) {
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// Shows the window where the pictures expect it, waits for its checks and photographs it.
bool ShowChecked(FlashWindow& window, const QString& picture) {
    window.move(80, 60);
    window.show();
    RunEventsUntil([&] { return !window.Checking(); }, 60000);
    RunEventsUntil([] { return false; }, 300);
    return Save(window.grab(), picture);
}

// The real message box; the confirmation is photographed with its window behind it, then accepted.
class ShooterHost : public QtHost {
public:
    explicit ShooterHost(QString confirmPicture) : confirmPicture_(std::move(confirmPicture)) {}
    Answer MessageBox(QWidget* parent, const QString& text, MessageFlags flags,
                      const QString& title) override {
        QTimer::singleShot(600, [this, parent] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            const QRect area = parent->frameGeometry().united(box->frameGeometry()).adjusted(-8, -8, 8, 8);
            if (!confirmPicture_.isEmpty())
                saved_ = Save(QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                           area.width(), area.height()),
                              confirmPicture_);
            box->button(QMessageBox::Ok)->click();
        });
        return QtHost::MessageBox(parent, text, flags, title);
    }
    [[nodiscard]] bool Saved() const { return saved_; }
    // Where the next confirmation is photographed; empty: it is only accepted.
    void SetConfirmPicture(QString path) { confirmPicture_ = std::move(path); }

private:
    QString confirmPicture_;
    bool saved_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshot_flash OUTPUT_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    WorkerPool workers;  // drained as the run ends, before the statics go
    const std::unique_ptr<QTranslator> qtChinese = SetUpApplication();  // as the program sets it up
    InitResources();
    ApplySkin(kStartSkin);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    QTemporaryDir work;
    const std::string dir = work.path().toStdString();

    test::PrivateAdbServer adbServer;
    test::FastbootTestPhone phone({{"product", "aries"}});
    const std::vector<std::pair<std::string, std::string>> partitions = {
        {"boot", "boot.img"}, {"recovery", "recovery.img"}, {"system", "system.img"}, {"cache", "cache.img"}};
    // A system image large enough for the picture to catch it being sent.
    const std::map<std::string, std::string> images{{"boot.img", test::PartitionImage(6 << 20, 1)},
                                                    {"recovery.img", test::PartitionImage(7 << 20, 2)},
                                                    {"system.img", test::PartitionImage(96 << 20, 3)},
                                                    {"cache.img", test::PartitionImage(1 << 20, 4)}};
    const std::string package =
        test::WriteLinePackage(dir, "aries", test::MakerScripts("aries", partitions), images);
    ShooterHost host(out.filePath("flash_confirm.png"));
    bool ok = true;

    {
        FlashWindow window(host, QString::fromStdString(package), nullptr, {phone.Serial()});
        bool ended = false;
        QObject::connect(&window, &FlashWindow::finished, [&ended] { ended = true; });
        ok = ShowChecked(window, out.filePath("flash_found_phone.png")) && ok;

        window.StartFlash();  // the host photographs the confirmation and accepts it
        ok = host.Saved() && ok;
        auto* step = window.findChild<QLabel*>("stepLabel");
        RunEventsUntil([&] { return step->text().contains("system"); }, 60000);
        RunEventsUntil([] { return false; }, 700);
        ok = Save(window.grab(), out.filePath("flash_running.png")) && ok;
        RunEventsUntil([&] { return ended; }, 120000);
    }
    {
        QTemporaryDir refusedDir;
        const std::string wrong = test::WriteLinePackage(
            refusedDir.path().toStdString(), "aries", test::MakerScripts("aries", partitions),
            {{"boot.img", "b"}, {"recovery.img", "r"}, {"system.img", "s"}, {"cache.img", "c"}}, false);
        test::FastbootTestPhone other({{"product", "aries"}});
        FlashWindow window(host, QString::fromStdString(wrong), nullptr, {other.Serial()});
        ok = ShowChecked(window, out.filePath("flash_refused.png")) && ok;
    }
    {
        // A recovery package under the name the download window offers, onto a phone in adb mode
        // with a low battery: the warning before the start, then the push with its progress.
        std::mt19937 random(9);
        std::string noise(48 << 20, '\0');
        for (char& c : noise) c = static_cast<char>(random());
        const std::string card = dir + "/MI2_3.11.22_4.1.zip";
        test::WriteZip(card, {{kUpdateBinaryEntry, "#!/sbin/sh\n"},
                              {kUpdaterScriptEntry, "assert(getprop(\"ro.product.device\") == \"aries\");\n"},
                              {"system/app/big.apk", noise}});
        test::AdbTestPhone adbPhone(
            {{"ro.product.device", "aries"}, {"ro.product.model", "MI 2"}, {"battery.level", "21"}});
        FlashWindow window(host, QString::fromStdString(card), nullptr, {adbPhone.Serial()});
        bool ended = false;
        QObject::connect(&window, &FlashWindow::finished, [&ended] { ended = true; });
        ok = ShowChecked(window, out.filePath("flash_card_battery.png")) && ok;
        host.SetConfirmPicture({});
        window.StartFlash();
        auto* bar = window.findChild<QProgressBar*>("progressBar");
        RunEventsUntil([&] { return bar->value() >= 12; }, 60000);
        ok = Save(window.grab(), out.filePath("flash_card_push.png")) && ok;
        RunEventsUntil([&] { return ended; }, 120000);
    }
    {
        // The line package as the list page names it: a Windows program carrying the fastboot package.
        const std::string folderZip = dir + "/folder.zip";
        std::vector<test::ArchiveItem> items;
        for (const auto& [name, text] : test::MakerScripts("aries", partitions))
            items.push_back({"aries_images_3.11.22_4.1/" + name, text});
        for (const auto& [name, bytes] : images)
            items.push_back({"aries_images_3.11.22_4.1/images/" + name, bytes});
        test::WriteZip(folderZip, items);
        const std::string program = dir + "/MI2_3.11.22_4.1.exe";
        test::WriteWindowsProgram(program, folderZip, 4096);
        test::FastbootTestPhone other({{"product", "aries"}});
        FlashWindow window(host, QString::fromStdString(program), nullptr, {other.Serial()});
        ok = ShowChecked(window, out.filePath("flash_windows_package.png")) && ok;
    }
    return ok ? 0 : 1;
}
