// The session behind every download window, in the designs the fixed-target windows use:
// completion on the engine's end report, the short display without hidden texts, no marker,
// twenty connections.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QObject>
#include <QProgressBar>
#include <QStringList>
#include <QTimer>
#include <string>

#include "gui/download/download_session.h"
#include "gui/download/progress_display.h"
#include "gui/host/engine_registry.h"
#include "support/range_file_server.h"
#include "support/temp_dir.h"
#include "wait_for.h"

namespace lanyue {
namespace {

// Makes file content in which each byte is computed from its position, so that a piece written to
// the wrong place is likely to show in the comparison. Byte 0 is 0; for byte 1 the product
// 2654435761 shifted right by 11 is 1296111, whose low eight bits are 239.
std::string Body(size_t size) {
    std::string body;
    body.reserve(size);
    for (size_t i = 0; i < size; ++i) body.push_back(static_cast<char>((i * 2654435761u) >> 11));
    return body;
}

// What one session has signalled so far. The hidden total and the hidden remaining texts share one
// list, since the tests ask just whether any came.
struct Seen {
    QStringList hiddenTexts;
    int markerMoves = 0;
    int completed = 0;
    QStringList failures;
};

// Connects before Start is called, so that signals sent from within Start are counted too.
void Watch(DownloadSession& session, Seen& seen) {
    QObject::connect(&session, &DownloadSession::hiddenTotalChanged,
                     [&seen](const QString& t) { seen.hiddenTexts << t; });
    QObject::connect(&session, &DownloadSession::hiddenRemainingChanged,
                     [&seen](const QString& t) { seen.hiddenTexts << t; });
    QObject::connect(&session, &DownloadSession::markerMoved, [&seen](int) { ++seen.markerMoves; });
    QObject::connect(&session, &DownloadSession::completed, [&seen] { ++seen.completed; });
    QObject::connect(&session, &DownloadSession::failed, [&seen](const QString& r) { seen.failures << r; });
}

TEST(DownloadSession, AFixedFolderDesignCompletesOnTheEndReport) {
    // 2 MiB and 777 bytes, so the size is not a round number that divides evenly among the 20
    // connections.
    const std::string body = Body(2 * 1048576 + 777);
    test::RangeFileServer server(body, {.throttle = [](int64_t) { return int64_t{1500000}; }});
    test::TempDir dir;
    EngineRegistry engines;
    QObject view;
    // Each switched-off part of the design has its check below: no marker means markerMoves stays
    // 0, and no hidden texts means the list stays empty.
    const DownloadWindowDesign design{.name = "InstallerDownloadWindow",
                                      .shows = {.marker = Marker::None, .hiddenTexts = false},
                                      .connections = 20,
                                      .completion = DownloadWindowDesign::Completion::Ended,
                                      .textsFromOpening = false};
    // The view is handed over as the session's parent; the tests look up the session's timers
    // among the view's children.
    auto* session = new DownloadSession(engines, design, &view);
    Seen seen;
    Watch(*session, seen);

    const QString target = QString::fromStdString(dir.File("installer.exe"));
    session->Start(QString::fromStdString(server.Url()), target);
    // The phase changes within Start itself; no event loop has run in between.
    EXPECT_EQ(session->CurrentPhase(), DownloadSession::Phase::Downloading);
    ASSERT_TRUE(WaitFor([&] { return seen.completed > 0; }));
    EXPECT_EQ(seen.completed, 1);
    EXPECT_EQ(session->CurrentPhase(), DownloadSession::Phase::Completed);
    // no completion test: the design has no completion timers on its form
    EXPECT_EQ(view.findChild<QTimer*>("时钟5"), nullptr);
    // With Completion::Ended the engine's report alone completes the session, so the timers of the
    // completion test are not created at all.
    EXPECT_EQ(view.findChild<QTimer*>("时钟6"), nullptr);
    EXPECT_TRUE(seen.hiddenTexts.isEmpty());
    EXPECT_EQ(seen.markerMoves, 0);
    EXPECT_EQ(session->SavePath(), target);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE rather than with EXPECT_EQ, which would print both
    // multi-megabyte arrays on a mismatch.
    EXPECT_TRUE(file.readAll() == QByteArray::fromStdString(body));
}

// The end report of a failed task carries the engine's reason; no completion follows.
TEST(DownloadSession, AFailedTaskReportsTheEnginesReason) {
    // Both ways of completing are run, because a failure has to stop the completion test's timers
    // in the one and must not count as an end in the other.
    for (auto completion :
         {DownloadWindowDesign::Completion::Test, DownloadWindowDesign::Completion::Ended}) {
        test::TempDir dir;
        EngineRegistry engines;
        QObject view;
        const DownloadWindowDesign design{.name = "DriverDownloadWindow", .completion = completion};
        auto* session = new DownloadSession(engines, design, &view);
        Seen seen;
        Watch(*session, seen);
        // The gopher address is what makes the task fail; no server is started for this test.
        session->Start("gopher://127.0.0.1/file", QString::fromStdString(dir.File("driver.rar")));
        ASSERT_TRUE(WaitFor([&] { return !seen.failures.isEmpty(); }));
        EXPECT_FALSE(seen.failures[0].isEmpty());
        EXPECT_EQ(session->CurrentPhase(), DownloadSession::Phase::Failed);
        // Covers whatever timers the design has made: a timer still running after a failure could
        // go on to test for completion.
        for (QTimer* timer : view.findChildren<QTimer*>())
            EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
        // Called by hand, as a late timer tick would do; in the Failed phase it must not report
        // completion.
        session->CompletionTest();
        EXPECT_EQ(seen.completed, 0);
    }
}

// Two windows on one file: the second is refused at once with the window text for it, and the
// first goes on to the whole file.
TEST(DownloadSession, ASecondWindowOnTheSameFileIsToldItIsBeingDownloaded) {
    // 3 MiB and 5 bytes, throttled, so that the first download is still running when the second
    // window asks for the same file.
    const std::string body = Body(3 * 1048576 + 5);
    test::RangeFileServer server(body, {.throttle = [](int64_t) { return int64_t{1048576}; }});
    test::TempDir dir;
    EngineRegistry engines;
    QObject firstView, secondView;
    const DownloadWindowDesign firstDesign{.name = "CommonDownloadWindow",
                                           .completion = DownloadWindowDesign::Completion::Ended};
    // Copied from the first and changed in name alone, so the two windows differ in no other
    // setting; what they collide on is the target path.
    DownloadWindowDesign secondDesign = firstDesign;
    secondDesign.name = "DriverDownloadWindow";
    auto* first = new DownloadSession(engines, firstDesign, &firstView);
    auto* second = new DownloadSession(engines, secondDesign, &secondView);
    Seen firstSeen, secondSeen;
    Watch(*first, firstSeen);
    Watch(*second, secondSeen);
    const QString target = QString::fromStdString(dir.File("rom.zip"));
    first->Start(QString::fromStdString(server.Url()), target);
    // Bytes on the wire show that the first task really is under way. Starting the second sooner
    // would leave open which of the two gets the file.
    ASSERT_TRUE(WaitFor([&] { return server.BytesSent() > 0; }));
    second->Start(QString::fromStdString(server.Url()), target);
    ASSERT_TRUE(WaitFor([&] { return !secondSeen.failures.isEmpty(); }));
    // Stops here unless there is exactly one failure, since the next line reads the first entry.
    ASSERT_EQ(secondSeen.failures.size(), 1);
    EXPECT_EQ(secondSeen.failures[0].toStdString(), "该文件正在下载中");
    EXPECT_EQ(second->CurrentPhase(), DownloadSession::Phase::Failed);

    // Empty faults replace the throttled ones, so the rest of the first file comes at full speed.
    server.SetFaults({});
    ASSERT_TRUE(WaitFor([&] { return firstSeen.completed > 0; }));
    // The refusal of the second window must leave no trace on the first, neither a failure nor
    // damaged content.
    EXPECT_TRUE(firstSeen.failures.isEmpty());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == QByteArray::fromStdString(body));
}

}  // namespace
}  // namespace lanyue

namespace lanyue {
namespace {

// A window's form that lacks a control it binds is a fault found at once, by name.
TEST(BindProgressDisplayDeathTest, AMissingControlEndsTheProgramNamingIt) {
    // In the threadsafe style the death test starts the test program afresh instead of just
    // forking, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EngineRegistry engines;
    QWidget window;
    auto* percentage = new QLabel(&window);
    percentage->setObjectName("透明标签1");
    (new QProgressBar(&window))->setObjectName("进度条1");
    auto* session = new DownloadSession(engines, {.name = "BindTestWindow"}, &window);
    // The window has the percentage label and the bar but no 标签1. The pattern is matched against
    // what the dying process writes to standard error, so the message has to contain the missing
    // control's name.
    EXPECT_DEATH(BindProgressDisplay(*session, &window), "标签1");
    // A design that shows only the percentage and the bar: nothing else is looked for.
    auto* bare = new DownloadSession(
        engines,
        {.name = "BindTestWindow2",
         .shows = {.marker = Marker::None, .figures = false, .hiddenTexts = false, .controls = false}},
        &window);
    // The same incomplete window is accepted here, because the figures, hidden texts and buttons
    // are switched off in the design.
    BindProgressDisplay(*bare, &window);
    // Emitted by hand in place of a download; the label must already hold the text on the next
    // line, trailing space included.
    emit bare->percentageChanged(QStringLiteral("42% "));
    EXPECT_EQ(percentage->text(), "42% ");
}

}  // namespace
}  // namespace lanyue
