/*
 * Plays the web side for download window tests: a local server answers with pages, files and
 * counter replies while the endpoints the program reads point at it. File bodies are computed from
 * the requested name, so a test can work out the expected bytes by calling FileBody again.
 * Handlers run on server threads, so the page text and the ping list are guarded by the mutex, and
 * the pace and the byte count are atomic. Routes are registered before the server starts, and the
 * endpoints are switched over after it.
 */
#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/config/endpoints.h"
#include "gui/download/download_complete_window.h"
#include "gui/download/fixed_folder_download_window.h"
#include "gui/host/app_state.h"
#include "scripted_host.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "wait_for.h"

namespace lanyue::test {

// A file's bytes, made from its name so that every file differs.
inline std::string FileBody(const std::string& name, size_t size = 1300 * 1024 + 13) {
    std::string body(size, '\0');
    // std::hash has to agree just within one run of the program, which is all the standard
    // promises, so do not store the resulting bytes between runs.
    const size_t seed = std::hash<std::string>{}(name);
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>(((i + seed) * 2654435761u) >> 13);
    return body;
}

// The software centre's world on 127.0.0.1: the software page, the share service (share pages
// carrying the ids and the escaped link, and the download endpoint), files under /files/ paced
// per chunk so that a download can be caught half-way, and the hit counter.
class CentreWorld : public ::testing::Test {
protected:
    void SetUp() override {
        server.http.Get("/rvbenoc/item/software", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            if (softwarePage.empty()) {
                res.status = 404;
                return;
            }
            res.set_content(softwarePage, "text/html; charset=utf-8");
        });
        server.http.Get(R"(/files/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1].str();
            // A name that starts with missing gives a 404: missing1.zip fails, while
            // notmissing.zip is served.
            if (name.rfind("missing", 0) == 0) {
                res.status = 404;
                return;
            }
            // The provider runs after this handler has returned, so it shares ownership of the
            // body; a reference to a local would dangle.
            auto body = std::make_shared<std::string>(FileBody(name));
            res.set_content_provider(
                body->size(), "application/octet-stream",
                [this, body](size_t offset, size_t length, httplib::DataSink& sink) {
                    const size_t chunk = std::min<size_t>(length, 8192);
                    // Read again for each chunk, so a change of pace also reaches a transfer
                    // already running. At 10000 the sleep alone holds one connection to 819200
                    // bytes a second.
                    std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros.load()));
                    if (!sink.write(body->data() + offset, chunk)) return false;
                    served += chunk;
                    return true;
                });
        });
        // share id N serves the file share<N>.zip; the page also carries the link itself
        server.http.Get("/share/link", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.get_param_value("shareid");
            std::string escaped = FileUrl(ShareFile(id));
            // The link sits in JSON inside a script string, so each slash gets two backslashes in
            // front. The slash then lies at at + 2, so the search goes on from at + 3 and does not
            // find it again.
            for (size_t at = escaped.find('/'); at != std::string::npos; at = escaped.find('/', at + 3))
                escaped.replace(at, 1, "\\\\/");
            res.set_content("<html><script>yunData.fsId=\"7" + id + "\";\nyunData.share_uk=\"" +
                                req.get_param_value("uk") + "\";\nyunData.share_id=\"" + id +
                                "\";\nyunData.FILEINFO = \"[{\\\"dlink\\\":\\\"" + escaped +
                                "\\\"}]\";</script></html>",
                            "text/html; charset=utf-8");
        });
        server.http.Get("/share/download", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.get_param_value("shareid");
            // Must be the fsId that the share page printed, in brackets: share 105 has fsId 7105,
            // so the list is [7105]. Anything else gets errno 2 and no link.
            if (req.get_param_value("fid_list") != "[7" + id + "]") {
                res.set_content(R"({"errno":2})", "application/json");
                return;
            }
            std::string link = FileUrl(ShareFile(id));
            // Plain JSON here, one level less than on the page: one backslash for a slash, hence a
            // step of 2.
            for (size_t at = link.find('/'); at != std::string::npos; at = link.find('/', at + 2))
                link.replace(at, 1, "\\/");
            res.set_content(R"({"errno":0,"dlink":")" + link + R"("})", "application/json");
        });
        server.http.Get("/count/count.asp", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            pings.push_back(req.get_param_value("id") + "&" + req.get_param_value("sx") + "&" +
                            req.get_param_value("ys"));
            res.set_content("ok", "text/plain");
        });
        server.http.set_keep_alive_timeout(1);
        server.Start();

        Endpoints e;
        e.softwarePage = server.Url("/rvbenoc/item/software");
        e.shareService = server.Base();
        e.portal = server.Url("/sites");
        e.counter = server.Base();
        e.installer1Account = "501";
        e.installer2Account = "502";
        // Pairs of member pointers let one loop fill the four address and name fields; index 0
        // gives installer1.exe.
        const std::pair<std::string Endpoints::*, std::string Endpoints::*> installers[] = {
            {&Endpoints::installer1Url, &Endpoints::installer1Name},
            {&Endpoints::installer2Url, &Endpoints::installer2Name},
            {&Endpoints::installer3Url, &Endpoints::installer3Name},
            {&Endpoints::installer4Url, &Endpoints::installer4Name},
        };
        for (size_t i = 0; i < 4; ++i) {
            const std::string name = "installer" + std::to_string(i + 1) + ".exe";
            e.*installers[i].first = FileUrl(name);
            e.*installers[i].second = name;
        }
        e.apkShare = "105";
        e.apkName = "browser.apk";
        SetActiveEndpoints(e);
    }
    void TearDown() override {
        // the download windows and the completion windows they offered
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<FixedFolderDownloadWindow*>(widget) ||
                qobject_cast<DownloadCompleteWindow*>(widget))
                delete widget;
        }
        SetActiveEndpoints({});
        // Lets transfers still sleeping between chunks run out at full speed, so they hold up the
        // server's end less.
        pauseMicros = 0;
    }

    static std::string ShareFile(const std::string& shareId) { return "share" + shareId + ".zip"; }
    std::string FileUrl(const std::string& name) const { return server.Url("/files/" + name); }

    // Where the fixed-folder windows save.
    std::filesystem::path Lanyue() const { return dir.Path() / "Lanyue"; }
    QString SavedAt(const std::string& name) const {
        return QString::fromStdString((Lanyue() / name).string());
    }
    static std::string Content(const QString& path) {
        QFile file(path);
        // An unreadable file and an empty one both give an empty string.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    std::vector<std::string> Pings() {
        std::lock_guard lock(mutex);
        return pings;
    }
    void SetSoftwarePage(std::string page) {
        std::lock_guard lock(mutex);
        softwarePage = std::move(page);
    }

    static QString Text(QWidget* window, const char* name) {
        auto* label = window->findChild<QLabel*>(QString::fromUtf8(name));
        // Records the failure and goes on, so a missing label yields an empty text and not a null
        // access.
        EXPECT_NE(label, nullptr) << name;
        return label ? label->text() : QString();
    }
    // Shows the window and lets it start.
    static void Present(FixedFolderDownloadWindow* window) {
        window->show();
        window->Open();
    }

    TestServer server;
    ScriptedHost host;
    AppState state;
    TempDir dir;
    std::atomic<long> pauseMicros{0};
    // Counts file bytes over all connections, and is not reset by the fixture between downloads of
    // one test.
    std::atomic<size_t> served{0};

private:
    std::mutex mutex;
    std::string softwarePage;
    std::vector<std::string> pings;
};

}  // namespace lanyue::test
