/*
 * Times how long the real model window takes to fill from a page served on this machine. A small
 * HTTP server runs on its own thread, and the active endpoints are pointed at it before the
 * address is built or a window is opened. For each shape the page is generated and served; then
 * each round reads it once alone and once through a new window, pumping the Qt event loop until
 * the window has stopped reading. The medians go into the result, and default endpoints are set
 * again at the end.
 */
#include "window_fill.h"

#include <httplib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>
#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/config/endpoints.h"
#include "core/net/web_access.h"
#include "core/rom/phone_model.h"
#include "core/rom/rom_entry.h"
#include "gui/host/app_state.h"
#include "gui/host/qt_host.h"
#include "gui/host/worker_pool.h"
#include "gui/rom/model_rom_window.h"
#include "gui/widgets/picture_button.h"

namespace lanyue::bench {
namespace {

// The official ROM site on 127.0.0.1: the list page under test and small package files.
class RomSite {
public:
    RomSite() {
        // One route answers all paths: those under /rom/ get 4096 bytes as a package file, the
        // rest get the list page.
        http_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            if (req.path.rfind("/rom/", 0) == 0) {
                res.set_content(std::string(4096, 'x'), "application/octet-stream");
                return;
            }
            // Requests are answered on the server's threads while Serve swaps the page on the
            // caller's, so both take the mutex.
            std::lock_guard lock(mutex_);
            res.set_content(page_, "text/html");
        });
        // The port is bound before the thread starts, so it is known once the constructor returns;
        // the wait below makes sure that the server is also running.
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RomSite() {
        // Stopping makes the listening call return; without it the join would wait forever.
        http_.stop();
        thread_.join();
    }
    [[nodiscard]] std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void Serve(std::string page) {
        std::lock_guard lock(mutex_);
        page_ = std::move(page);
    }

private:
    httplib::Server http_;
    std::mutex mutex_;
    std::string page_;
    int port_ = 0;
    std::thread thread_;
};

// Pumps the event loop instead of sleeping, because the window lives on this thread and needs its
// events handled to finish. Gives up after 60 seconds with an exception.
template <class Condition>
void Await(Condition condition) {
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > 60000) throw std::runtime_error("the model window did not fill within 60 s");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Takes a copy to sort. The list must not be empty; with an even count the upper of the two middle
// values is taken.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

std::vector<WindowFill> MeasureWindowFills(int& argc, char** argv, std::vector<PageShape> shapes,
                                           int rounds) {
    // Must exist before the first widget. Qt keeps the reference to argc, so argc and argv have to
    // outlive it.
    QApplication app(argc, argv);
    WorkerPool workers;  // drained as the run ends, before the statics go
    RomSite site;
    Endpoints endpoints;
    endpoints.romSite = site.Base();
    SetActiveEndpoints(endpoints);
    const PhoneModel& model = *FindPhoneModel("mi2");
    const std::string address = ListPageAddress(model, RomChannel::Development);
    QtHost host;
    AppState state;

    std::vector<WindowFill> fills;
    for (PageShape& shape : shapes) {
        // Sends the package links to the server's /rom/ branch, so that the window's size requests
        // stay on this machine.
        shape.packageHost = site.Base() + "/rom";
        const ListPageText page = MakeListPage(shape);
        site.Serve(page.text);
        WindowFill fill;
        fill.pageBytes = page.text.size();
        std::vector<double> fillTimes;
        std::vector<double> readTimes;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer read;
            read.start();
            // A read cut short would look like a fast one, so it ends the run instead of entering
            // the median.
            if (FetchPageText(address).size() != page.text.size())
                throw std::runtime_error("short page read");
            readTimes.push_back(static_cast<double>(read.nsecsElapsed()) / 1e9);

            // A new window for each round, so that no fill starts with the labels of the one
            // before.
            auto window = std::make_unique<ModelRomWindow>(host, state, nullptr, model);
            window->show();
            // Looked up by object name. A name changed in the window must be changed here too,
            // because findChild gives null when nothing matches.
            auto* version = window->findChild<QLabel*>(QStringLiteral("小米2开发第一列标签"));
            auto* date = window->findChild<QLabel*>(QStringLiteral("标签14"));
            auto* sized = window->findChild<PictureButton*>(QStringLiteral("小米2开发第一列线"));
            // Handles the pending events of showing the window before the clock starts.
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            window->InitialFill();
            Await([&] { return !window->Reading(); });
            fillTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
            fill.firstVersion = version->text().toStdString();
            fill.firstDate = date->text().toStdString();
            // The package sizes are asked for after the fill; their answers come back before
            // the window goes, so that no read outlives the run.
            Await([&] { return !sized->CornerText().isEmpty(); });
        }
        fill.fillSeconds = Median(fillTimes);
        fill.readSeconds = Median(readTimes);
        fills.push_back(fill);
    }
    SetActiveEndpoints({});
    return fills;
}

}  // namespace lanyue::bench
