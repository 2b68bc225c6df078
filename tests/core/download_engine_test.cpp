/*
 * Runs DownloadEngine against a local range server whose faults and throttling are set per test,
 * and judges it from three sides: the events in the log, the files on disk and the requests the
 * server recorded. A test builds a task tied to an EventLog, adds or resumes it, then waits for
 * the Ended event. Tests that interrupt a download first wait for measured progress, so that there
 * are finished ranges to resume from. Contents are compared by hash, which also catches bytes
 * written at a wrong offset.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "core/download/control_file.h"
#include "core/download/download_engine.h"
#include "core/download/partial_download.h"
#include "support/engine_tasks.h"
#include "support/event_log.h"
#include "support/range_file_server.h"
#include "support/sha256.h"
#include "support/temp_dir.h"

namespace lanyue {
namespace {

using namespace std::chrono_literals;
using test::kMiB;
using test::MakeTask;
using test::RangeFileServer;
using test::ServerFaults;
using test::Throttled;
using test::WaitForProgress;

// Starts from a default ServerFaults and lets the callback change fields, so a row in a case table
// names only what differs from the defaults.
ServerFaults Faults(const std::function<void(ServerFaults&)>& set) {
    ServerFaults faults;
    set(faults);
    return faults;
}

// Checks a finished download: on success the Ended event carries the file's length in value, and
// neither the control file nor the partial file may remain beside the result.
void ExpectComplete(const std::optional<EngineEvent>& ended, const std::string& path,
                    const std::string& body) {
    // ASSERT_TRUE returns from this helper only, so the calling test still runs on. It is needed
    // here because the lines below dereference the optional.
    ASSERT_TRUE(ended) << "no Ended event";
    EXPECT_TRUE(ended->complete) << ended->error;
    EXPECT_EQ(ended->value, static_cast<int64_t>(body.size()));
    EXPECT_EQ(test::FileSha256Hex(path), test::Sha256Hex(body));
    EXPECT_FALSE(std::filesystem::exists(ControlFilePath(path)));
    EXPECT_FALSE(std::filesystem::exists(PartialFilePath(path)));
}

TEST(DownloadEngine, DownloadsWhatAwkwardServersSend) {
    struct Case {
        const char* name;
        ServerFaults faults;
        size_t minRanges;    // at least this many requests with distinct first bytes
        size_t minRequests;  // at least this many requests in all
        bool oneRequest;     // exactly one request
    };
    // Each task asks for four connections, hence four distinct starts where Range works. The
    // request floors follow from the faults: three 503 answers plus four good ones make 7, and two
    // dropped answers plus the one that finishes make 3. Where Range is ignored, an answer begins
    // at byte 0 again, so one start is enough.
    const Case cases[] = {
        {"several connections", {}, 4, 4, false},
        {"drops connections at random points", Faults([](auto& f) { f.dropAnswers = 8; }), 4, 8, false},
        {"keeps connections open and drops some",
         Faults([](auto& f) { f.answersPerConnection = 1000, f.dropAnswers = 8; }), 4, 8, false},
        {"answers 503 a few times", Faults([](auto& f) { f.busyAnswers = 3; }), 4, 7, false},
        {"ignores Range", Faults([](auto& f) { f.honourRange = false; }), 1, 1, true},
        {"sends no length", Faults([](auto& f) { f.honourRange = f.sendLength = false; }), 1, 1, true},
        {"ignores Range and drops", Faults([](auto& f) { f.honourRange = false, f.dropAnswers = 2; }), 1, 3,
         false},
        {"no length and drops",
         Faults([](auto& f) { f.honourRange = f.sendLength = false, f.dropAnswers = 2; }), 1, 3, false},
    };
    // 5,255,225 bytes, an odd number, so four connections cannot get equal shares and the end
    // falls on no MiB boundary.
    const std::string body = test::RandomBytes(5 * kMiB + 12345, 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RangeFileServer server(body, c.faults);
        test::TempDir dir;
        test::EventLog log;
        DownloadEngine engine;
        const std::string path = dir.File("out.bin");
        engine.AddTask(MakeTask(server.Url(), path, 4, log));
        const auto ended = log.WaitEnded();
        ExpectComplete(ended, path, body);
        EXPECT_EQ(log.SizeKnown(), static_cast<int64_t>(body.size()));
        // DoneLength describes a running task only: once Ended has arrived it is back at 0, not at
        // the file's size.
        EXPECT_EQ(engine.DoneLength(), 0);

        // A set, so a retry from the same byte counts once. Only 200 and 206 answers qualify,
        // which leaves out the 503s, and a negative rangeBegin counts as a start at byte 0.
        std::set<int64_t> firstBytes;
        for (const auto& r : server.Requests())
            if (r.status == 200 || r.status == 206) firstBytes.insert(std::max<int64_t>(r.rangeBegin, 0));
        EXPECT_GE(firstBytes.size(), c.minRanges);
        EXPECT_GE(server.Requests().size(), c.minRequests);
        if (c.oneRequest) {
            EXPECT_EQ(server.Requests().size(), 1u);
        }
    }
}

// Two connections share 6 MiB, so the even split lies at 3 MiB. The fast half finishes early, and
// its connection must then take part of what the throttled one still has to fetch.
TEST(DownloadEngine, AFinishedConnectionTakesOverHalfOfASlowOne) {
    const std::string body = test::RandomBytes(6 * kMiB, 8);
    // Only answers from the first MiB are slow: the other connection must come and help.
    RangeFileServer server(body, Throttled([](int64_t first) { return first <= kMiB ? kMiB : 0; }));
    test::TempDir dir;
    test::EventLog log;
    DownloadEngine engine;
    engine.AddTask(MakeTask(server.Url(), dir.File("out.bin"), 2, log));
    ExpectComplete(log.WaitEnded(), dir.File("out.bin"), body);
    bool tookOver = false;
    // Both bounds are strict: a start at exactly 1 MiB is still in the slow group, and one at 3
    // MiB is just the ordinary second half. Only a start between them shows that the slow range
    // was divided.
    for (const auto& r : server.Requests()) tookOver |= r.rangeBegin > kMiB && r.rangeBegin < 3 * kMiB;
    EXPECT_TRUE(tookOver) << "no request started inside the slow connection's range";
}

// Checks how request sizes adapt to connection reuse: growing pieces while the server keeps a
// connection open, one request for the whole rest as soon as a follow-up has to reconnect.
TEST(DownloadEngine, AsksForPiecesOnlyWhereTheServerKeepsConnectionsOpen) {
    // One connection, so no work sharing adds requests of its own.
    const std::string body = test::RandomBytes(32 * kMiB, 11);
    struct Case {
        const char* name;
        int answersPerConnection;
    };
    const Case cases[] = {{"keeps connections open", 1000},
                          {"closes a connection after two answers", 2},
                          {"closes every connection", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RangeFileServer server(body, Faults([&](auto& f) { f.answersPerConnection = c.answersPerConnection; }));
        test::TempDir dir;
        test::EventLog log;
        DownloadEngine engine;
        engine.AddTask(MakeTask(server.Url(), dir.File("out.bin"), 1, log));
        ExpectComplete(log.WaitEnded(), dir.File("out.bin"), body);

        const auto requests = server.Requests();
        // The client's port stands for the connection: requests sent over one kept-open connection
        // share it.
        std::set<int> connections;
        for (const auto& r : requests) {
            connections.insert(r.clientPort);
            EXPECT_EQ(r.status, 206);
        }
        if (c.answersPerConnection > 1) {
            // Piece after piece (1, 2, 4, 8 MiB and the rest at the most), on as few connections
            // as the server allows.
            EXPECT_GE(requests.size(), 5u);
            // Division rounded up. Five requests at two answers per connection need (5 + 1) / 2 =
            // 3 connections; at 1000 answers, (5 + 999) / 1000 = 1.
            EXPECT_EQ(connections.size(), (requests.size() + c.answersPerConnection - 1) / c.answersPerConnection);
        } else {
            // The first follow-up needed a new connection, which ends the pieces: the first piece,
            // that follow-up, then the whole rest.
            ASSERT_EQ(requests.size(), 3u);
            EXPECT_EQ(connections.size(), 3u);
            // rangeLast is inclusive, so for 32 MiB the last request must reach byte 33,554,431.
            EXPECT_EQ(requests.back().rangeLast, static_cast<int64_t>(body.size()) - 1);
        }
    }
}

// Stops a throttled download partway, checks what is left on disk, then resumes from the saved
// state with the throttle off.
TEST(DownloadEngine, StopThenResumeContinuesWhereItStopped) {
    const std::string body = test::RandomBytes(4 * kMiB, 9);
    RangeFileServer server(body, Throttled([](int64_t) { return kMiB; }));
    test::TempDir dir;
    test::EventLog log;
    const std::string path = dir.File("rom.zip");
    const DownloadTask task = MakeTask(server.Url(), path, 2, log);
    DownloadEngine engine;
    engine.AddTask(task);
    ASSERT_TRUE(WaitForProgress(engine, kMiB));

    ResumeState state;
    // The state is taken while the task still runs and then handed to StopTask. Afterwards it must
    // equal the control file byte for byte, so either one can serve for resuming.
    engine.GetTaskData(state);
    engine.StopTask(state);
    EXPECT_EQ(engine.DoneLength(), 0);
    ASSERT_FALSE(state.bytes.empty());
    EXPECT_EQ(ReadControlFile(ControlFilePath(path)), state.bytes);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The partial file already has its full length, so its size says nothing about progress. Only
    // the completed ranges in the control file do.
    EXPECT_EQ(std::filesystem::file_size(PartialFilePath(path)), body.size());
    const auto control = ParseControl(state.bytes);
    ASSERT_TRUE(control);
    const int64_t kept = TotalSize(control->completed);
    EXPECT_GE(kept, kMiB);
    EXPECT_LT(kept, static_cast<int64_t>(body.size()));
    // Leaves time for a late Ended event to show up; checking straight after the stop could miss
    // one still on its way.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(log.Events().empty() || log.Events().back().kind != CallbackKind::Ended)
        << "Ended after a stop";

    // Lifting the throttle lets the rest arrive quickly, and clearing the counts keeps the first
    // run's requests, which include byte 0, out of the checks below.
    server.SetFaults({});
    server.ClearCounts();
    engine.ResumeTask(task, state);
    ExpectComplete(log.WaitEnded(), path, body);
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    // If-Range asks the server for the range only if the file is still the same one; otherwise it
    // sends the whole new file.
    EXPECT_TRUE(requests.front().ifRange);
    for (const auto& r : requests) EXPECT_GT(r.rangeBegin, 0) << "a resumed download asked for byte 0";
}

// The replacement has the same length, so a size comparison cannot reveal it. Any old range kept
// in the result would break the hash against newBody.
TEST(DownloadEngine, ResumeAfterTheFileChangedStartsAgain) {
    const std::string oldBody = test::RandomBytes(3 * kMiB, 10);
    const std::string newBody = test::RandomBytes(3 * kMiB, 11);  // same length, other bytes
    RangeFileServer server(oldBody, Throttled([](int64_t) { return kMiB; }));
    test::TempDir dir;
    test::EventLog log;
    const std::string path = dir.File("rom.zip");
    const DownloadTask task = MakeTask(server.Url(), path, 2, log);
    DownloadEngine engine;
    engine.AddTask(task);
    ASSERT_TRUE(WaitForProgress(engine, kMiB / 2));
    ResumeState state;
    engine.GetTaskData(state);
    engine.StopTask(state);

    server.ReplaceFile(newBody);
    server.SetFaults({});
    server.ClearCounts();
    engine.ResumeTask(task, state);
    ExpectComplete(log.WaitEnded(), path, newBody);
    bool startedAgain = false;
    // rangeBegin is at most 0 both for a range from the first byte and for a request recorded with
    // a negative start, so either form of starting over counts. Entries with status 0 do not.
    for (const auto& r : server.Requests()) startedAgain |= r.rangeBegin <= 0 && r.status != 0;
    EXPECT_TRUE(startedAgain);
}

// Destroying the engine without StopTask must leave the same resumable files as a stop: a partial
// file and a control file that parses, with nothing under the final name.
TEST(DownloadEngine, ReleaseLeavesThePartialFileForALaterResume) {
    const std::string body = test::RandomBytes(3 * kMiB, 12);
    RangeFileServer server(body, Throttled([](int64_t) { return kMiB; }));
    test::TempDir dir;
    const std::string path = dir.File("rom.zip");
    {
        // Declared before the engine and therefore destroyed after it, so the log is still there
        // while the engine shuts its task down.
        test::EventLog log;
        DownloadEngine engine;
        engine.AddTask(MakeTask(server.Url(), path, 2, log));
        ASSERT_TRUE(WaitForProgress(engine, kMiB / 2));
    }  // closing the handle stops the task
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(PartialFilePath(path)));
    ASSERT_TRUE(ParseControl(ReadControlFile(ControlFilePath(path))));

    server.SetFaults({});
    server.ClearCounts();
    test::EventLog log;
    DownloadEngine engine;
    engine.ResumeTask(MakeTask(server.Url(), path, 2, log), ResumeState{});  // finds the control file itself
    ExpectComplete(log.WaitEnded(), path, body);
    for (const auto& r : server.Requests()) EXPECT_GT(r.rangeBegin, 0);
}

// Each case must end with an error rather than hang, and leave neither a result nor partial or
// control files. The cases cover bad addresses, an HTTP error, a redirect to a file address and a
// folder that does not exist.
TEST(DownloadEngine, EndsAtOnceWithAnErrorForWhatItMustNotFetch) {
    RangeFileServer server(test::RandomBytes(1000, 13));
    server.Http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
    server.Http().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/hostname");
    });
    test::TempDir dir;
    struct Case {
        std::string url;
        std::string path;
        std::string reasonPart;
    };
    const Case cases[] = {
        {"", dir.File("a"), "address"},
        {"file:///etc/hostname", dir.File("b"), "http"},
        {"gopher://127.0.0.1/x", dir.File("c"), "http"},
        {"no-scheme/file.bin", dir.File("d"), "http"},
        {server.Base() + "/missing", dir.File("e"), "404"},
        {server.Base() + "/to-file", dir.File("f"), ""},
        {server.Url(), dir.File("no-such-folder/g"), "cannot create"},
    };
    // A fresh log and engine for each case, so an Ended event cannot be mistaken for that of the
    // case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        test::EventLog log;
        DownloadEngine engine;
        engine.AddTask(MakeTask(c.url, c.path, 4, log));
        const auto ended = log.WaitEnded(10s);
        ASSERT_TRUE(ended);
        EXPECT_FALSE(ended->complete);
        EXPECT_NE(ended->error.find(c.reasonPart), std::string::npos) << ended->error;
        EXPECT_EQ(engine.DoneLength(), 0);
        EXPECT_FALSE(std::filesystem::exists(c.path)) << "a failed download left a file";
        EXPECT_FALSE(std::filesystem::exists(PartialFilePath(c.path)));
        EXPECT_FALSE(std::filesystem::exists(ControlFilePath(c.path)));
    }
}

// The server lives only in the inner block, so its address stays well formed while nothing answers
// there any more.
TEST(DownloadEngine, UnreachableServerEndsWithAnError) {
    std::string url;
    {
        RangeFileServer gone(test::RandomBytes(10, 14));
        url = gone.Url();
    }
    test::TempDir dir;
    test::EventLog log;
    DownloadEngine engine;
    engine.AddTask(MakeTask(url, dir.File("out.bin"), 4, log));
    const auto ended = log.WaitEnded(20s);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(ended->complete);
    // Only the presence of a message is checked, not its wording.
    EXPECT_FALSE(ended->error.empty());
}

// /dev/full is a Linux device on which every write fails for lack of space, so the error path runs
// without filling a real disk.
TEST(DownloadEngine, FullDiskEndsWithAnError) {
    RangeFileServer server(test::RandomBytes(2 * kMiB, 15));
    test::EventLog log;
    DownloadEngine engine;
    engine.AddTask(MakeTask(server.Url(), "/dev/full", 2, log));
    const auto ended = log.WaitEnded();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(ended->complete);
    EXPECT_NE(ended->error.find("disk full"), std::string::npos) << ended->error;
}

// Speed and TotalSpeed hand over the bytes received since their last reading and start again from
// zero, so the readings of one download add up to exactly its size. DoneLength is a running total
// instead.
TEST(DownloadEngine, FiguresCountEveryByteOnceAndReadZeroWhenIdle) {
    DownloadEngine engine;
    EXPECT_EQ(engine.DoneLength(), 0);
    EXPECT_EQ(engine.Speed(), 0);
    (void)DownloadEngine::TotalSpeed();  // what earlier downloads in this process left

    const std::string body = test::RandomBytes(3 * kMiB, 16);
    // The throttle stretches the download over several polls, so that DoneLength can be seen above
    // zero before it falls back at the end.
    RangeFileServer server(body, Throttled([](int64_t) { return 4 * kMiB; }));
    test::TempDir dir;
    test::EventLog log;
    engine.AddTask(MakeTask(server.Url(), dir.File("out.bin"), 3, log));
    int64_t speedSum = 0, totalSum = 0, lastDone = 0;
    // WaitEnded gives an empty result after 50 ms without the event, which makes it the loop's
    // pause as well as its end condition.
    while (!log.WaitEnded(50ms)) {
        speedSum += engine.Speed();
        totalSum += DownloadEngine::TotalSpeed();
        const int64_t done = engine.DoneLength();
        EXPECT_GE(done, 0);
        EXPECT_LE(done, static_cast<int64_t>(body.size()));
        lastDone = std::max(lastDone, done);
    }
    EXPECT_GT(lastDone, 0);
    // Picks up the bytes that arrived between the last poll and the end. Without this reading both
    // sums could fall short of 3,145,728.
    speedSum += engine.Speed();
    totalSum += DownloadEngine::TotalSpeed();
    EXPECT_EQ(speedSum, static_cast<int64_t>(body.size()));
    EXPECT_EQ(totalSum, static_cast<int64_t>(body.size()));
    EXPECT_EQ(engine.Speed(), 0);
    EXPECT_EQ(DownloadEngine::TotalSpeed(), 0);
    EXPECT_EQ(engine.DoneLength(), 0);
}

}  // namespace
}  // namespace lanyue
