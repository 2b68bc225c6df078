// Page reads run beside the windows, on the program's workers: a server that takes the
// connection and never answers leaves every window answering, an answer for a window that has
// gone is dropped, and the workers are drained, with a bound, before the program ends.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "core/config/endpoints.h"
#include "core/net/read_url.h"
#include "core/rom/phone_model.h"
#include "gui/host/page_reader.h"
#include "gui/host/worker_pool.h"
#include "gui/rom/model_rom_window.h"
#include "gui/shell/launcher_window.h"
#include "shell_fixture.h"
#include "silent_server.h"
#include "wait_for.h"

namespace lanyue::test {
namespace {

TEST(PageReader, ReadsOnAWorkerAndDeliversOnTheWindowsThread) {
    QObject receiver;
    QThread* readThread = nullptr;
    QThread* deliverThread = nullptr;
    std::string delivered;
    ReadInBackground<std::string>(
        &receiver,
        [&readThread] {
            readThread = QThread::currentThread();
            return std::string("page");
        },
        [&](std::string text) {
            deliverThread = QThread::currentThread();
            delivered = std::move(text);
        });
    ASSERT_TRUE(WaitFor([&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered, "page");
    EXPECT_EQ(deliverThread, receiver.thread());
    EXPECT_NE(readThread, receiver.thread());
}

TEST(PageReader, AnAnswerForAReceiverThatHasGoneIsDropped) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> readDone{false};
    bool delivered = false;
    {
        QObject receiver;
        ReadInBackground<std::string>(
            &receiver,
            [released, &readDone] {
                released.wait();
                readDone = true;
                return std::string("late");
            },
            [&delivered](std::string) { delivered = true; });
    }
    release.set_value();
    ASSERT_TRUE(WaitFor([&] { return readDone.load(); }));
    WaitFor([] { return false; }, 200);  // room for a stray queued call to show up
    EXPECT_FALSE(delivered);
}

// The program's end: a read that ends within the bound is waited for; one still running past it
// is abandoned, and what it brings is never delivered, even to a receiver that still lives.
TEST(WorkerPool, DrainWaitsForReadsThatEndWithinTheBound) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    WorkerPool pool(2);
    pool.Run([released, started, finished] {
        *started = true;
        released.wait();
        *finished = true;
    });
    ASSERT_TRUE(WaitFor([&] { return started->load(); }));  // work not yet started is dropped
    std::thread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });
    EXPECT_TRUE(pool.Drain(WorkerPool::kDrainBound));
    EXPECT_TRUE(finished->load());
    releaser.join();

    bool ranAfterDrain = false;
    pool.Run([&ranAfterDrain] { ranAfterDrain = true; });
    EXPECT_FALSE(ranAfterDrain);
}

TEST(WorkerPool, AReadStillRunningPastTheBoundIsAbandonedAndNeverDelivered) {
    QObject receiver;
    auto silent = std::make_unique<SilentServer>();
    auto readStarted = std::make_shared<std::atomic<bool>>(false);
    auto readEnded = std::make_shared<std::atomic<bool>>(false);
    auto queuedRan = std::make_shared<std::atomic<bool>>(false);
    bool delivered = false;
    {
        WorkerPool pool(1);
        auto* ticket = new ReadTicket(&receiver);
        pool.Run(
            [link = ticket->Link(), address = silent->Url("/stalled"), readStarted, readEnded, &delivered] {
                *readStarted = true;
                std::string page = ReadUrl(address);
                ReadTicket::Post(link, [&delivered] { delivered = true; });
                *readEnded = true;
            });
        pool.Run([queuedRan] { *queuedRan = true; });  // waits behind the stalled read
        ASSERT_TRUE(WaitFor([&] { return readStarted->load(); }));
        EXPECT_FALSE(pool.Drain(std::chrono::milliseconds(100)));
        EXPECT_FALSE(readEnded->load());
    }                 // the pool goes while its worker still reads
    silent->Close();  // the stalled read ends now, with the pool gone and the receiver alive
    ASSERT_TRUE(WaitFor([&] { return readEnded->load(); }));
    WaitFor([] { return false; }, 200);  // room for a stray queued call to show up
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(queuedRan->load());
}

// The program itself ends at once, with its code, when a read outlasts the bound: no static is
// destroyed under the worker.
TEST(WorkerPoolDeathTest, AProgramWhoseReadOutlastsTheBoundEndsWithoutWaiting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SilentServer silent;
            WorkerPool pool(1);
            std::atomic<bool> started{false};
            pool.Run([address = silent.Url("/stalled"), &started] {
                started = true;
                (void)ReadUrl(address);
            });
            while (!started) std::this_thread::yield();
            DrainBeforeExit(pool, 7);
            std::exit(0);  // not reached while the read stalls
        },
        ::testing::ExitedWithCode(7), "");
}

void Press(QWidget* widget) {
    QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

class StalledServerTest : public ShellTest {
protected:
    void PointAtSilence(bool connectionTestToo) {
        Endpoints endpoints = ActiveEndpoints();
        endpoints.updatePage = silent.Url("/rvbenoc/item/update");
        endpoints.romSite = silent.Url("");
        if (connectionTestToo) endpoints.connectionTest = silent.Url("/");
        SetActiveEndpoints(endpoints);
    }
    SilentServer silent;
};

TEST_F(StalledServerTest, TheMainWindowAnswersWhileTheNoticeReloadWaits) {
    Window().show();
    Find<QLabel>("标签13")->setText("旧公告");
    PointAtSilence(false);
    Window().MarqueeRefresh();
    EXPECT_TRUE(Window().Reading());  // back on the UI thread with the read still out
    EXPECT_EQ(Find<QLabel>("标签13")->text(), "旧公告");

    // Clicks and timers are handled meanwhile.
    Press(Find("标签2"));
    EXPECT_TRUE(Find("标签16")->isVisible());
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    ASSERT_TRUE(WaitFor([&] { return timerRan; }));
    EXPECT_TRUE(Window().Reading());

    silent.Close();  // the read fails: the notice empties, as after any failed reload
    WaitForReads();
    EXPECT_EQ(Find<QLabel>("标签13")->text(), "");
    EXPECT_EQ(Find<QTimer>("时钟16")->interval(), 20);
}

TEST_F(StalledServerTest, TheLauncherBarWaitsForTheUpdatePage) {
    PointAtSilence(false);
    Window().Start();
    ASSERT_NE(Window().Launcher(), nullptr);
    LauncherWindow& launcher = *Window().Launcher();
    EXPECT_TRUE(launcher.isVisible());
    for (int i = 0; i < 150; ++i) launcher.StartupUpdateCheck();
    EXPECT_EQ(launcher.findChild<QProgressBar*>("进度条2")->value(), 0);
    EXPECT_TRUE(host.notices.empty());
    EXPECT_FALSE(Window().isVisible());

    silent.Close();
    ASSERT_TRUE(WaitFor([&] { return UpdatePageIn(); }));
    for (int i = 0; i < 100; ++i) launcher.StartupUpdateCheck();
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].text, "电脑好像未连接到互联网吧？");
    EXPECT_TRUE(Window().isVisible());
}

TEST_F(StalledServerTest, AModelWindowAnswersWhileItsListPageWaitsAndIgnoresALateAnswer) {
    PointAtSilence(false);
    QWidget mainWindow;
    QPointer<ModelRomWindow> window = new ModelRomWindow(host, state, &mainWindow, *FindPhoneModel("mi2"));
    window->show();
    window->InitialFill();
    EXPECT_TRUE(window->Reading());
    EXPECT_TRUE(window->findChild<QLabel*>("透明标签1")->isVisible());

    // A package button answers at once: the column is still empty, so the package is missing.
    window->findChild<QAbstractButton*>("小米2开发第一列卡")->click();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "未能找到该ROM又或是该ROM未公布下载,请尝试刷新下载地址！");

    delete window.data();  // closed before the answer
    silent.Close();
    WaitFor([] { return false; }, 300);  // the failed read comes back to nobody
    EXPECT_EQ(host.messages.size(), 1u);
}

}  // namespace
}  // namespace lanyue::test
