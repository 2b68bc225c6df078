// Pictures of a model ROM window filled from the fixture world, of a download in progress, of
// the forum (the credit strip of a signed-in member and the forum browser), of the flash tools
// window and of one of its download windows at work.
// Built and run by scripts/screenshot:  screenshot_windows OUTPUT_FOLDER
// The endpoints come from LANYUE_ENDPOINTS; the package is served slowly from 127.0.0.1.
#include <httplib.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <thread>

#include "core/config/endpoints.h"
#include "core/rom/phone_model.h"
#include "core/update/info_page.h"
#include "gui/download/common_download_window.h"
#include "gui/download/open_common_download_window.h"
#include "gui/host/app_state.h"
#include "gui/host/application_setup.h"
#include "gui/host/qt_host.h"
#include "gui/host/worker_pool.h"
#include "gui/look/resources_init.h"
#include "gui/look/skins.h"
#include "gui/rom/model_rom_window.h"
#include "gui/tools/flash_tools_window.h"
#include "gui/tools/tool_download_windows.h"
#include "screenshot_forum.h"

namespace {

using namespace lanyue;

// The real host, with the person's answers given in advance.
class ShooterHost : public QtHost {
public:
    explicit ShooterHost(QString savePath) : savePath_(std::move(savePath)) {}
    void SetSavePath(QString path) { savePath_ = std::move(path); }
    Answer MessageBox(QWidget*, const QString&, MessageFlags flags, const QString&) override {
        return ButtonsOf(flags) == MessageFlags::YesNo ? Answer::Yes : Answer::Ok;
    }
    QString SaveFileDialog(QWidget*, const SaveDialogRequest&) override { return savePath_; }
    void SlideNotice(const QString&, int, SlideClose, SlideNoticeStyle) override {}

private:
    QString savePath_;
};

void RunEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

bool Save(QWidget* window, const QString& path) {
    if (window->grab().save(path)) {
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshot_windows OUTPUT_FOLDER\n");
        return 2;
    }
    SetActiveEndpoints(EndpointsFromEnvironment());
    // The fixture forum's login goes into a scratch cookie jar, never the user's.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // for the browser module
    QApplication app(argc, argv);
    WorkerPool workers;  // drained as the run ends, before the statics go
    const std::unique_ptr<QTranslator> qtChinese = SetUpApplication();  // as the program sets it up
    InitResources();
    ApplySkin(kStartSkin);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    // A 16 MB package trickling out at about 200 KB/s per connection, honouring Range.
    constexpr size_t kPackageSize = 16u * 1048576u;
    httplib::Server server;
    const auto trickle = [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kPackageSize, "application/octet-stream",
                                 [](size_t, size_t length, httplib::DataSink& sink) {
                                     static const std::string block(16384, '\x5a');
                                     std::this_thread::sleep_for(std::chrono::milliseconds(80));
                                     return sink.write(block.data(), std::min(length, block.size()));
                                 });
    };
    server.Get("/rom/miui_MI2_3.11.22_update.zip", trickle);
    server.Get("/tools/xiaomi_usb_driver.rar", trickle);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });

    QTemporaryDir saveDir;
    ShooterHost host(saveDir.filePath("miui_MI2_3.11.22_update.zip"));
    AppState state;
    ReloadInfoPageText(state.infoPage);
    bool ok = true;

    {
        ModelRomWindow window(host, state, nullptr, *FindPhoneModel("mi2"));
        window.show();
        RunEventsFor(2600);  // 时钟4 fills the development columns after 2 s
        ok = Save(&window, out.filePath("model_window.png")) && ok;
    }

    const DownloadRequest request{
        QStringLiteral("http://127.0.0.1:%1/rom/miui_MI2_3.11.22_update.zip").arg(port),
        QStringLiteral("zip"), QStringLiteral("*.zip|*.*.zip"), QStringLiteral("MI2_3.11.22_update")};
    QPointer<CommonDownloadWindow> download = OpenCommonDownloadWindow(host, state, request);
    // Past the second 1 s tick, and on a shown phase of the blinking status label.
    RunEventsFor(2700);
    QDeadlineTimer statusShown(1000);
    while (!download->findChild<QWidget*>(QStringLiteral("标签5"))->isVisible() &&
           !statusShown.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ok = Save(download, out.filePath("download.png")) && ok;
    download->close();
    RunEventsFor(100);

    ok = ShootForum(host, state, out) && ok;
    {
        FlashToolsWindow tools(host, state);
        tools.show();
        RunEventsFor(300);
        ok = Save(&tools, out.filePath("flash_tools.png")) && ok;
    }

    // The driver's window, its tools server this process, started after the path was chosen.
    Endpoints endpoints = ActiveEndpoints();
    endpoints.toolsServer = QStringLiteral("http://127.0.0.1:%1").arg(port).toStdString();
    SetActiveEndpoints(endpoints);
    host.SetSavePath(saveDir.filePath("xiaomi_usb_driver.rar"));
    QPointer<DriverDownloadWindow> driver = new DriverDownloadWindow(host, state);
    driver->setAttribute(Qt::WA_DeleteOnClose);
    driver->show();
    driver->Open();
    driver->Start();
    RunEventsFor(2700);
    QDeadlineTimer driverStatusShown(1000);
    while (!driver->findChild<QWidget*>(QStringLiteral("标签5"))->isVisible() &&
           !driverStatusShown.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ok = Save(driver, out.filePath("tool_download.png")) && ok;
    driver->close();
    RunEventsFor(100);

    server.stop();
    serving.join();
    state.engines.ReleaseAll();
    return ok ? 0 : 1;
}
