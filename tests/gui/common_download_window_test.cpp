/*
 * Drives the common download window from opening to its end against a local package server, with
 * scripted answers in place of message boxes and save dialogs. A test queues paths and answers in
 * the host first, since OpenFor asks its questions before it returns, then lets events run through
 * WaitFor until a label, a file or the completion window shows the state it needs. The server's
 * pace and byte count let a test catch a transfer half-way. Windows are deleted after closing, so
 * tests hold them in QPointers and check for null.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "completion_window.h"
#include "core/config/endpoints.h"
#include "core/rom/phone_model.h"
#include "gui/download/common_download_window.h"
#include "gui/download/download_complete_window.h"
#include "gui/download/open_common_download_window.h"
#include "gui/download/save_location.h"
#include "gui/host/app_state.h"
#include "gui/rom/model_rom_window.h"
#include "scripted_host.h"
#include "silent_server.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "wait_for.h"

namespace lanyue {
namespace {

// 3150049 bytes: shown as 3 MB, and 192 chunks of 16384 plus 4321, so a whole transfer ends on a
// short chunk.
constexpr size_t kPackageSize = 3 * 1048576 + 4321;

void RunEventsFor(int ms) {
    // The condition is never met, so WaitFor uses up its whole limit and events are handled for
    // that long.
    WaitFor([] { return false; }, ms);
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives an empty array, which differs from the package, so a
    // missing file fails the content checks as well.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A package server honouring Range, paced per chunk so that a download can be caught
// half-way; `served` counts the body bytes it has sent.
class CommonDownloadWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        package.reserve(kPackageSize);
        // The bytes depend on the position, so a piece written at the wrong offset will normally
        // spoil the comparison with the saved file. The content is the same in each test, which
        // keeps its MD5 the same too.
        for (size_t i = 0; i < kPackageSize; ++i)
            package.push_back(static_cast<char>((i * 2654435761u) >> 13));
        server.http.Get(
            "/rom/miui_MI2_3.9.27_update.zip", [this](const httplib::Request& req, httplib::Response& res) {
                {
                    std::lock_guard lock(mutex);
                    // A request without the header is recorded as an empty string, so the list has
                    // one entry per request.
                    ranges.push_back(req.get_header_value("Range"));
                }
                // The handler parses no range itself: httplib works it out and calls the provider
                // with the offset and the length left to send.
                res.set_content_provider(
                    package.size(), "application/zip",
                    [this](size_t offset, size_t length, httplib::DataSink& sink) {
                        const size_t chunk = std::min<size_t>(length, 16384);
                        // Sleeping before each write sets the pace. The value is read anew each
                        // time, so a test can set it to 0 to let a running download rush to its
                        // end.
                        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros.load()));
                        if (!sink.write(package.data() + offset, chunk)) return false;
                        // Counted after the write has succeeded, over all connections together, so
                        // the pieces of a split download add up here.
                        served += chunk;
                        return true;
                    });
            });
        // Packages named with the start of an MD5, matching or not.
        server.http.Get(R"(/rom/miui_MI2_3\.11\.\d+_[0-9a-f]{10}_4\.1\.zip)",
                        [this](const httplib::Request&, httplib::Response& res) {
                            res.set_content(package, "application/zip");
                        });
        // Missing, said only after a while.
        server.http.Get("/rom/missing-later.zip", [](const httplib::Request&, httplib::Response& res) {
            // The delay gives the test time to bring a window to the front before the failure
            // arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            res.status = 404;
        });
        server.http.Get("/rom/missing.zip",
                        [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        // Missing until `flakyServes` is set, then the package.
        server.http.Get("/rom/flaky.zip", [this](const httplib::Request&, httplib::Response& res) {
            // Looked at once per request: setting the flag does not help a request already
            // refused, so the window needs a new start. These bytes are not added to served.
            if (!flakyServes) {
                res.status = 404;
                return;
            }
            res.set_content_provider(
                package.size(), "application/zip",
                [this](size_t offset, size_t length, httplib::DataSink& sink) {
                    const size_t chunk = std::min<size_t>(length, 16384);
                    std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros.load()));
                    return sink.write(package.data() + offset, chunk);
                });
        });
        // The package until about half of it has gone out, then nothing more: running answers
        // break off and every later request is refused.
        server.http.Get("/rom/breaks.zip", [this](const httplib::Request&, httplib::Response& res) {
            // The limit is 1575024 bytes over all connections, so served must be 0 before such a
            // download; a high count left from an earlier one would have it refused at once.
            if (served >= kPackageSize / 2) {
                res.status = 404;
                return;
            }
            res.set_content_provider(package.size(), "application/zip",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         // Checked again for each chunk, because answers begun
                                         // below the limit would otherwise run to their end.
                                         // Returning false breaks the answer off before the
                                         // announced length is reached.
                                         if (served >= kPackageSize / 2) return false;
                                         const size_t chunk = std::min<size_t>(length, 16384);
                                         if (!sink.write(package.data() + offset, chunk)) return false;
                                         served += chunk;
                                         return true;
                                     });
        });
        server.http.set_keep_alive_timeout(1);  // lets the server stop quickly
        server.Start();
        // Model windows opened here read their (absent) list pages from this server.
        Endpoints endpoints;
        endpoints.romSite = server.Base();
        endpoints.updatePage = server.Url("/update");
        SetActiveEndpoints(endpoints);
    }
    void TearDown() override {
        SetActiveEndpoints({});
        // The windows were built on the fixture's host and state, which are destroyed after
        // TearDown, so leftovers go here. Completion windows are not looked for: a test that keeps
        // one deletes it itself.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<CommonDownloadWindow*>(widget) || qobject_cast<ModelRomWindow*>(widget))
                delete widget;
        }
    }

    QString PackageUrl() const {
        return QString::fromStdString(server.Url("/rom/miui_MI2_3.9.27_update.zip"));
    }
    QString Target(const char* name = "ROM.zip") const { return QString::fromStdString(dir.File(name)); }

    QPointer<CommonDownloadWindow> OpenFor(const QString& url,
                                           const QString& fileName = "MI2_3.9.27_update") {
        // The host must already hold the path and the answers. The QPointer turns null once the
        // window is deleted, which is how the tests see that it has gone.
        return OpenCommonDownloadWindow(host, state, {url, "zip", "*.zip|*.*.zip", fileName});
    }

    static QString Text(QWidget* window, const char* name) {
        auto* label = window->findChild<QLabel*>(QString::fromUtf8(name));
        EXPECT_NE(label, nullptr) << name;
        return label ? label->text() : QString();
    }
    static QAbstractButton* Button(QWidget* window, const char* name) {
        // Null when there is no such child, with no message of its own, unlike Text.
        return window->findChild<QAbstractButton*>(QString::fromUtf8(name));
    }
    static QTimer* Timer(QWidget* window, const char* name) {
        return window->findChild<QTimer*>(QString::fromUtf8(name));
    }
    // The path the window shows, the one it downloads to.
    static QString SavePath(QWidget* window) { return window->findChild<QLineEdit*>("编辑框1")->text(); }
    static bool Failed(QWidget* window) { return Text(window, "标签5") == "状态：下载失败"; }
    // The whole file is at `path` and the completion test has passed: neither of its timers runs.
    static bool Completed(QWidget* window, const QString& path) {
        return QFileInfo(path).size() == static_cast<qint64>(kPackageSize) &&
               !Timer(window, "时钟5")->isActive() && !Timer(window, "时钟6")->isActive();
    }

    std::vector<std::string> RangesFrom(size_t first) {
        std::lock_guard lock(mutex);
        // Taking the length before an action and passing it here afterwards gives the requests
        // made since. The min turns an index beyond the end into an empty result.
        return {ranges.begin() + static_cast<std::ptrdiff_t>(std::min(first, ranges.size())), ranges.end()};
    }

    // Filled before the server starts and not changed afterwards, so the handlers read it without
    // the lock.
    std::string package;
    std::mutex mutex;
    std::vector<std::string> ranges;  // the Range header of every package request, in order
    // Microseconds slept per chunk of 16384 bytes: 30000 holds one connection to about 546000
    // bytes a second, 0 removes the limit.
    std::atomic<long> pauseMicros{0};
    std::atomic<size_t> served{0};
    std::atomic<bool> flakyServes{false};
    // Declared after the data its handlers use, so it is destroyed before them.
    test::TestServer server;
    test::ScriptedHost host;
    AppState state;
    test::TempDir dir;
};

TEST_F(CommonDownloadWindowTest, StartsWithTheDesignTimersAndThePlaceholderPath) {
    // Built directly and not through OpenFor, so nothing has been asked or started and the checks
    // see a new window.
    CommonDownloadWindow window(host, state, {});
    EXPECT_EQ(window.windowTitle(), "正在下载");
    EXPECT_EQ(window.findChild<QLineEdit*>("编辑框1")->text(), "请选择保存路径后再按开始下载");
    const struct {
        const char* name;
        int period;  // 0: stopped
    } timers[] = {{"时钟1", 0}, {"时钟2", 1000}, {"时钟3", 100}, {"时钟4", 0}, {"时钟5", 0}, {"时钟6", 0}};
    for (const auto& t : timers) {
        QTimer* timer = Timer(&window, t.name);
        ASSERT_NE(timer, nullptr) << t.name;
        // One check covers both cases: a period of 0 demands a stopped timer, and the interval is
        // compared just for the running ones.
        EXPECT_EQ(timer->isActive(), t.period > 0) << t.name;
        if (t.period > 0) {
            EXPECT_EQ(timer->interval(), t.period) << t.name;
        }
    }
    EXPECT_FALSE(Button(&window, "按钮3")->isEnabled());
    // isVisible would be false for any child of a window not yet shown; isVisibleTo tells whether
    // the label itself is hidden.
    EXPECT_FALSE(window.findChild<QLabel*>("标签7")->isVisibleTo(&window));
    EXPECT_FALSE(window.findChild<QLabel*>("标签8")->isVisibleTo(&window));

    // The status label blinks: 100 ms hidden, 100 ms shown.
    window.show();
    QLabel* status = window.findChild<QLabel*>("标签5");
    // Two timers hand over to each other: hiding the label stops 时钟3 and starts 时钟4, showing it
    // does the reverse. The timers are checked straight after the wait, before further events can
    // flip them.
    ASSERT_TRUE(WaitFor([&] { return !status->isVisible(); }));
    EXPECT_TRUE(Timer(&window, "时钟4")->isActive());
    EXPECT_FALSE(Timer(&window, "时钟3")->isActive());
    ASSERT_TRUE(WaitFor([&] { return status->isVisible(); }));
    EXPECT_TRUE(Timer(&window, "时钟3")->isActive());
    EXPECT_FALSE(Timer(&window, "时钟4")->isActive());
}

TEST_F(CommonDownloadWindowTest, DownloadsShowsTheFiguresAndOffersToOpenTheFile) {
    pauseMicros = 40000;  // about 400 KB/s per connection: long enough to watch
    const QString target = Target();
    host.savePaths = {target};
    QPointer<CommonDownloadWindow> window = OpenFor(PackageUrl());
    ASSERT_FALSE(window.isNull());
    // The prompt was raised inside OpenFor, so no wait is needed. It takes entry 0 in
    // host.messages, which is why other tests look for their question at entry 1.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "请选择保存位置!");
    EXPECT_EQ(host.messages[0].flags, MessageFlags::Ok);
    EXPECT_EQ(host.messages[0].title, "");
    EXPECT_EQ(window->findChild<QLineEdit*>("编辑框1")->text(), target);
    EXPECT_EQ(Text(window, "标签5"), "状态：下载中");
    EXPECT_TRUE(Timer(window, "时钟1")->isActive());
    // 2000 after a first start; the resume test expects 5000 for the same timer.
    EXPECT_EQ(Timer(window, "时钟5")->interval(), 2000);
    EXPECT_FALSE(Button(window, "按钮1")->isVisible());

    QPointer<DownloadCompleteWindow> complete;
    test::OnCompletionWindow(host, [&](DownloadCompleteWindow* w) {
        complete = w;
        w->show();
    });
    // The window goes away once the download is complete, so the null test has to come before Text
    // reads from it.
    ASSERT_TRUE(WaitFor([&] { return window.isNull() || Text(window, "标签1") == "文件大小：3 MB"; }));
    ASSERT_FALSE(window.isNull()) << "finished before a figure could be seen";
    ASSERT_TRUE(WaitFor([&] {
        // Both halves matter: a figure other than 0 MB shows that the texts were refreshed, and
        // served below the package size shows that the download was still under way.
        return window.isNull() || (Text(window, "标签2") != "已下载 0 MB" && served < kPackageSize);
    }));
    if (!window.isNull()) {
        EXPECT_TRUE(Text(window, "标签2").startsWith("已下载 ")) << Text(window, "标签2").toStdString();
        EXPECT_TRUE(Text(window, "标签3").startsWith("剩余：")) << Text(window, "标签3").toStdString();
        EXPECT_TRUE(Text(window, "标签4").startsWith("下载速度：")) << Text(window, "标签4").toStdString();
        EXPECT_TRUE(Text(window, "标签4").endsWith("KB/秒 "));
        EXPECT_TRUE(Text(window, "标签6").startsWith("剩余时间："));
        EXPECT_EQ(Text(window, "标签7"), "3");
        EXPECT_TRUE(Text(window, "透明标签1").endsWith("% "));
    }

    ASSERT_TRUE(WaitFor([&] { return !complete.isNull(); }));
    EXPECT_TRUE(WaitFor([&] { return window.isNull(); }));
    // Compared as a bool, so a mismatch reports just that and not the bytes of the two arrays.
    EXPECT_TRUE(ReadAll(target) == QByteArray::fromStdString(package));
    // Kept with its trailing separator; the folder button clicked below opens exactly this string.
    EXPECT_EQ(state.lastDownloadFolder, QString::fromStdString(dir.Path().string()) + QDir::separator());
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].text, "下载完毕，请选择打开方式");
    EXPECT_EQ(host.notices[0].durationMs, 3000);
    EXPECT_EQ(host.notices[0].closing, SlideClose::Fade);

    EXPECT_EQ(complete->windowTitle(), "下载完成");
    complete->findChild<QPushButton*>("按钮1")->click();
    complete->findChild<QPushButton*>("按钮2")->click();
    complete->findChild<QPushButton*>("按钮1")->click();
    EXPECT_TRUE(complete->isVisible());  // stays open after either click
    EXPECT_EQ(host.openedFiles, QStringList({target, state.lastDownloadFolder, target}));
    // It stays open after the clicks and TearDown does not look for it, so it is deleted here.
    delete complete.data();
}

TEST_F(CommonDownloadWindowTest, PauseFreezesTheFiguresAndResumeContinuesWhereItStopped) {
    pauseMicros = 60000;
    const QString target = Target();
    host.savePaths = {target};
    QPointer<CommonDownloadWindow> window = OpenFor(PackageUrl());
    bool completed = false;
    test::OnCompletionWindow(host, [&](DownloadCompleteWindow* w) {
        completed = true;
        delete w;
    });
    // A third of the package is 1050016 bytes, enough for the resume to have something on disk to
    // build on, with the larger part still to come.
    ASSERT_TRUE(WaitFor([&] { return served > kPackageSize / 3 && Text(window, "标签2") != "已下载 0 MB"; }));

    Button(window, "按钮2")->click();
    EXPECT_EQ(Text(window, "标签5"), "状态：已暂停");
    EXPECT_EQ(Text(window, "标签4"), "下载速度：0KB/秒");
    EXPECT_EQ(Text(window, "标签6"), "剩余时间：0秒");
    EXPECT_EQ(Text(window, "标签5"), "状态：已暂停");
    EXPECT_FALSE(Button(window, "按钮2")->isEnabled());
    EXPECT_TRUE(Button(window, "按钮3")->isEnabled());
    // With these stopped, the figures are not refreshed and the completion test does not run
    // during the pause.
    for (const char* name : {"时钟1", "时钟2", "时钟5", "时钟6"})
        EXPECT_FALSE(Timer(window, name)->isActive()) << name;
    const QString size = Text(window, "标签1");
    const QString done = Text(window, "标签2");
    // Taken before the wait, so a request sent while paused would also be held to the range check
    // below.
    const size_t requestsBeforeResume = RangesFrom(0).size();
    // Longer than the 1000 ms period of 时钟2, so a timer that still ran would have ticked within
    // the wait.
    RunEventsFor(1300);
    EXPECT_EQ(Text(window, "标签1"), size);
    EXPECT_EQ(Text(window, "标签2"), done);
    EXPECT_EQ(Text(window, "标签4"), "下载速度：0KB/秒");
    EXPECT_FALSE(completed);

    pauseMicros = 0;
    Button(window, "按钮3")->click();
    EXPECT_EQ(Text(window, "标签5"), "状态：下载中");
    EXPECT_TRUE(Button(window, "按钮2")->isEnabled());
    EXPECT_FALSE(Button(window, "按钮3")->isEnabled());
    EXPECT_EQ(Timer(window, "时钟5")->interval(), 5000);
    ASSERT_TRUE(WaitFor([&] { return completed; }));
    EXPECT_TRUE(ReadAll(target) == QByteArray::fromStdString(package));
    // Every request after the resume asks for a range behind bytes already on disk.
    const std::vector<std::string> resumed = RangesFrom(requestsBeforeResume);
    ASSERT_FALSE(resumed.empty());
    for (const std::string& range : resumed) {
        // rfind with position 0 tests a prefix. bytes=1048576-2097151 passes both checks,
        // bytes=0-1048575 fails the second, and a request without a range fails the first.
        EXPECT_EQ(range.rfind("bytes=", 0), 0u) << range;
        EXPECT_NE(range.rfind("bytes=0-", 0), 0u) << "the resumed download started over";
    }
}

// The stop question: No leaves the download running, Yes stops it and closes the window.
// Closing the window directly stops it as well. The partial file stays either way.
TEST_F(CommonDownloadWindowTest, StopAndCloseEndTheTaskAndLeaveThePartialFile) {
    for (bool viaStopButton : {true, false}) {
        SCOPED_TRACE(viaStopButton ? "stop button" : "close");
        pauseMicros = 30000;
        // Both rounds share one fixture, so the count and the message list start afresh. Each
        // round also has a file name of its own, which keeps the first partial file out of the
        // second.
        served = 0;
        host.messages.clear();
        const QString target = Target(viaStopButton ? "stopped.zip" : "closed.zip");
        host.savePaths = {target};
        QPointer<CommonDownloadWindow> window = OpenFor(PackageUrl());
        const QString partial = target + ".part";
        ASSERT_TRUE(WaitFor([&] { return served > 200000 && QFile::exists(partial); }));
        if (viaStopButton) {
            // The No goes through 图形按钮2 and the Yes through 按钮4, so both ways to the stop question
            // are covered.
            host.messageAnswers = {Answer::No};
            Button(window, "图形按钮2")->click();
            ASSERT_EQ(host.messages.size(), 2u);
            EXPECT_EQ(host.messages[1].text, "确定要中止下载吗");
            EXPECT_EQ(host.messages[1].flags, MessageFlags::YesNo);
            EXPECT_EQ(host.messages[1].title, "警告");
            EXPECT_EQ(Text(window, "标签5"), "状态：下载中");
            host.messageAnswers = {Answer::Yes};
            Button(window, "按钮4")->click();
        } else {
            window->close();
        }
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        const size_t servedAfterStop = served;
        RunEventsFor(300);
        // Chunks being sent when the task ended may still be counted, and 200000 bytes leave room
        // for about twelve. At this pace one connection sends some ten chunks during the wait, so
        // a download going on over several connections would pass the limit.
        EXPECT_LT(served - servedAfterStop, 200000u) << "the task kept running";
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_TRUE(QFile::exists(partial));
        EXPECT_FALSE(ReadAll(partial) == QByteArray::fromStdString(package));
    }
}

// A download that ends while "确定要中止下载吗" is open: the window stays until the answer,
// a Yes stops nothing and says so, and the completion is shown after the answer.
TEST_F(CommonDownloadWindowTest, ADownloadEndingUnderTheStopQuestionCompletesAfterTheAnswer) {
    for (Answer answer : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(answer == Answer::Yes ? "yes" : "no");
        pauseMicros = 20000;
        served = 0;
        host.messages.clear();
        const QString target = Target(answer == Answer::Yes ? "yes.zip" : "no.zip");
        host.savePaths = {target};
        QPointer<CommonDownloadWindow> window = OpenFor(PackageUrl());
        QPointer<DownloadCompleteWindow> complete;
        test::OnCompletionWindow(host, [&](DownloadCompleteWindow* w) {
            complete = w;
            w->show();
        });
        ASSERT_TRUE(WaitFor([&] { return served > 100000; }));

        bool windowStayed = false;
        bool completionWaited = false;
        host.messageAnswers = {answer};
        // Called from inside the stop question, so this code runs while the click on 按钮4 has not
        // returned. WaitFor handles events meanwhile, as an open message box would.
        host.onMessage = [&](const test::ScriptedHost::Message& message) {
            if (message.text != "确定要中止下载吗") return;
            host.onMessage = nullptr;
            // The person leaves the box open until the download has ended and passed its test.
            pauseMicros = 0;
            WaitFor([&] { return window.isNull() || Completed(window, target); });
            // Time for a window that does not wait for the answer to close or to offer its
            // completion, which the two flags would then show.
            RunEventsFor(100);
            windowStayed = !window.isNull() && window->isVisible();
            completionWaited = complete.isNull();
        };
        Button(window, "按钮4")->click();
        // The click has returned, so the flags are final. Both start as false, so these checks
        // also fail when the question was not asked at all.
        EXPECT_TRUE(windowStayed);
        EXPECT_TRUE(completionWaited);
        ASSERT_TRUE(WaitFor([&] { return !complete.isNull(); }));
        EXPECT_TRUE(WaitFor([&] { return window.isNull(); }));
        // The save prompt and the stop question make two; Yes adds the note that there was nothing
        // to stop.
        ASSERT_EQ(host.messages.size(), answer == Answer::Yes ? 3u : 2u);
        if (answer == Answer::Yes) {
            EXPECT_EQ(host.messages[2].text, "下载已完成，无需中止");
            EXPECT_EQ(host.messages[2].flags, MessageFlags::Information);
            EXPECT_EQ(host.messages[2].title, "提示");
        }
        EXPECT_TRUE(ReadAll(target) == QByteArray::fromStdString(package));
        delete complete.data();
    }
}

// A finished package at the chosen path stays whole until its replacement is: closing the
// window half-way leaves it as it was, beside the partial file.
TEST_F(CommonDownloadWindowTest, AFinishedFileStaysUntilItsReplacementIsWhole) {
    const QString target = Target("MI2_3.11.22_update.zip");
    // 777 bytes shorter than the package and made of one letter, so neither its size nor its
    // content can pass for the new download.
    const QByteArray finished(kPackageSize - 777, 'f');
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(finished);
    }
    pauseMicros = 30000;
    host.savePaths = {target};
    QPointer<CommonDownloadWindow> window = OpenFor(PackageUrl(), "MI2_3.11.22_update");
    ASSERT_EQ(host.saveDialogs.size(), 1u);
    EXPECT_EQ(host.saveDialogs[0].fileName, "MI2_3.11.22_update.zip");
    ASSERT_TRUE(WaitFor([&] { return served > 200000 && QFile::exists(target + ".part"); }));
    EXPECT_TRUE(ReadAll(target) == finished);
    window->close();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(ReadAll(target) == finished);

    // Downloaded again to the same name (starting over): replaced only once whole.
    pauseMicros = 0;
    host.savePaths = {target};
    // Ok is for the save prompt, No for the offer to continue the partial file left above, which
    // makes this download start over. The full name came from the dialog, so no overwrite question
    // stands between them.
    host.messageAnswers = {Answer::Ok, Answer::No};
    QPointer<CommonDownloadWindow> again = OpenFor(PackageUrl(), "MI2_3.11.22_update");
    bool completed = false;
    test::OnCompletionWindow(host, [&](DownloadCompleteWindow* w) {
        completed = true;
        delete w;
    });
    ASSERT_TRUE(WaitFor([&] { return completed; }));
    EXPECT_TRUE(ReadAll(target) == QByteArray::fromStdString(package));
    EXPECT_FALSE(QFile::exists(target + ".part"));
}

// A typed name with a dot gets its extension after the dialog has closed; an existing file of
// that name is asked about here. No goes back to the dialog, offering the full name.
TEST_F(CommonDownloadWindowTest, TheOverwriteQuestionIsAboutTheNameThatIsWritten) {
    const QString written = Target("MI2_3.11.22_update.zip");
    {
        QFile old(written);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("finished");
    }
    const QString other = Target("other.zip");
    // The first name comes without .zip, so the name that is written is one the dialog did not
    // see. Answering No brings the dialog back, and it then takes other.zip.
    host.savePaths = {Target("MI2_3.11.22_update"), other};
    host.messageAnswers = {Answer::Ok, Answer::No};
    QPointer<CommonDownloadWindow> window = OpenFor(PackageUrl(), "MI2_3.11.22_update");
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text, "MI2_3.11.22_update.zip 已存在，要替换吗？");
    EXPECT_EQ(host.messages[1].flags, MessageFlags::YesNo);
    ASSERT_EQ(host.saveDialogs.size(), 2u);
    EXPECT_EQ(host.saveDialogs[1].fileName, "MI2_3.11.22_update.zip");
    EXPECT_EQ(SavePath(window), other);
    EXPECT_EQ(ReadAll(written), "finished");
    window->close();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));

    // Yes keeps the name; a name the dialog saw whole is not asked about again.
    for (const QString& chosen : {Target("MI2_3.11.22_update"), written}) {
        host.messages.clear();
        host.saveDialogs.clear();
        host.savePaths = {chosen};
        host.messageAnswers = {Answer::Ok, Answer::Yes};
        QPointer<CommonDownloadWindow> yes = OpenFor(PackageUrl(), "MI2_3.11.22_update");
        EXPECT_EQ(host.saveDialogs.size(), 1u);
        const bool asked = std::any_of(host.messages.begin(), host.messages.end(),
                                       [](const auto& m) { return m.text.endsWith("已存在，要替换吗？"); });
        EXPECT_EQ(asked, chosen != written);
        EXPECT_EQ(SavePath(yes), written);
        yes->close();
        ASSERT_TRUE(WaitFor([&] { return yes.isNull(); }));
    }
}

TEST_F(CommonDownloadWindowTest, AnUnchosenPathAsksWhetherToCancel) {
    const struct {
        const char* what;
        // Used up in order, one per dialog. An empty entry or an empty list means a cancelled
        // dialog, and @target is swapped for the real path in the loop.
        QStringList paths;
        std::deque<Answer> answers;
        bool starts;
    } cases[] = {
        // The first answer closes "请选择保存位置!".
        {"cancelled, Yes", {}, {Answer::Ok, Answer::Yes}, false},
        {"network share, Yes", {"//server/share/ROM.zip"}, {Answer::Ok, Answer::Yes}, false},
        {"relative path, Yes", {"ROM.zip"}, {Answer::Ok, Answer::Yes}, false},
        {"cancelled, No, then chosen", {"", "@target"}, {Answer::Ok, Answer::No}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.clear();
        host.saveDialogs.clear();
        const QString target = Target();
        // No file from an earlier round may stand at the path, as the check below that none was
        // written depends on it.
        QFile::remove(target);
        host.savePaths.clear();
        for (const QString& p : c.paths) host.savePaths.push_back(p == "@target" ? target : p);
        host.messageAnswers = c.answers;
        pauseMicros = 0;
        QPointer<CommonDownloadWindow> window = OpenFor(PackageUrl());
        ASSERT_GE(host.messages.size(), 2u);
        EXPECT_EQ(host.messages[1].text, "是否取消下载");
        EXPECT_EQ(host.messages[1].flags, MessageFlags::YesNoInformation);
        EXPECT_EQ(host.messages[1].title, "提示");
        if (c.starts) {
            ASSERT_FALSE(window.isNull());
            // No reopens the dialog, so there are two of them, and the second one delivers the
            // target.
            EXPECT_EQ(host.saveDialogs.size(), 2u);
            EXPECT_EQ(SavePath(window), target);
            EXPECT_EQ(Text(window, "标签5"), "状态：下载中");
            window->close();
        } else {
            EXPECT_TRUE(WaitFor([&] { return window.isNull(); }));
            EXPECT_FALSE(QFile::exists(target));
        }
        WaitFor([&] { return window.isNull(); });
    }
}

TEST_F(CommonDownloadWindowTest, ChoosingAPathReplacesAnOldFileThere) {
    const QString target = Target();
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // 5000 bytes longer than the package: writing over it in place without cutting it would
        // leave a tail, and the comparison would fail.
        old.write(QByteArray(kPackageSize + 5000, 'x'));
    }
    host.savePaths = {target};
    QPointer<CommonDownloadWindow> window = OpenFor(PackageUrl());
    bool completed = false;
    test::OnCompletionWindow(host, [&](DownloadCompleteWindow* w) {
        completed = true;
        delete w;
    });
    ASSERT_TRUE(WaitFor([&] { return completed; }));
    EXPECT_TRUE(ReadAll(target) == QByteArray::fromStdString(package));
}

TEST_F(CommonDownloadWindowTest, AFailedDownloadSaysSoAndOffersNoCompletion) {
    const struct {
        const char* what;
        QString url;
    } cases[] = {
        {"404", QString::fromStdString(server.Url("/rom/missing.zip"))},
        {"scheme", "file:///etc/hostname"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.savePaths = {Target("failed.zip")};
        QPointer<CommonDownloadWindow> window = OpenFor(c.url);
        bool completed = false;
        test::OnCompletionWindow(host, [&](DownloadCompleteWindow* w) {
            completed = true;
            delete w;
        });
        ASSERT_TRUE(WaitFor([&] { return Failed(window); }));
        EXPECT_EQ(Text(window, "标签5"), "状态：下载失败");
        for (const char* name : {"时钟1", "时钟2", "时钟5", "时钟6"}) {
            EXPECT_FALSE(Timer(window, name)->isActive()) << name;
        }
        Timer(window, "时钟6")->start(0);  // even a stray tick of the completion test cannot complete it
        RunEventsFor(50);
        Timer(window, "时钟6")->stop();
        EXPECT_FALSE(completed);
        EXPECT_FALSE(window.isNull());
        EXPECT_TRUE(host.notices.empty());
        window->close();
        WaitFor([&] { return window.isNull(); });
    }
}

// A failed download shows what it keeps for a resume, not 0; one that received nothing keeps
// no file at all.
TEST_F(CommonDownloadWindowTest, AFailedDownloadShowsWhatItKeeps) {
    const struct {
        const char* what;
        const char* path;
        bool keeps;
    } cases[] = {
        {"broken half-way", "/rom/breaks.zip", true},
        {"missing", "/rom/missing.zip", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The route for breaks.zip refuses once served reaches half the package, so the count has
        // to start at 0.
        served = 0;
        const QString target = Target("failed.zip");
        host.savePaths = {target};
        QPointer<CommonDownloadWindow> window = OpenFor(QString::fromStdString(server.Url(c.path)));
        ASSERT_TRUE(WaitFor([&] { return Failed(window); }));
        RunEventsFor(1200);  // a stray tick of the 1 s texts would show here
        const QString percentage = Text(window, "透明标签1");
        const QString downloaded = Text(window, "标签2");
        EXPECT_FALSE(QFile::exists(target));
        if (c.keeps) {
            // Takes the digits before the sign: 49% gives 49. A value strictly between 0 and 100
            // means that some of the file is kept but not all of it.
            const int percent = percentage.left(percentage.indexOf('%')).toInt();
            EXPECT_GT(percent, 0) << percentage.toStdString();
            EXPECT_LT(percent, 100) << percentage.toStdString();
            EXPECT_GT(window->findChild<QProgressBar*>("进度条1")->value(), 0);
            EXPECT_NE(downloaded, "已下载 0 MB");
            EXPECT_TRUE(downloaded.startsWith("已下载 ")) << downloaded.toStdString();
            EXPECT_TRUE(QFile::exists(target + ".part"));
            // The control file goes with the .part file: both are there when something is kept,
            // and neither when nothing arrived.
            EXPECT_TRUE(QFile::exists(target + ".lanyue"));
        } else {
            EXPECT_FALSE(QFile::exists(target + ".part"));
            EXPECT_FALSE(QFile::exists(target + ".lanyue"));
        }
        // At 0 % the marker would stand half outside the row: it shows only once inside.
        EXPECT_EQ(window->findChild<QLabel*>("图片框1")->isVisible(), c.keeps);
        window->close();
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        if (!c.keeps) {
            EXPECT_FALSE(QFile::exists(target + ".part"));
            EXPECT_FALSE(QFile::exists(target + ".lanyue"));
        }
        // Both rounds save as failed.zip, so what the first one keeps must not be found by the
        // second.
        QFile::remove(target + ".part");
        QFile::remove(target + ".lanyue");
    }
}

// A download stopped or closed before its first byte leaves no partial or control file.
TEST_F(CommonDownloadWindowTest, ADownloadThatReceivedNothingLeavesNoFiles) {
    test::SilentServer silent;
    for (bool viaStopButton : {true, false}) {
        SCOPED_TRACE(viaStopButton ? "stop button" : "close");
        const QString target = Target(viaStopButton ? "stopped-early.zip" : "closed-early.zip");
        host.savePaths = {target};
        QPointer<CommonDownloadWindow> window = OpenFor(QString::fromStdString(silent.Url("/rom/x.zip")));
        // The download counts as running though no byte has come, so stopping and closing here
        // meet a task that has nothing to keep.
        ASSERT_EQ(Text(window, "标签5"), "状态：下载中");
        if (viaStopButton) {
            host.messageAnswers = {Answer::Yes};
            Button(window, "按钮4")->click();
        } else {
            window->close();
        }
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_FALSE(QFile::exists(target + ".part"));
        EXPECT_FALSE(QFile::exists(target + ".lanyue"));
    }
}

// After a failure the window says why and stays usable: another path, another start.
TEST_F(CommonDownloadWindowTest, AFailedDownloadCanBeRetriedInTheSameWindow) {
    host.savePaths = {Target("first.zip")};
    QPointer<CommonDownloadWindow> window = OpenFor(QString::fromStdString(server.Url("/rom/flaky.zip")));
    bool completed = false;
    test::OnCompletionWindow(host, [&](DownloadCompleteWindow* w) {
        completed = true;
        delete w;
    });
    ASSERT_TRUE(WaitFor([&] { return Failed(window); }));
    QLabel* status = window->findChild<QLabel*>("标签5");
    EXPECT_FALSE(status->toolTip().isEmpty()) << "the reason is on the status line";
    // More than one full blink, which is 100 ms hidden and 100 ms shown.
    RunEventsFor(250);
    EXPECT_TRUE(status->isVisible()) << "the failure must stay readable, not blink";
    ASSERT_TRUE(Button(window, "按钮1")->isVisible());

    // Set before the new start, because the route reads it when a request comes in.
    flakyServes = true;
    const QString second = Target("second.zip");
    host.savePaths = {second};
    // Emits the label's signal as a click on the link would; the dialog it opens takes the second
    // path.
    window->findChild<QLabel*>("超级链接框1")->linkActivated("#");
    EXPECT_EQ(window->findChild<QLineEdit*>("编辑框1")->text(), second);
    Button(window, "按钮1")->click();
    EXPECT_EQ(status->text(), "状态：下载中");
    EXPECT_TRUE(status->toolTip().isEmpty());
    EXPECT_TRUE(Button(window, "按钮2")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return completed; }));
    EXPECT_TRUE(ReadAll(second) == QByteArray::fromStdString(package));
}

// 暂停下载 takes the place of 开始下载: the second click of a double-click on 开始下载 does
// not pause; a click after the double-click interval does.
TEST_F(CommonDownloadWindowTest, TheSecondClickOfADoubleClickOnStartDoesNotPause) {
    host.savePaths = {Target("double.zip")};
    QPointer<CommonDownloadWindow> window = OpenFor(QString::fromStdString(server.Url("/rom/flaky.zip")));
    test::OnCompletionWindow(host, [](DownloadCompleteWindow* w) { delete w; });
    ASSERT_TRUE(WaitFor([&] { return Failed(window); }));
    flakyServes = true;
    // Slow enough for the download to be still running when the double-click interval is over, so
    // that there is something left to pause.
    pauseMicros = 30000;
    QTest::mouseClick(Button(window, "按钮1"), Qt::LeftButton);
    QTest::mouseClick(Button(window, "按钮2"), Qt::LeftButton);
    EXPECT_EQ(Text(window, "标签5"), "状态：下载中");
    EXPECT_TRUE(Button(window, "按钮2")->isEnabled());
    // 50 ms past the interval, so the next click counts as one of its own.
    RunEventsFor(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(Button(window, "按钮2"), Qt::LeftButton);
    EXPECT_EQ(Text(window, "标签5"), "状态：已暂停");
    window->close();
    WaitFor([&] { return window.isNull(); });
}

// A default name with a dot in it still gets the package's extension; a name that has it keeps it.
TEST_F(CommonDownloadWindowTest, TheChosenNameGetsTheExtensionOfTheFilter) {
    // In MI2_JLB22.0_update the text after the dot is not the package's extension, so .zip is
    // added. ROM.ZIP already has it, as upper and lower case count the same, and keeps its
    // spelling.
    const struct {
        const char* chosen;
        const char* suffix;
        const char* saved;
    } cases[] = {
        {"MI2_JLB22.0_update", "zip", "MI2_JLB22.0_update.zip"},
        {"MI2_JLB22.0_update.zip", "zip", "MI2_JLB22.0_update.zip"},
        {"ROM.ZIP", "zip", "ROM.ZIP"},
        {"MI2_JLB22.0_20130624", "exe", "MI2_JLB22.0_20130624.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        host.savePaths = {Target(c.chosen)};
        // arg replaces both places: zip gives *.zip|*.*.zip, the same filter that OpenFor passes.
        const DownloadRequest request{PackageUrl(), c.suffix, QString("*.%1|*.*.%1").arg(c.suffix),
                                      "MI2_JLB22.0_update"};
        QPointer<CommonDownloadWindow> window = OpenCommonDownloadWindow(host, state, request);
        ASSERT_FALSE(window.isNull());
        EXPECT_EQ(SavePath(window), Target(c.saved));
        window->close();
        WaitFor([&] { return window.isNull(); });
    }
}

// Save dialogs open on an existing absolute folder: the download folder, else the home folder.
TEST_F(CommonDownloadWindowTest, TheDialogOpensOnAFolderThatExists) {
    // Qt finds the home and download folders through these variables, so both are pointed into an
    // empty temp folder and the machine's own settings stay out. They belong to the whole process,
    // hence the copies for putting them back.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    test::TempDir home;
    const QString homePath = QString::fromStdString(home.Path().string());
    qputenv("HOME", home.Path().string().c_str());
    qputenv("XDG_CONFIG_HOME", home.File(".config").c_str());
    QStringList offered;
    for (bool withDownloads : {false, true}) {
        if (withDownloads) QDir(homePath).mkdir("Downloads");
        host.saveDialogs.clear();
        // No path is queued, so the dialog counts as cancelled, and Yes to the cancel question
        // closes the window. What matters here is the folder the dialog opened on.
        host.messageAnswers = {Answer::Ok, Answer::Yes};
        QPointer<CommonDownloadWindow> window = OpenFor(PackageUrl());
        ASSERT_EQ(host.saveDialogs.size(), 1u);
        offered << host.saveDialogs[0].initialFolder;
        WaitFor([&] { return window.isNull(); });
    }
    qputenv("HOME", oldHome);
    // qgetenv gives a null array for a variable that is not set. Writing that back would leave it
    // set to an empty value, so it is removed instead.
    if (oldConfig.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    EXPECT_EQ(offered, QStringList({homePath, homePath + "/Downloads"}));
}

// Windows open at the same time drive engines of their own; a later window downloads on a freed one.
TEST_F(CommonDownloadWindowTest, WindowsOpenTogetherEachGetTheirFile) {
    pauseMicros = 2000;
    const QString first = Target("first.zip");
    const QString second = Target("second.zip");
    int completed = 0;
    // Both windows report to one counter, so the order in which they finish does not matter.
    auto count = [&](DownloadCompleteWindow* w) {
        ++completed;
        delete w;
    };
    host.savePaths = {first};
    QPointer<CommonDownloadWindow> a = OpenFor(PackageUrl());
    test::OnCompletionWindow(host, count);
    host.savePaths = {second};
    QPointer<CommonDownloadWindow> b = OpenFor(PackageUrl());
    test::OnCompletionWindow(host, count);
    ASSERT_TRUE(WaitFor([&] { return completed == 2; }));
    EXPECT_TRUE(ReadAll(first) == QByteArray::fromStdString(package));
    EXPECT_TRUE(ReadAll(second) == QByteArray::fromStdString(package));
    // Both windows must be gone before the third opens, so that it starts after their downloads
    // have ended.
    ASSERT_TRUE(WaitFor([&] { return a.isNull() && b.isNull(); }));

    host.savePaths = {Target("third.zip")};
    QPointer<CommonDownloadWindow> c = OpenFor(PackageUrl());
    test::OnCompletionWindow(host, count);
    ASSERT_TRUE(WaitFor([&] { return completed == 3; }));
    EXPECT_TRUE(ReadAll(Target("third.zip")) == QByteArray::fromStdString(package));
}

TEST_F(CommonDownloadWindowTest, MinimiseToTrayAndBack) {
    pauseMicros = 30000;
    host.savePaths = {Target()};
    QPointer<CommonDownloadWindow> window = OpenFor(PackageUrl());
    Button(window, "图形按钮1")->click();
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(host.trayIcons.count(window.data()), 1u);
    EXPECT_EQ(host.trayIcons[window.data()], "最小化托盘下载中");
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].text, "最小化托盘下载中");
    EXPECT_EQ(host.notices[0].durationMs, 2000);
    EXPECT_EQ(host.notices[0].closing, SlideClose::Shrink);
    ASSERT_EQ(host.balloons.size(), 1u);
    EXPECT_EQ(host.balloons[0], "已最小化到系统托盘");
    EXPECT_EQ(Text(window, "标签5"), "状态：下载中");

    // A single click is what brings the window back; the double click before it shows that the
    // other event leaves the window hidden.
    host.ClickTray(window, TrayEvent::DoubleClick);
    EXPECT_FALSE(window->isVisible());
    host.ClickTray(window, TrayEvent::Click);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(host.trayIcons.count(window.data()), 1u);  // the icon stays

    // Closing can delete the window and turn the QPointer null, so the address is kept. It serves
    // as a map key and is not dereferenced.
    QWidget* raw = window.data();
    window->close();
    EXPECT_EQ(host.trayIcons.count(raw), 0u);
}

// Without a tray a hidden window could not come back: it is minimised and stays usable.
TEST_F(CommonDownloadWindowTest, WithoutATrayTheWindowIsOnlyMinimised) {
    pauseMicros = 30000;
    // With no tray there must be no icon and no balloon either, as both would point to a place
    // where the window cannot be found.
    host.trayAvailable = false;
    host.savePaths = {Target()};
    QPointer<CommonDownloadWindow> window = OpenFor(PackageUrl());
    Button(window, "图形按钮1")->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(host.trayIcons.empty());
    EXPECT_TRUE(host.balloons.empty());
    EXPECT_EQ(Text(window, "标签5"), "状态：下载中");
    window->close();
}

TEST_F(CommonDownloadWindowTest, TheXiaomiModelWindowsStepAsideWhileTheRedmiOnesStay) {
    std::vector<ModelRomWindow*> models;
    for (const PhoneModel& model : PhoneModels()) {
        // Left to TearDown, which deletes the ModelRomWindows among the top-level widgets.
        auto* window = new ModelRomWindow(host, state, nullptr, model);
        window->show();
        models.push_back(window);
    }
    pauseMicros = 30000;
    host.savePaths = {Target()};
    QPointer<CommonDownloadWindow> window = OpenFor(PackageUrl());
    for (ModelRomWindow* model : models) {
        // The model's name decides whether its window stays; the id is printed to tell which one
        // failed.
        EXPECT_EQ(model->isVisible(), model->Model().name == "红米") << model->Model().id;
    }
    window->close();
    // Checked without a wait: the windows must be back by the time close returns.
    for (ModelRomWindow* model : models) EXPECT_TRUE(model->isVisible()) << model->Model().id;
}

TEST_F(CommonDownloadWindowTest, TheDialogGetsABareFileName) {
    // Folders are cut off at either kind of slash, and so is a drive prefix: C:boot.ini becomes
    // boot.ini, which then gets .zip. A name without a dot is offered as it is. Where just a
    // folder or two dots are given, no name is left and the offer is empty.
    const struct {
        const char* given;
        const char* offered;
    } cases[] = {
        // A dotted name is offered with the extension that will be written.
        {"MI2_3.9.27_update", "MI2_3.9.27_update.zip"},
        {"MI2_update", "MI2_update"},
        {"../../.bashrc", ".bashrc.zip"},
        {"a/b\\c.zip", "c.zip"},
        {"..", ""},
        {"/etc/", ""},
        {"C:boot.ini", "boot.ini.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        host.saveDialogs.clear();
        // With no path to choose, the dialog is cancelled and the Yes closes the window, so each
        // case opens one dialog and downloads nothing.
        host.savePaths = {};
        host.messageAnswers = {Answer::Ok, Answer::Yes};
        QPointer<CommonDownloadWindow> window = OpenFor(PackageUrl(), QString::fromUtf8(c.given));
        ASSERT_EQ(host.saveDialogs.size(), 1u);
        EXPECT_EQ(host.saveDialogs[0].fileName, QString::fromUtf8(c.offered));
        WaitFor([&] { return window.isNull(); });
    }
}

// A package named with the start of its MD5 is checked once it is whole, whatever name it was
// saved under; a mismatch offers a new download of the same package.
TEST_F(CommonDownloadWindowTest, ThePackageIsCheckedAgainstTheMd5InItsName) {
    // Worked out from the package itself, so the matching case stays right if the content is
    // changed.
    const std::string md5 =
        QCryptographicHash::hash(QByteArray::fromStdString(package), QCryptographicHash::Md5)
            .toHex()
            .toStdString();
    // Ten hex digits that still fit the route but differ in the first one: 3fa becomes 0fa, and a
    // leading 0 becomes 1.
    const std::string wrong = md5[0] == '0' ? "1" + md5.substr(1, 9) : "0" + md5.substr(1, 9);
    const struct {
        const char* what;
        std::string path;
        const char* verdict;  // empty: no check
    } cases[] = {
        {"matching", "/rom/miui_MI2_3.11.22_" + md5.substr(0, 10) + "_4.1.zip", "MD5校验通过"},
        {"mismatch", "/rom/miui_MI2_3.11.15_" + wrong + "_4.1.zip",
         "MD5校验失败，文件可能已损坏，请勿用于刷机"},
        {"no fragment", "/rom/miui_MI2_3.9.27_update.zip", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString url = QString::fromStdString(server.Url(c.path));
        const QString target = Target("saved-under-another-name.zip");
        host.savePaths = {target};
        QPointer<CommonDownloadWindow> window = OpenFor(url);
        QPointer<DownloadCompleteWindow> complete;
        test::OnCompletionWindow(host, [&](DownloadCompleteWindow* w) {
            complete = w;
            w->show();
        });
        ASSERT_TRUE(WaitFor([&] { return !complete.isNull(); }));
        QLabel* digest = complete->findChild<QLabel*>("digestLabel");
        if (*c.verdict == 0) {
            // Time for a check that should not run to show itself before the label and the button
            // are tested.
            RunEventsFor(200);
            EXPECT_FALSE(digest->isVisibleTo(complete));
            EXPECT_FALSE(complete->findChild<QPushButton*>("downloadAgainButton")->isVisibleTo(complete));
            delete complete.data();
            continue;
        }
        EXPECT_TRUE(digest->isVisibleTo(complete));
        // The label can be visible before the verdict stands in it, so the text is waited for.
        EXPECT_TRUE(WaitFor([&] { return digest->text() == QString::fromUtf8(c.verdict); }))
            << digest->text().toStdString();
        const bool mismatch = std::string(c.what) == "mismatch";
        EXPECT_EQ(complete->findChild<QPushButton*>("downloadAgainButton")->isVisibleTo(complete), mismatch);
        if (!mismatch) {
            delete complete.data();
            continue;
        }
        // 重新下载: the completion window goes, a new download window asks where to save the same package.
        const size_t dialogsBefore = host.saveDialogs.size();
        host.savePaths = {Target("again.zip")};
        complete->findChild<QPushButton*>("downloadAgainButton")->click();
        // The window may be hidden first and deleted later; either counts as gone.
        EXPECT_TRUE(WaitFor([&] { return complete.isNull() || !complete->isVisible(); }));
        ASSERT_EQ(host.saveDialogs.size(), dialogsBefore + 1);
        EXPECT_EQ(host.saveDialogs.back().fileName, "MI2_3.9.27_update.zip");
        // This window was not opened through OpenFor, so the test has no pointer to it and
        // searches the top-level widgets. Asking for a visible one passes over closed windows that
        // are not deleted yet.
        CommonDownloadWindow* again = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* w = qobject_cast<CommonDownloadWindow*>(widget); w && w->isVisible()) again = w;
        }
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(SavePath(again), Target("again.zip"));
        again->close();
        delete complete.data();
    }
}

// A window closed half-way leaves its partial download; choosing the same path for the same
// address later asks whether to continue it. Yes fetches only the rest, No starts over, and a
// partial download of another address is never offered.
TEST_F(CommonDownloadWindowTest, APartialDownloadOfTheSameAddressCanBeContinued) {
    // Fits the route for names with ten hex digits, which sends the same package, so the content
    // check below holds for this address too.
    const QString otherUrl = QString::fromStdString(server.Url("/rom/miui_MI2_3.11.15_0123456789_4.1.zip"));
    const struct {
        const char* what;
        const char* file;
        QString secondUrl;
        std::optional<Answer> answer;  // none: no question
    } cases[] = {
        {"continue", "continued.zip", PackageUrl(), Answer::Yes},
        {"start over", "started-over.zip", PackageUrl(), Answer::No},
        {"another address", "other-address.zip", otherUrl, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = Target(c.file);
        pauseMicros = 30000;
        // Reset so that the wait below measures this round's first download alone.
        served = 0;
        host.savePaths = {target};
        QPointer<CommonDownloadWindow> first = OpenFor(PackageUrl());
        ASSERT_TRUE(WaitFor([&] { return served > kPackageSize / 3; }));
        first->close();
        ASSERT_TRUE(WaitFor([&] { return first.isNull(); }));
        ASSERT_TRUE(QFile::exists(target + ".part"));

        pauseMicros = 0;
        host.messages.clear();
        host.savePaths = {target};
        host.messageAnswers = {Answer::Ok};  // 请选择保存位置!
        // Queued just where the question is due; the message count below then tells whether it was
        // asked.
        if (c.answer) host.messageAnswers.push_back(*c.answer);
        // The requests of the first window lie before this index and stay out of the range check.
        const size_t requestsBefore = RangesFrom(0).size();
        QPointer<CommonDownloadWindow> second = OpenFor(c.secondUrl);
        bool completed = false;
        test::OnCompletionWindow(host, [&](DownloadCompleteWindow* w) {
            completed = true;
            delete w;
        });
        if (c.answer) {
            ASSERT_EQ(host.messages.size(), 2u);
            EXPECT_EQ(host.messages[1].text, "检测到未完成的下载，是否继续？");
            EXPECT_EQ(host.messages[1].flags, MessageFlags::YesNoInformation);
            EXPECT_EQ(host.messages[1].title, "提示");
        } else {
            EXPECT_EQ(host.messages.size(), 1u);
        }
        ASSERT_TRUE(WaitFor([&] { return completed; }));
        EXPECT_TRUE(ReadAll(target) == QByteArray::fromStdString(package));
        if (c.secondUrl != PackageUrl()) continue;  // served by another route
        const std::vector<std::string> later = RangesFrom(requestsBefore);
        ASSERT_FALSE(later.empty());
        // A request without a range asks for the whole file, so it counts as starting at 0, like
        // bytes=0-. A later start such as bytes=1050016- does not.
        const bool fromZero = std::any_of(later.begin(), later.end(), [](const std::string& range) {
            return range.empty() || range.rfind("bytes=0-", 0) == 0;
        });
        // No must bring a request from the beginning, and Yes must bring none.
        EXPECT_EQ(fromZero, c.answer == Answer::No);
    }
}

// The save dialog reopens where the last package was saved; tools keep a folder of their own,
// and a folder that has gone since falls back to the default one.
TEST_F(CommonDownloadWindowTest, TheDialogReopensWhereThePackageWasSavedLastTime) {
    // A second temp folder, so that the remembered place differs from the fixture's own and can be
    // removed during the test.
    test::TempDir chosen;
    const QString folder = QString::fromStdString(chosen.Path().string());
    host.savePaths = {folder + "/first.zip"};
    QPointer<CommonDownloadWindow> first = OpenFor(PackageUrl());
    // Closed at once: choosing the path is enough for the folder to be remembered, and the
    // download need not finish.
    first->close();
    ASSERT_TRUE(WaitFor([&] { return first.isNull(); }));
    EXPECT_EQ(SaveFolderFor("packages"), folder);
    EXPECT_EQ(SaveFolderFor("tools"), DefaultSaveFolder());

    host.savePaths = {folder + "/second.zip"};
    QPointer<CommonDownloadWindow> second = OpenFor(PackageUrl());
    // Dialogs add up over the test, so entry 0 belongs to the first window and entry 1 to this
    // one.
    ASSERT_EQ(host.saveDialogs.size(), 2u);
    EXPECT_EQ(host.saveDialogs[0].initialFolder, DefaultSaveFolder());
    EXPECT_EQ(host.saveDialogs[1].initialFolder, folder);
    second->close();
    ASSERT_TRUE(WaitFor([&] { return second.isNull(); }));

    QDir(folder).removeRecursively();
    host.savePaths = {Target("third.zip")};
    QPointer<CommonDownloadWindow> third = OpenFor(PackageUrl());
    ASSERT_EQ(host.saveDialogs.size(), 3u);
    EXPECT_EQ(host.saveDialogs[2].initialFolder, DefaultSaveFolder());
    third->close();
}

// The end of a download the user is not looking at goes to the desktop; a click on it brings
// forward the window that shows the end. A watched download ends without one.
TEST_F(CommonDownloadWindowTest, AnUnwatchedDownloadEndsWithADesktopNotification) {
    const struct {
        const char* what;
        const char* path;
        bool watched;
        const char* text;  // empty: no notification
    } cases[] = {
        {"completed elsewhere", "/rom/miui_MI2_3.9.27_update.zip", false, "下载完成：ended.zip"},
        {"completed in view", "/rom/miui_MI2_3.9.27_update.zip", true, ""},
        {"failed elsewhere", "/rom/missing-later.zip", false, "下载失败：ended.zip"},
        {"failed in view", "/rom/missing-later.zip", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.notifications.clear();
        // Another window of the same program; making it the active one means that the download
        // window is not being looked at.
        QWidget elsewhere;
        elsewhere.show();
        const QString target = Target("ended.zip");
        QFile::remove(target);
        host.savePaths = {target};
        QPointer<CommonDownloadWindow> window = OpenFor(QString::fromStdString(server.Url(c.path)));
        QPointer<DownloadCompleteWindow> complete;
        // Stores the window without showing it, so the later checks can tell whether the click on
        // the notification brought it up.
        test::OnCompletionWindow(host, [&](DownloadCompleteWindow* w) { complete = w; });
        QWidget* looked = c.watched ? static_cast<QWidget*>(window.data()) : &elsewhere;
        looked->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return looked->isActiveWindow(); }));
        // Ends on either outcome. The completion is tested first, because the window of a
        // completed download may be gone and Failed would then read from null.
        ASSERT_TRUE(WaitFor([&] { return !complete.isNull() || Failed(window); }));
        if (*c.text == 0) {
            EXPECT_TRUE(host.notifications.empty());
        } else {
            ASSERT_EQ(host.notifications.size(), 1u);
            EXPECT_EQ(host.notifications[0].title, "澜岳");
            EXPECT_EQ(host.notifications[0].text, QString::fromUtf8(c.text));
            // The completion window takes over from a completed one; a failed one stays itself.
            QWidget* shown = complete.isNull() ? static_cast<QWidget*>(window.data()) : complete.data();
            if (!complete.isNull()) {
                EXPECT_FALSE(complete->isVisible());
            }
            ASSERT_TRUE(host.notifications[0].onClicked);
            // Called as a click on the desktop notification would call it.
            host.notifications[0].onClicked();
            EXPECT_TRUE(shown->isVisible());
            // Activation goes through the window system and need not take effect at once, so it is
            // waited for, while visibility is checked directly.
            EXPECT_TRUE(WaitFor([&] { return shown->isActiveWindow(); }));
        }
        // Deleting a null pointer does nothing, so this also fits the cases that failed and had no
        // completion window.
        delete complete.data();
        if (!window.isNull()) window->close();
        WaitFor([&] { return window.isNull(); });
    }
}

TEST(SaveLocation, DrivePathsAndFolders) {
    // Absolute local paths alone count. Two leading slashes or backslashes mark a network share,
    // which is refused although it begins with a slash as well.
    EXPECT_TRUE(IsDrivePath("/home/u/ROM.zip"));
    EXPECT_FALSE(IsDrivePath(""));
    EXPECT_FALSE(IsDrivePath("ROM.zip"));
    EXPECT_FALSE(IsDrivePath("//server/share/ROM.zip"));
    EXPECT_FALSE(IsDrivePath("\\\\server\\share\\ROM.zip"));
    // Only the last component goes: a folder named like the file keeps its name.
    EXPECT_EQ(FolderOf("/tmp/ROM.zip/ROM.zip"), QDir::toNativeSeparators("/tmp/ROM.zip/"));
    // A file in the root leaves the separator itself and not an empty folder.
    EXPECT_EQ(FolderOf("/ROM.zip"), QDir::toNativeSeparators("/"));
}

}  // namespace
}  // namespace lanyue
