/*
 * Runs the download engine against a raw server that misbehaves in one scripted way per case, then
 * checks that the download ends and what it leaves on disk. Each case holds an answer function,
 * called with the connection and a running request number, and the outcome expected of it. Cases
 * that honour a requested range build their answer through SendPiece, which can lie about the
 * offset or stop early; the others write head and body directly. Server, directory, log and engine
 * are made anew for each case, so no state passes from one to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/download/control_file.h"
#include "core/download/download_engine.h"
#include "core/download/partial_download.h"
#include "support/engine_tasks.h"
#include "support/event_log.h"
#include "support/range_file_server.h"
#include "support/raw_server.h"
#include "support/sha256.h"
#include "support/temp_dir.h"

namespace lanyue {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::kMiB;
using test::RawConnection;

// Built on the first call and initialised only once, even if several threads arrive together, so
// each answer and the final hash use the same bytes.
const std::string& Body() {
    static const std::string body = test::RandomBytes(3 * kMiB + 5, 41);
    return body;
}
// Has to stay equal to Body().size(), because heads are written from this text and not from the
// body.
const std::string kTotal = std::to_string(3 * kMiB + 5);

// The file from `from` on as a 206 (or a 200 from byte 0 when no range was asked), its head
// claiming `claimed` bytes and its body stopping after `sent` of them (-1: all).
void SendPiece(RawConnection& c, int64_t from, int64_t labelFrom, int64_t sent = -1) {
    const std::string& body = Body();
    // A piece runs to the end of the file, whatever end the request's range may name.
    const int64_t length = static_cast<int64_t>(body.size()) - from;
    std::vector<std::string> headers{"Content-Length: " + std::to_string(length), "Accept-Ranges: bytes",
                                     "ETag: \"one\""};
    std::string status = "200 OK";
    // A negative start means that no range was asked, and then a 200 goes out without
    // Content-Range.
    if (c.RangeStart() >= 0) {
        status = "206 Partial Content";
        // The end in Content-Range is inclusive, hence the minus one: 10 bytes labelled from 5
        // read 5-14.
        headers.push_back("Content-Range: bytes " + std::to_string(labelFrom) + "-" +
                          std::to_string(labelFrom + length - 1) + "/" + kTotal);
    }
    if (!c.Send(test::AnswerHead(status, headers))) return;
    // The head has already promised `length` bytes, so a smaller `sent` leaves the answer short of
    // its own Content-Length.
    c.Send(std::string_view(body).substr(static_cast<size_t>(from), sent < 0 ? std::string::npos : sent));
}

void SendAsked(RawConnection& c) {
    const int64_t from = std::max<int64_t>(c.RangeStart(), 0);
    SendPiece(c, from, from);
}

// Servers that break HTTP in the ways a download meets in the wild. None of them may make the
// engine hang past its time-outs, and a download is complete only with the server's very bytes.
TEST(BadAnswers, EndInTimeAndNeverCallAWrongFileComplete) {
    struct Case {
        const char* name;
        // The request number starts at 1 and lets a case answer the first request differently from
        // later ones.
        std::function<void(RawConnection&, int request)> serve;
        bool complete;
    };
    const Case cases[] = {
        {"a head of 100 KB in one line",
         [](RawConnection& c, int) {
             // The body that follows is right, so only the 102400-byte header line can make this
             // download fail.
             c.Send(test::AnswerHead(
                 "200 OK", {"Content-Length: " + kTotal, "X-Filler: " + std::string(100 << 10, 'f')}));
             c.Send(Body());
         },
         false},
        {"a head of 100 KB in many lines",
         [](RawConnection& c, int) {
             // About as many header bytes as in the case above, but in lines of some 100 bytes
             // each; this head has to be accepted.
             std::vector<std::string> headers{"Content-Length: " + kTotal};
             for (int i = 0; i < 1000; ++i)
                 headers.push_back("X-Filler-" + std::to_string(i) + ": " + std::string(90, 'f'));
             c.Send(test::AnswerHead("200 OK", headers));
             c.Send(Body());
         },
         true},
        {"a head and never the body",
         [](RawConnection& c, int) {
             c.Send(test::AnswerHead("200 OK", {"Content-Length: " + kTotal, "Accept-Ranges: bytes"}));
             // No body byte is ever sent, so the download can end only through the engine's own
             // time-outs.
             c.Hold();
         },
         false},
        {"less than Content-Length, every time",
         [](RawConnection& c, int) {
             // Any range is ignored and the same first half comes each time, so repeating the
             // request never reaches the end.
             c.Send(test::AnswerHead("200 OK", {"Content-Length: " + kTotal}));
             c.Send(std::string_view(Body()).substr(0, Body().size() / 2));
         },
         false},
        {"less than Content-Length, once",
         [](RawConnection& c, int request) {
             const int64_t from = std::max<int64_t>(c.RangeStart(), 0);
             // Only the first answer stops after 1000 bytes. Later ones run from the byte asked to
             // the end, so the engine has to try again and join the pieces correctly.
             SendPiece(c, from, from, request == 1 ? 1000 : -1);
         },
         true},
        {"a 206 from another byte than the one asked",
         [](RawConnection& c, int) {
             // The label is honest here: asked for byte 0, the answer says and sends 4096 onwards.
             // Comparing Content-Range with the request reveals it.
             const int64_t from = std::max<int64_t>(c.RangeStart(), 0) + 4096;
             SendPiece(c, from, from);
         },
         false},
        {"a 206 labelled as asked but sent from byte 0 for later ranges",
         [](RawConnection& c, int) { SendPiece(c, 0, std::max<int64_t>(c.RangeStart(), 0)); }, false},
        {"a 206 whose Content-Range disagrees with its own body length",
         [](RawConnection& c, int) {
             const int64_t from = std::max<int64_t>(c.RangeStart(), 0);
             // A request from byte 0 is answered properly, so only later ranges are wrong. Asked
             // for 1000, the label starts at 999 and ends one byte before the file's last, while
             // the body starts at 1000.
             if (from == 0) return SendAsked(c);
             SendPiece(c, from, from - 1);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Atomic because connections may be served at the same time. It is declared before the
        // server, whose handler refers to it, so it outlives the server.
        std::atomic<int> requests{0};
        test::RawServer server([&](RawConnection& connection) { c.serve(connection, ++requests); });
        test::TempDir dir;
        const std::string path = dir.File("rom.zip");
        test::EventLog log;
        DownloadEngine engine;
        DownloadTask task = test::MakeTask(server.Url(), path, 4, log);
        // Short time-outs let the silent cases end well inside the 90-second wait below.
        task.timeouts = {2000, 1000, 3000};
        engine.AddTask(task);
        const auto ended = log.WaitEnded(90s);
        // Has to be fatal, since `ended` is dereferenced from here on.
        ASSERT_TRUE(ended) << "no end within the time-outs";
        EXPECT_EQ(ended->complete, c.complete) << ended->error;
        if (ended->complete) {
            EXPECT_EQ(test::FileSha256Hex(path), test::Sha256Hex(Body()));
        } else {
            EXPECT_FALSE(ended->error.empty());
            EXPECT_FALSE(fs::exists(path)) << "a failed download took the chosen name";
            // What is left beside it is a download to continue, or nothing.
            if (fs::exists(PartialFilePath(path))) {
                EXPECT_TRUE(FindResumableDownload(path, server.Url())) << "a partial file nobody can resume";
            }
        }
        engine.Release();
    }
}

}  // namespace
}  // namespace lanyue
