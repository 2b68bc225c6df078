/*
 * Runs the download engine against a local test server and looks at three things on disk: the
 * chosen name, its partial file and its control file. Where a test must see the files in
 * mid-transfer it slows the server down, reads the files while the engine works, and then waits in
 * the event log for the end. A finished download is judged by its digest against the served bytes.
 * One test needs no server: it writes the partial and control files by hand to probe when a resume
 * is offered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

namespace fs = std::filesystem;
using test::kMiB;
using test::MakeTask;
using test::RangeFileServer;

// A file that cannot be opened reads as an empty string, not as an error. The checkpoint test
// leans on this to notice that the partial file has been renamed away.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the bytes
// can be read back as soon as this returns.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The presence check comes first because the lines after it read through the optional. Comparing
// digests keeps a failure message short where comparing bodies would print megabytes. Both side
// files must be gone as well, or a later task could take them for an unfinished download.
void ExpectFinished(const std::optional<EngineEvent>& ended, const std::string& path,
                    const std::string& body) {
    ASSERT_TRUE(ended) << "no Ended event";
    EXPECT_TRUE(ended->complete) << ended->error;
    EXPECT_EQ(test::FileSha256Hex(path), test::Sha256Hex(body));
    EXPECT_FALSE(fs::exists(PartialFilePath(path)));
    EXPECT_FALSE(fs::exists(ControlFilePath(path)));
}

// While a download runs or rests, the chosen name holds nothing new: no file, or the older file
// that was there. The finished download takes its place in one step.
TEST(DownloadFiles, TheChosenNameOnlyEverHoldsAFinishedFile) {
    const struct {
        const char* name;
        bool serverRanges;
        bool olderFile;
    } cases[] = {
        {"nothing under the name", true, false},
        {"an older file under the name", true, true},
        {"a server without Range", false, true},
    };
    const std::string body = test::RandomBytes(4 * kMiB, 31);
    const std::string older = "an older download of the same name";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ServerFaults slow = test::Throttled([](int64_t) { return kMiB; });
        // Set on top of the slowdown, so the third case is both slow and without Range.
        slow.honourRange = c.serverRanges;
        RangeFileServer server(body, slow);
        test::TempDir dir;
        const std::string path = dir.File("rom.zip");
        if (c.olderFile) WriteFile(path, older);
        auto expectNameUntouched = [&] {
            if (c.olderFile) {
                EXPECT_EQ(ReadFile(path), older);
            } else {
                EXPECT_FALSE(fs::exists(path));
            }
        };

        // Declared ahead of the engine and therefore destroyed after it, so the log is still there
        // while the engine shuts down.
        test::EventLog log;
        const DownloadTask task = MakeTask(server.Url(), path, 2, log);
        DownloadEngine engine;
        engine.AddTask(task);
        // Stopping only after 1 MiB of progress is what lets the test demand at least 1 MiB of
        // recorded bytes below.
        ASSERT_TRUE(test::WaitForProgress(engine, kMiB));
        expectNameUntouched();
        EXPECT_TRUE(fs::exists(PartialFilePath(path)));

        // The same state object goes from here through the stop into ResumeTask further down, so
        // the resumed task starts from what the engine reported for this one.
        ResumeState state;
        engine.GetTaskData(state);
        engine.StopTask(state);
        expectNameUntouched();
        // The partial file already has its full 4 MiB although the transfer was cut short. Its
        // size therefore says nothing about progress; only the ranges in the control file do.
        EXPECT_EQ(fs::file_size(PartialFilePath(path)), body.size());
        const auto found = FindResumableDownload(path, server.Url());
        // Without Range a transfer cannot go on from the middle, so nothing may be offered for
        // resuming even though a partial file is there.
        EXPECT_EQ(found.has_value(), c.serverRanges);
        if (found) {
            const auto control = ParseControl(ReadControlFile(ControlFilePath(path)));
            ASSERT_TRUE(control);
            EXPECT_EQ(found->length, static_cast<int64_t>(body.size()));
            EXPECT_EQ(found->doneBytes, TotalSize(control->completed));
            EXPECT_GE(found->doneBytes, kMiB);
        }
        EXPECT_FALSE(FindResumableDownload(path, server.Url() + "?mirror=2"));

        test::ServerFaults fast;
        // Fresh fault settings drop the slowdown, but the Range setting has to be carried over, or
        // the third case would finish against a different kind of server than it started with.
        fast.honourRange = c.serverRanges;
        server.SetFaults(fast);
        engine.ResumeTask(task, state);
        ExpectFinished(log.WaitEnded(), path, body);
    }
}

// With no body byte to write, the engine must still go through the final step: the eleven older
// bytes under the name have to give way to a file of length zero.
TEST(DownloadFiles, AnEmptyFileTakesTheNameToo) {
    for (const bool ranges : {true, false}) {
        SCOPED_TRACE(ranges ? "with Range" : "without Range");
        test::ServerFaults faults;
        faults.honourRange = ranges;
        RangeFileServer server("", faults);
        test::TempDir dir;
        const std::string path = dir.File("empty.bin");
        WriteFile(path, "older bytes");
        test::EventLog log;
        DownloadEngine engine;
        engine.AddTask(MakeTask(server.Url(), path, 4, log));
        const auto ended = log.WaitEnded();
        ExpectFinished(ended, path, "");
        EXPECT_EQ(ended->value, 0);
        EXPECT_TRUE(fs::exists(path));
    }
}

// A running download records its progress now and then; every record claims only bytes that are
// already in the partial file, so a crash at any moment leaves a record a resume can trust.
TEST(DownloadFiles, RunningDownloadsCheckpointOnlyBytesAlreadyWritten) {
    const std::string body = test::RandomBytes(6 * kMiB, 32);
    RangeFileServer server(body, test::Throttled([](int64_t) { return 2 * kMiB; }));
    test::TempDir dir;
    const std::string path = dir.File("rom.zip");
    test::EventLog log;
    DownloadTask task = MakeTask(server.Url(), path, 3, log);
    // A short interval makes several records fall within the slowed transfer, as the growth count
    // at the end requires.
    task.checkpointMs = 50;
    DownloadEngine engine;
    engine.AddTask(task);

    int64_t largestClaim = 0;
    int growingRecords = 0;
    // The 20 ms wait for the end doubles as the pause between two looks at the files.
    while (!log.WaitEnded(std::chrono::milliseconds(20))) {
        // The record must be read before the partial file. Bytes that arrive between the two reads
        // only add to the partial file; read the other way round, a newer record could claim bytes
        // the older copy lacks, and the test would fail without cause.
        const auto control = ParseControl(ReadControlFile(ControlFilePath(path)));
        if (!control) continue;
        const std::string partial = ReadFile(PartialFilePath(path));
        if (partial.empty()) break;  // renamed meanwhile: the download has finished
        EXPECT_EQ(control->url, server.Url());
        EXPECT_EQ(control->length, static_cast<int64_t>(body.size()));
        for (const auto& r : control->completed) {
            // Must stop the test on failure, because compare throws when the start lies past the
            // end of the string.
            ASSERT_LE(r.end, static_cast<int64_t>(partial.size()));
            EXPECT_TRUE(partial.compare(r.begin, r.Size(), body, r.begin, r.Size()) == 0)
                << "the record claims bytes [" << r.begin << ", " << r.end << ") that are not written";
        }
        // Only a claim above the largest so far counts: totals of 1, 1 and 2 MiB give two growing
        // records, not three.
        const int64_t claim = TotalSize(control->completed);
        if (claim > largestClaim) ++growingRecords;
        largestClaim = std::max(largestClaim, claim);
    }
    EXPECT_GE(growingRecords, 2) << "no checkpoints while the download ran";
    ExpectFinished(log.WaitEnded(), path, body);
}

TEST(DownloadFiles, AResumableDownloadIsOneOfTheSameAddressWithItsPartialFile) {
    const std::string url = "http://127.0.0.1:9/rom.zip";
    // The length is fixed at 1000, so a row's partial file matches its record only when it has
    // 1000 bytes. The first row's ranges hold 300 + 100 bytes, hence its 400.
    auto control = [&](const std::string& address, bool ranges, std::vector<ByteRange> done) {
        ControlData data;
        data.url = address;
        data.length = 1000;
        data.acceptsRanges = ranges;
        data.completed = std::move(done);
        return SerializeControl(data);
    };
    const struct {
        const char* name;
        std::string controlText;  // empty: no control file
        int64_t partialSize;      // -1: no partial file
        std::string askedUrl;
        int64_t expectedDone;  // -1: nothing to resume
    } cases[] = {
        {"all there", control(url, true, {{0, 300}, {500, 600}}), 1000, url, 400},
        {"another address", control(url, true, {{0, 300}}), 1000, url + "?mirror=2", -1},
        {"no partial file", control(url, true, {{0, 300}}), -1, url, -1},
        {"partial file of another length", control(url, true, {{0, 300}}), 999, url, -1},
        {"no byte done yet", control(url, true, {}), 1000, url, -1},
        {"server without Range", control(url, false, {}), 1000, url, -1},
        {"damaged control file", "lanyue-control 1\nlength ten\n", 1000, url, -1},
        {"no control file", "", 1000, url, -1},
        {"ftp is never resumed", control("ftp://127.0.0.1/rom.zip", true, {{0, 300}}), 1000,
         "ftp://127.0.0.1/rom.zip", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.File("rom.zip");
        if (!c.controlText.empty()) WriteFile(ControlFilePath(path), c.controlText);
        if (c.partialSize >= 0) WriteFile(PartialFilePath(path), std::string(c.partialSize, 'x'));
        const auto found = FindResumableDownload(path, c.askedUrl);
        if (c.expectedDone < 0) {
            EXPECT_FALSE(found);
        } else {
            ASSERT_TRUE(found);
            EXPECT_EQ(found->length, 1000);
            EXPECT_EQ(found->doneBytes, c.expectedDone);
        }
    }
}

// One writer per file: while a task downloads a file, a second task for it (started afresh or as a
// resume of the control file) is refused at once and changes nothing; the first ends with the
// whole file, and then the file is free for the next task.
TEST(DownloadFiles, ASecondTaskForAFileBeingDownloadedIsRefusedAndTouchesNothing) {
    const std::string body = test::RandomBytes(4 * kMiB, 33);
    RangeFileServer server(body, test::Throttled([](int64_t) { return kMiB; }));
    test::TempDir dir;
    const std::string path = dir.File("rom.zip");
    test::EventLog log;
    DownloadTask task = MakeTask(server.Url(), path, 2, log);
    task.checkpointMs = 20;
    DownloadEngine engine;
    engine.AddTask(task);
    // A resume is offered only once a byte is recorded and the partial file has its full length,
    // so this wait also makes sure there is recorded progress to protect.
    ASSERT_TRUE(test::WaitUntil([&] { return FindResumableDownload(path, server.Url()).has_value(); }));

    for (const bool resume : {false, true}) {
        SCOPED_TRACE(resume ? "as a resume" : "afresh");
        // Taken anew before each intruder starts. The first task keeps writing meanwhile, so only
        // the ranges recorded by now are compared afterwards.
        const auto recorded = ParseControl(ReadControlFile(ControlFilePath(path)));
        ASSERT_TRUE(recorded);
        ASSERT_GT(TotalSize(recorded->completed), 0);
        test::EventLog secondLog;
        DownloadEngine second;
        // The state is empty, so this resume brings no progress of its own and must be refused
        // just like the fresh start.
        if (resume)
            second.ResumeTask(MakeTask(server.Url(), path, 2, secondLog), ResumeState{});
        else
            second.AddTask(MakeTask(server.Url(), path, 2, secondLog));
        const auto refused = secondLog.WaitEnded();
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->complete);
        EXPECT_TRUE(refused->fileBusy);
        EXPECT_EQ(refused->value, 0);
        EXPECT_NE(refused->error.find("another task"), std::string::npos) << refused->error;
        // The bytes the first task had recorded are still in its partial file: nothing emptied it.
        const std::string partial = ReadFile(PartialFilePath(path));
        // A second task that truncated the file on opening it would show here, before the ranges
        // are compared.
        ASSERT_EQ(partial.size(), body.size());
        for (const auto& r : recorded->completed)
            EXPECT_TRUE(partial.compare(r.begin, r.Size(), body, r.begin, r.Size()) == 0)
                << "bytes [" << r.begin << ", " << r.end << ") were changed";
        EXPECT_TRUE(fs::exists(ControlFilePath(path)));
        EXPECT_FALSE(fs::exists(path));
    }

    server.SetFaults({});
    ExpectFinished(log.WaitEnded(), path, body);
    EXPECT_FALSE(log.WaitEnded()->fileBusy);

    // The finished file now lies under the name, and that must not count as busy: a new task
    // downloads it again from the start.
    test::EventLog thirdLog;
    DownloadEngine third;
    third.AddTask(MakeTask(server.Url(), path, 2, thirdLog));
    ExpectFinished(thirdLog.WaitEnded(), path, body);
}

}  // namespace
}  // namespace lanyue
