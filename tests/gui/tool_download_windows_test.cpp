/*
 * Runs the tool download windows from save dialog to finished file against an HTTP server inside
 * the test process. A window takes its save path from ScriptedHost, fetches its file directly or
 * by way of a share page and the download endpoint, and leaves its messages, opened files and exit
 * codes in the host. Tests set host.savePaths before the dialog opens. They steer the server
 * through pauseMicros and sharePageDelayMs and read served to learn how far a transfer has come.
 * SetUp points the active endpoints at this server and TearDown resets them.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "core/centre/fixed_targets.h"
#include "core/config/endpoints.h"
#include "gui/download/save_location.h"
#include "gui/host/app_state.h"
#include "gui/host/text_convert.h"
#include "gui/tools/assistant_download_window.h"
#include "gui/tools/tool_download_windows.h"
#include "scripted_host.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "wait_for.h"

namespace lanyue {
namespace {

// Gives the same bytes for the same size and seed, so a file can be compared with what was served.
// The seed shifts the sequence: byte i with seed 2 equals byte i + 1 with seed 1. For i = 0 and
// seed 1 the product 2654435761 shifted right by 13 is 324027, whose low eight bits are 187.
std::string Bytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(((i + seed) * 2654435761u) >> 13);
    return bytes;
}

// A file that is missing or cannot be opened reads as empty, which differs from the served files,
// so the comparison fails instead of the test crashing.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The maker's tools server and a share service on 127.0.0.1. Share page <id> names the file
// /files/<id>.bin; the download endpoint answers its address escaped as the service does.
class ToolWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        files["/tools/xiaomi_usb_driver.rar"] = Bytes(2200000, 1);
        files["/tools/MiPhone20130420.exe"] = Bytes(2100000, 2);
        // The four shared files have the same length and differ by seed, 11 to 14, so a window
        // that fetched the wrong share is caught by content, not by size.
        for (int id = 1; id <= 4; ++id)
            files["/files/" + std::to_string(id) + ".bin"] = Bytes(2300000, 10 + id);
        auto serve = [this](const httplib::Request& req, httplib::Response& res) {
            auto it = files.find(req.path);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            // The provider below runs after this handler has returned, so it needs an address that
            // lasts. A std::map keeps its entries in place, which makes the pointer good for as
            // long as the entry exists.
            const std::string* body = &it->second;
            res.set_content_provider(
                body->size(), "application/octet-stream",
                [this, body](size_t offset, size_t length, httplib::DataSink& sink) {
                    // One call sends at most 16 KiB, and the library calls again with a higher
                    // offset until the range is done. A 2300000 byte file takes 141 such chunks,
                    // so a pause of 20000 microseconds stretches it to about 2.8 seconds on a
                    // single connection.
                    const size_t chunk = std::min<size_t>(length, 16384);
                    // Loaded anew for every chunk, so a test that sets the pause to 0 speeds up a
                    // transfer already under way.
                    std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros.load()));
                    // A failed write means the client has gone. Returning false ends the transfer,
                    // and the chunk is not added to served.
                    if (!sink.write(body->data() + offset, chunk)) return false;
                    served += chunk;
                    return true;
                });
        };
        server.http.Get("/tools/.*", serve);
        server.http.Get("/files/.*", serve);
        server.http.Get("/share/link", [this](const httplib::Request& req, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(sharePageDelayMs.load()));
            const std::string id = req.get_param_value("shareid");
            // The ids "1" to "4" have a page. An empty id, a longer one such as "12", or "9" gets
            // a 404.
            if (id.empty() || id.size() > 1 || id[0] < '1' || id[0] > '4') {
                res.status = 404;
                return;
            }
            // The ids stand in script text, from which the client has to read them. Share 4 gives
            // fsId "54" and share_id "4", while share_uk repeats the uk of the request. The 0.6M
            // in the heading is the size the assistant window is expected to show.
            res.set_content(
                "<h2>小米助手1.0.4.5311.exe.zip 0.6M 分享者:rvbenoc</h2><script>yunData.fsId=\"5" + id +
                    "\";\nyunData.share_uk=\"" + req.get_param_value("uk") + "\";\nyunData.share_id=\"" + id +
                    "\";</script>",
                "text/html; charset=utf-8");
        });
        server.http.Get("/share/download", [this](const httplib::Request& req, httplib::Response& res) {
            std::string link = server.Url("/files/" + req.get_param_value("shareid") + ".bin");
            std::string escaped;
            // Puts a backslash before each slash, so /files/4.bin is sent as \/files\/4.bin and
            // the client has to undo this before it can fetch the file.
            for (char c : link) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
            res.set_content("{\"errno\":0,\"dlink\":\"" + escaped + "\"}", "application/json");
        });
        // An idle connection is dropped after one second instead of holding on to a server thread.
        server.http.set_keep_alive_timeout(1);
        server.Start();
        Endpoints endpoints;
        endpoints.toolsServer = server.Base();
        endpoints.shareService = server.Base();
        endpoints.shareUk = "77";
        // These ids decide which file a window receives: /files/1.bin for the upgrade tool, 2 for
        // the assistant, 3 for the attachment tool and 4 for the browser edition. The tests
        // compare against those paths.
        endpoints.upgradeToolShare = "1";
        endpoints.assistantShare = "2";
        endpoints.attachmentToolShare = "3";
        endpoints.browserEditionShare = "4";
        SetActiveEndpoints(endpoints);
    }
    void TearDown() override {
        SetActiveEndpoints({});
        // A window can be left over when an ASSERT ends a test early. It was built on host and
        // state, so it is deleted here while those members still exist.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<SaveDialogDownloadWindow*>(widget)) delete widget;
        }
    }

    // Shows the window and runs its Open(), which asks for the save path. With WA_DeleteOnClose
    // the window is deleted after closing and the QPointer turns null, which is how the tests see
    // that it is gone. The guard is taken before Open() because that call may already lead to the
    // window closing.
    template <class W>
    QPointer<W> Open() {
        auto* window = new W(host, state);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QPointer<W> guard(window);
        window->Open();
        return guard;
    }

    QString Target(const std::string& name) const { return QString::fromStdString(dir.File(name)); }
    // operator[] adds an empty entry for an unknown path, so pass a path that SetUp has
    // registered.
    QByteArray File(const std::string& path) { return QByteArray::fromStdString(files[path]); }

    // A missing label fails the test and yields an empty string, so the caller can go on. Button()
    // and Timer() report nothing and return null.
    static QString Text(QWidget* window, const char* name) {
        auto* label = window->findChild<QLabel*>(QString::fromUtf8(name));
        EXPECT_NE(label, nullptr) << name;
        return label ? label->text() : QString();
    }
    static QAbstractButton* Button(QWidget* window, const char* name) {
        return window->findChild<QAbstractButton*>(QString::fromUtf8(name));
    }
    static QTimer* Timer(QWidget* window, const char* name) {
        return window->findChild<QTimer*>(QString::fromUtf8(name));
    }

    std::map<std::string, std::string> files;
    // Written by the test thread and read by the server's threads while they send, hence atomic,
    // like the two members below.
    std::atomic<long> pauseMicros{0};
    std::atomic<int> sharePageDelayMs{0};
    std::atomic<size_t> served{0};
    // Declared after the files and counters its handlers use, so it is destroyed before them.
    test::TestServer server;
    test::ScriptedHost host;
    AppState state;
    test::TempDir dir;
};

// The direct targets: the dialog's defaults, a path that waits for "开始下载", the download,
// the saved file opened and the window closed.
TEST_F(ToolWindowsTest, DirectTargetsDownloadAfterStartAndOpenTheFile) {
    // `chosen` is what the dialog returns and `saved` is the path expected in the edit box and on
    // disk. They differ for the flash tool, whose name is chosen without an extension and gains
    // ".exe".
    const struct {
        const char* what;
        std::function<QPointer<SaveDialogDownloadWindow>()> open;
        QSize size;
        const char* name;
        const char* filter;
        const char* chosen;
        const char* saved;
        const char* served;
    } cases[] = {
        {"driver", [this] { return QPointer<SaveDialogDownloadWindow>(Open<DriverDownloadWindow>()); },
         QSize(549, 154), "xiaomi_usb_driver.rar", "*.rar|*.*.rar", "xiaomi_usb_driver.rar",
         "xiaomi_usb_driver.rar", "/tools/xiaomi_usb_driver.rar"},
        {"flash tool", [this] { return QPointer<SaveDialogDownloadWindow>(Open<FlashToolDownloadWindow>()); },
         QSize(549, 155), "MiPhone20130420", "*.exe|*.*.exe", "MiPhone20130420", "MiPhone20130420.exe",
         "/tools/MiPhone20130420.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case recorded; the counts of one message and one dialog below
        // depend on it.
        host = {};
        host.savePaths = {Target(c.chosen)};
        QPointer<SaveDialogDownloadWindow> window = c.open();
        ASSERT_FALSE(window.isNull());
        EXPECT_EQ(window->windowTitle(), "正在下载");
        EXPECT_EQ(window->size(), c.size);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, "请选择保存位置!");
        ASSERT_EQ(host.saveDialogs.size(), 1u);
        EXPECT_EQ(host.saveDialogs[0].fileName, c.name);
        EXPECT_EQ(host.saveDialogs[0].filter, c.filter);
        // The tools share a remembered folder: the second opens where the first was saved.
        EXPECT_EQ(host.saveDialogs[0].initialFolder,
                  &c == &cases[0] ? DefaultSaveFolder() : QString::fromStdString(dir.Path().string()));
        EXPECT_TRUE(Timer(window, "时钟3")->isActive() || Timer(window, "时钟4")->isActive())
            << "status blink";

        EXPECT_EQ(window->findChild<QLineEdit*>("编辑框1")->text(), Target(c.saved));
        ASSERT_TRUE(Button(window, "按钮1")->isVisible()) << "the chosen path waits for 开始下载";
        Button(window, "按钮1")->click();
        EXPECT_EQ(Text(window, "标签5"), "状态：下载中");
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(host.openedFiles, QStringList{Target(c.saved)});
        // Compared inside EXPECT_TRUE so that a mismatch does not print two megabytes of data, as
        // EXPECT_EQ would.
        EXPECT_TRUE(ReadAll(Target(c.saved)) == File(c.served));
    }
}

// The upgrade tool opens the archive and ends the program, also when its window was closed
// meanwhile; its pause and stop buttons do nothing.
TEST_F(ToolWindowsTest, TheUpgradeToolOpensItsArchiveAndEndsTheProgram) {
    // Slows the transfer so that the buttons and the closing below fall in the middle of it.
    pauseMicros = 20000;
    const QString target = Target("一键升级工具1.0.12.4120.zip");
    host.savePaths = {Target("一键升级工具1.0.12.4120")};
    QPointer<UpgradeToolDownloadWindow> window = Open<UpgradeToolDownloadWindow>();
    EXPECT_EQ(window->size(), QSize(550, 156));
    EXPECT_EQ(host.saveDialogs[0].fileName, "一键升级工具1.0.12.4120.zip");
    Button(window, "按钮1")->click();
    // With full chunks the fourth one passes this mark: three make 49152 bytes, four make 65536.
    ASSERT_TRUE(WaitFor([&] { return served > 50000; }));
    Button(window, "按钮2")->click();
    Button(window, "按钮4")->click();
    EXPECT_EQ(Text(window, "标签5"), "状态：下载中");
    EXPECT_EQ(host.messages.size(), 1u) << "the stop button asked something";
    EXPECT_EQ(window->findChild<QLabel*>("标签7"), nullptr) << "the short texts have no hidden total";

    window->close();
    // Closing alone must not end the program; the exit code comes once the archive is complete.
    EXPECT_TRUE(host.exitCodes.empty());
    pauseMicros = 0;
    ASSERT_TRUE(WaitFor([&] { return !host.exitCodes.empty(); }));
    EXPECT_EQ(host.exitCodes, std::vector<int>{0});
    EXPECT_EQ(host.openedFiles, QStringList{target});
    EXPECT_TRUE(ReadAll(target) == File("/files/1.bin"));
    // Waited for separately, because the window may be deleted later than the exit code is
    // recorded.
    EXPECT_TRUE(WaitFor([&] { return window.isNull(); }));
}

// Closing while downloading: the attachment tool and the browser edition let the download
// finish without acting on it; the driver stops it and leaves the partial file.
TEST_F(ToolWindowsTest, ClosingStopsOrLeavesTheDownloadRunningByWindow) {
    // `startsByItself` tells whether the download begins without a click on 按钮1, and `continues`
    // whether it goes on to the end after the window is closed.
    const struct {
        const char* what;
        std::function<QPointer<SaveDialogDownloadWindow>()> open;
        bool startsByItself;
        bool continues;
        const char* served;
        const char* saved;
    } cases[] = {
        {"attachment tool",
         [this] { return QPointer<SaveDialogDownloadWindow>(Open<AttachmentToolDownloadWindow>()); }, false,
         true, "/files/3.bin", "attachment.zip"},
        {"browser edition",
         [this] { return QPointer<SaveDialogDownloadWindow>(Open<BrowserEditionDownloadWindow>()); }, true,
         true, "/files/4.bin", "edition.exe"},
        {"driver", [this] { return QPointer<SaveDialogDownloadWindow>(Open<DriverDownloadWindow>()); }, false,
         false, "/tools/xiaomi_usb_driver.rar", "driver.rar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host = {};
        // The counter runs on from case to case. Without the reset the wait for 100000 bytes would
        // succeed before the new transfer had sent anything.
        served = 0;
        pauseMicros = 30000;
        const QString target = Target(c.saved);
        host.savePaths = {target};
        QPointer<SaveDialogDownloadWindow> window = c.open();
        EXPECT_EQ(Button(window, "按钮1")->isHidden(), c.startsByItself)
            << "开始下载 gives way once it starts";
        if (!c.startsByItself) Button(window, "按钮1")->click();
        ASSERT_TRUE(WaitFor([&] { return served > 100000; }));
        window->close();
        // The window may be deleted already or still exist hidden while its download runs on; both
        // are accepted.
        EXPECT_FALSE(!window.isNull() && window->isVisible());
        if (c.continues) {
            pauseMicros = 0;
            ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
            EXPECT_TRUE(ReadAll(target) == File(c.served));
            // The file is complete, yet it must not be opened, because the user closed the window.
            EXPECT_TRUE(host.openedFiles.isEmpty());
        } else {
            ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
            const size_t servedAtClose = served;
            // The condition never holds, so this simply lets time pass in which a task still
            // running would add to served.
            WaitFor([] { return false; }, 300);
            // Chunks already on their way when the window closed are tolerated, up to six full
            // ones, which make 98304 bytes.
            EXPECT_LT(served - servedAtClose, 100000u) << "the task kept running";
            EXPECT_FALSE(QFile::exists(target));
            // Unfinished data stays under the ".part" name, so the chosen name does not appear for
            // an incomplete file.
            EXPECT_TRUE(QFile::exists(target + ".part"));
        }
    }
}

// The attachment tool names its default file after the moment its dialog opens, each time it opens.
TEST_F(ToolWindowsTest, TheAttachmentToolOffersATimeStampedName) {
    const auto nameAt = [](const QDateTime& moment) {
        const QDate d = moment.date();
        const QTime t = moment.time();
        return ToQString(
            AttachmentToolDefaultName({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()}));
    };
    // Set up step by step instead of through Open<>(), so that the clock is read after show() and
    // directly before the first dialog.
    auto* window = new AttachmentToolDownloadWindow(host, state);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AttachmentToolDownloadWindow> guard(window);
    host.savePaths = {Target("first")};
    window->show();
    const QDateTime before = QDateTime::currentDateTime();
    window->Open();
    host.savePaths = {Target("second.zip")};
    // Emits the label's signal as a click on the link would, which brings up the save dialog a
    // second time.
    window->findChild<QLabel*>("超级链接框1")->linkActivated("#");
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(host.saveDialogs.size(), 2u);
    for (const SaveDialogRequest& dialog : host.saveDialogs) {
        // The clock may move on between the two readings, so a name made from either moment
        // passes.
        EXPECT_TRUE(dialog.fileName == nameAt(before) || dialog.fileName == nameAt(after))
            << dialog.fileName.toStdString();
        EXPECT_TRUE(dialog.fileName.endsWith("分下载版本")) << dialog.fileName.toStdString();
        EXPECT_EQ(dialog.filter, "*.zip|*.*.zip");
    }
    EXPECT_EQ(window->findChild<QLineEdit*>("编辑框1")->text(), Target("second.zip"));
    window->close();
}

// The browser edition resolves its share page and starts as soon as a path is chosen; while
// the share service is asked the window keeps handling events.
TEST_F(ToolWindowsTest, TheBrowserEditionStartsAfterTheChoice) {
    sharePageDelayMs = 400;
    const QString target = Target("论坛版浏览器下载.exe");
    host.savePaths = {Target("论坛版浏览器下载")};
    QPointer<BrowserEditionDownloadWindow> window = Open<BrowserEditionDownloadWindow>();
    EXPECT_EQ(window->size(), QSize(551, 156));
    EXPECT_EQ(host.saveDialogs[0].fileName, "论坛版浏览器下载");
    EXPECT_EQ(Text(window, "标签1"), "正在获取下载地址");
    EXPECT_EQ(Text(window, "标签5"), "状态：下载中");
    bool ticked = false;
    // The share page takes at least 400 ms, this timer 50. If the window blocked while asking for
    // the page, the timer would fire only after the answer, and 标签1 would no longer show the
    // waiting text.
    QTimer::singleShot(50, [&] { ticked = true; });
    ASSERT_TRUE(WaitFor([&] { return ticked; }));
    EXPECT_EQ(Text(window, "标签1"), "正在获取下载地址") << "the address came too soon";
    // No button was clicked, so the window finishing shows that the download started by itself.
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(host.openedFiles, QStringList{target});
    EXPECT_TRUE(ReadAll(target) == File("/files/4.bin"));
}

// A share page that cannot be read yields no address: the task gets no size, fails, and
// nothing is opened; the window stays for another try.
TEST_F(ToolWindowsTest, AnUnreadableSharePageFailsAndOpensNothing) {
    // Two ways to get no page: the first address has no server listening, the second reaches the
    // test server with an id it answers with 404.
    const struct {
        const char* what;
        std::string shareService;
        std::string share;
    } cases[] = {
        {"share service down", "http://127.0.0.1:1", "4"},
        {"share withdrawn", server.Base(), "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host = {};
        // Starts from the active values, so the other endpoints stay as SetUp left them. Both
        // changed fields are set in each case, so nothing of the previous case remains.
        Endpoints endpoints = ActiveEndpoints();
        endpoints.shareService = c.shareService;
        endpoints.browserEditionShare = c.share;
        SetActiveEndpoints(endpoints);
        host.savePaths = {Target("edition.exe")};
        QPointer<BrowserEditionDownloadWindow> window = Open<BrowserEditionDownloadWindow>();
        ASSERT_TRUE(WaitFor([&] { return Text(window, "标签5") == "状态：下载失败"; }));
        EXPECT_EQ(Text(window, "标签1"), "文件大小：0 MB");
        EXPECT_EQ(Text(window, "标签6"), "剩余时间：0秒");
        EXPECT_EQ(window->findChild<QLineEdit*>("编辑框1")->text(), Target("edition.exe"));
        // Runs its full time, to catch a file that would be opened late.
        WaitFor([] { return false; }, 300);
        EXPECT_TRUE(host.openedFiles.isEmpty());
        EXPECT_FALSE(window.isNull());
        EXPECT_TRUE(Button(window, "按钮1")->isVisible());
        window->close();
        // Lets the window go before the next round resets the host it was built on.
        WaitFor([&] { return window.isNull(); });
    }
}

TEST_F(ToolWindowsTest, TheAssistantShowsItsProgressInTheCaptionAndMinimisesByItsOption) {
    for (bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "tray" : "no tray");
        host = {};
        // Has to follow the reset above, which would otherwise undo it.
        host.trayAvailable = tray;
        pauseMicros = 30000;
        served = 0;
        // The two rounds use different names, so the second does not find the file of the first.
        const QString target = Target(tray ? "小米手机助手.zip" : "assistant.zip");
        host.savePaths = {target};
        QPointer<AssistantDownloadWindow> window = Open<AssistantDownloadWindow>();
        EXPECT_EQ(window->windowTitle(), "准备就绪，请选择保存路径");
        EXPECT_EQ(window->size(), QSize(550, 157));
        // The dialog is waited for here, not expected as soon as Open() returns. By then the size
        // from the share page's heading is already on display.
        ASSERT_TRUE(WaitFor([&] { return !host.saveDialogs.empty(); }));
        EXPECT_EQ(Text(window, "标签10"), "0.6M");
        EXPECT_EQ(host.saveDialogs[0].fileName, "小米手机助手");
        auto* option = window->findChild<QCheckBox*>("选择框1");
        EXPECT_FALSE(option->isEnabled());

        Button(window, "按钮1")->click();
        ASSERT_TRUE(WaitFor([&] { return served > 0; }));
        EXPECT_EQ(Text(window, "标签5"), "状态：下载中");
        // The engine's task is looked up by the name of the window class.
        EXPECT_EQ(state.engines.Task("AssistantDownloadWindow").connections, 20);
        EXPECT_EQ(Timer(window, "时钟5")->interval(), 3000);
        EXPECT_TRUE(option->isEnabled());
        ASSERT_TRUE(WaitFor([&] { return Text(window, "标签4") != ""; }));
        // The caption is the speed up to its "秒", three blanks and the percentage.
        const QRegularExpression caption("^\\d+KB/秒   \\d+% $");
        // "512KB/秒   37% " would match, including the blank at the end. The title starts as the
        // ready text and changes once progress is shown, hence the wait.
        ASSERT_TRUE(WaitFor([&] { return caption.match(window->windowTitle()).hasMatch(); }))
            << window->windowTitle().toStdString();

        option->setChecked(true);
        ASSERT_TRUE(WaitFor([&] { return window->isMinimized(); }));
        // The option works as a one-time command: checking it minimises the window, and it is
        // unchecked again afterwards.
        EXPECT_FALSE(option->isChecked());
        if (tray) {
            EXPECT_EQ(host.trayIcons[window.data()], "最小化下载中");
            // While the icon stands in for the window, the window is disabled. The click on the
            // icon has to enable it, restore it and remove the icon. Without a tray the window is
            // minimised and stays enabled.
            EXPECT_FALSE(window->isEnabled());
            EXPECT_EQ(host.balloons, std::vector<QString>{"已最小化到系统托盘"});
            host.ClickTray(window, TrayEvent::Click);
            EXPECT_TRUE(window->isEnabled());
            EXPECT_FALSE(window->isMinimized());
            EXPECT_TRUE(host.trayIcons.empty());
        } else {
            EXPECT_TRUE(window->isEnabled());
            EXPECT_TRUE(host.trayIcons.empty());
            EXPECT_TRUE(host.balloons.empty());
        }
        pauseMicros = 0;
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(host.openedFiles, QStringList{target});
        EXPECT_TRUE(ReadAll(target) == File("/files/2.bin"));
    }
}

}  // namespace
}  // namespace lanyue
