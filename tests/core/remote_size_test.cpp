/*
 * Measures files served by HTTP servers that the tests start in their own process, and compares
 * the reported sizes with bodies whose length is known beforehand. Many paths carry the wanted
 * length as digits, which a handler turns into a body of that many bytes. The last two tests give
 * one address first to RemoteFileSize and then to a DownloadEngine, and require the same
 * identification and the same redirect limits from both. Handlers run on server threads, so the
 * counters and sets they update are atomic or changed under a mutex.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "core/download/download_engine.h"
#include "core/download/remote_size.h"
#include "core/version.h"
#include "support/engine_tasks.h"
#include "support/event_log.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

using namespace std::chrono_literals;

// Package servers of the kinds found in the wild, all on one local server:
//   /head/...    answers HEAD with the length (and GET with Range);
//   /range/...   refuses HEAD (405) but honours Range;
//   /plain/...   refuses HEAD and sends the whole file with its length, ignoring Range;
//   /neither/... refuses HEAD, ignores Range and sends no length (chunked);
//   /empty-head  answers HEAD with length 0 but honours Range;
//   /moved       redirects to /range/...
class RemoteSizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before route matching. Handled ends the request with what was set here, while
        // Unhandled passes it on to the routes below, where cpp-httplib would answer a HEAD
        // through the matching Get handler. The refusals must therefore be made at this point.
        server_.http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            if (req.method == "HEAD") {
                ++heads_;
                if (req.path.rfind("/range/", 0) == 0 || req.path.rfind("/plain/", 0) == 0 ||
                    req.path.rfind("/neither/", 0) == 0) {
                    res.status = 405;
                    return httplib::Server::HandlerResponse::Handled;
                }
                // The zero here contradicts the 4321 bytes that GET serves, so a client that
                // believed HEAD would report 0 and fail the table below.
                if (req.path == "/empty-head") {
                    res.status = 200;
                    res.set_header("Content-Length", "0");
                    return httplib::Server::HandlerResponse::Handled;
                }
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // cpp-httplib answers Range and HEAD for set_content on its own.
        server_.http.Get(R"(/(head|range)/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // Group 1 is the word head or range and group 2 the digits: /head/123456 yields a body
            // of 123456 bytes.
            res.set_content(std::string(std::stoul(req.matches[2]), 'p'), "application/zip");
        });
        server_.http.Get("/empty-head", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4321, 'p'), "application/zip");
        });
        server_.http.Get(R"(/plain/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // With the parsed ranges removed, cpp-httplib sends the whole body instead of a slice.
            // Handlers receive the request as const, hence the cast.
            const_cast<httplib::Request&>(req).ranges.clear();
            res.set_content(std::string(std::stoul(req.matches[1]), 'p'), "application/zip");
        });
        server_.http.Get("/neither/file.zip", [](const httplib::Request& req, httplib::Response& res) {
            const_cast<httplib::Request&>(req).ranges.clear();
            // A chunked answer has no Content-Length, so the five bytes can be counted by reading
            // to the end but not known from the headers.
            res.set_chunked_content_provider("application/zip", [](size_t, httplib::DataSink& sink) {
                sink.write("ppppp", 5);
                sink.done();
                return true;
            });
        });
        server_.http.Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
            // A HEAD reaches this route too and is redirected to /range/777, which refuses HEAD.
            // Finding 777 thus needs both the redirect and the fallback to GET.
            res.set_redirect(server_.Url("/range/777"));
        });
        // Started once the routes are in place. The redirect handler calls Url() when a request
        // arrives, which is after this point.
        server_.Start();
    }

    test::TestServer server_;
    // Incremented on server threads and read by the test's thread.
    std::atomic<int> heads_{0};
};

// A range answer for one byte states the total in Content-Range, as in "bytes 0-0/654321", whereas
// /plain/2048 gives it as the ordinary length of a full answer. A missing file must yield no size,
// not the length of its error answer.
TEST_F(RemoteSizeTest, AsksHeadFirstAndTheFirstByteWhereHeadTellsNothing) {
    struct Case {
        std::string path;
        std::optional<int64_t> size;
    };
    const Case cases[] = {
        {"/head/123456", 123456},
        {"/range/654321", 654321},
        {"/plain/2048", 2048},
        {"/neither/file.zip", std::nullopt},
        {"/empty-head", 4321},
        {"/moved", 777},
        {"/nothing-here.zip", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RemoteFileSize(server_.Url(c.path)), c.size);
    }
}

TEST_F(RemoteSizeTest, AddressesTheEngineWouldNotFetchAreNotAsked) {
    for (const std::string url : {"", "file:///etc/passwd", "gopher://127.0.0.1/x", "not an address"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(RemoteFileSize(url), std::nullopt);
    }
    {
        // Starting a second server and stopping it gives a well-formed address whose port no
        // longer has this server behind it, so the connection itself fails.
        test::TestServer gone;
        gone.Start();
        const std::string closed = gone.Url("/head/10");
        gone.Stop();
        EXPECT_EQ(RemoteFileSize(closed), std::nullopt);
    }
    EXPECT_EQ(heads_.load(), 0);
}

TEST(RemoteSize, AServerThatNeverAnswersGivesNothingAfterTheTimeout) {
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    // Declared after the mutex, the condition variable and the flag, so it is destroyed before the
    // objects its handler refers to.
    test::TestServer server;
    server.http.set_pre_routing_handler([&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mutex);
        // The predicate copes with spurious wakeups and with a release that comes before the wait
        // begins. The 30 s cap ends the handler even if no release comes.
        wake.wait_for(lock, 30s, [&] { return released; });
        res.status = 503;
        return httplib::Server::HandlerResponse::Handled;
    });
    server.Start();
    EXPECT_EQ(RemoteFileSize(server.Url("/stuck.zip"), 200ms), std::nullopt);
    {
        // By now the size request has given up after its 200 ms. The release lets the blocked
        // handler finish at once instead of sitting out its 30 s.
        std::lock_guard lock(mutex);
        released = true;
    }
    wake.notify_all();
}

TEST(RemoteSize, ManyAddressesInTheirOrderAFewAtATime) {
    std::mutex mutex;
    int inFlight = 0, mostInFlight = 0;
    test::TestServer server;
    server.http.Get(R"(/pkg/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex);
            // Keeps the highest number of handlers open at one moment. Raising the count and
            // comparing it under one lock means no peak is missed.
            mostInFlight = std::max(mostInFlight, ++inFlight);
        }
        // Long enough for the other requests to arrive while this one is open.
        std::this_thread::sleep_for(100ms);
        {
            std::lock_guard lock(mutex);
            --inFlight;
        }
        res.set_content(std::string(std::stoul(req.matches[1]), 'p'), "application/zip");
    });
    server.Start();
    std::vector<std::string> urls;
    std::vector<std::optional<int64_t>> expected;
    for (int i = 1; i <= 8; ++i) {
        // The third address is empty, and its empty result must stay in third place: 1000, 2000,
        // nothing, 4000 and so on up to 8000.
        urls.push_back(i == 3 ? "" : server.Url("/pkg/" + std::to_string(i * 1000)));
        expected.push_back(i == 3 ? std::nullopt : std::optional<int64_t>(i * 1000));
    }
    EXPECT_EQ(RemoteFileSizes(urls, 4), expected);
    // Seven real addresses with a limit of four must overlap at least once, yet never have more
    // than four requests open.
    EXPECT_GT(mostInFlight, 1);
    EXPECT_LE(mostInFlight, 4);
    EXPECT_TRUE(RemoteFileSizes({}, 4).empty());
}

}  // namespace
}  // namespace lanyue

namespace lanyue {
namespace {

// A single byte already counts as 1 KB, and 1023 KB is still shown in KB. 1600000 / 1048576 is
// about 1.526 and becomes 1.5 MB, while 612 MB carries no ".0". There is no step above MB, so 3 GB
// reads 3072 MB.
TEST(RemoteSize, SizeTextsAsTheButtonsShowThem) {
    const std::pair<int64_t, std::string> cases[] = {
        {0, "0 KB"},
        {1, "1 KB"},
        {1023 * 1024, "1023 KB"},
        {1600000, "1.5 MB"},
        {50 * 1048576 + 314572, "50.3 MB"},
        {612 * 1048576LL, "612 MB"},
        {3LL * 1024 * 1048576, "3072 MB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(SizeText(bytes), text) << bytes;
}

// A size request and the engine's download both name the program to the server with the version
// this build carries.
TEST(RemoteSize, SizeRequestsAndDownloadsNameTheProgramWithItsVersion) {
    test::TestServer server;
    std::mutex mutex;
    std::set<std::string> agents;
    server.http.Get("/file.zip", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex);
            agents.insert(req.get_header_value("User-Agent"));
        }
        const_cast<httplib::Request&>(req).ranges.clear();  // the whole file in one answer
        res.set_content(std::string(5000, 'p'), "application/zip");
    });
    server.Start();
    EXPECT_EQ(RemoteFileSize(server.Url("/file.zip")), 5000);
    test::TempDir dir;
    test::EventLog log;
    DownloadEngine engine;
    engine.AddTask(test::MakeTask(server.Url("/file.zip"), dir.File("file.zip"), 2, log));
    const auto ended = log.WaitEnded();
    // Stops the test before the dereference below if no end was reported.
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->complete) << ended->error;
    std::lock_guard lock(mutex);
    // The set merges repeats, so one element means that every request to this route, from either
    // client, sent the same User-Agent.
    EXPECT_EQ(agents, std::set<std::string>{"Lanyue/" + std::string(kProgramVersion)});
}

// A size request and a download follow the same redirects: up to ten, and never to a scheme the
// engine does not fetch.
TEST(RemoteSize, SizeRequestsAndDownloadsFollowTheSameRedirects) {
    test::TestServer server;
    // /hops/N redirects N times before the file.
    server.http.Get(R"(/hops/(\d+))", [&server](const httplib::Request& req, httplib::Response& res) {
        // Counts down through the addresses: /hops/2 leads to /hops/1, then to /hops/0, which
        // serves the file. /hops/11 needs one redirect more than the limit allows.
        const int left = std::stoi(req.matches[1]);
        if (left == 0) {
            const_cast<httplib::Request&>(req).ranges.clear();  // the whole file in one answer
            res.set_content(std::string(5000, 'p'), "application/zip");
        } else {
            res.set_redirect(server.Url("/hops/" + std::to_string(left - 1)));
        }
    });
    server.http.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/hostname");
    });
    server.Start();
    const struct {
        const char* path;
        bool fetched;
    } cases[] = {
        {"/hops/1", true},
        {"/hops/10", true},
        {"/hops/11", false},
        {"/to-file", false},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RemoteFileSize(server.Url(c.path)),
                  c.fetched ? std::optional<int64_t>(5000) : std::nullopt);
        // A new log and engine for each case, so an end reported for one address cannot be taken
        // for the next one's.
        test::EventLog log;
        DownloadEngine engine;
        // The distance of c from the start of the array is its index, giving the target files the
        // names 0 to 3. This works because c is a reference into the array, not a copy.
        engine.AddTask(test::MakeTask(server.Url(c.path), dir.File(std::to_string(&c - cases)), 2, log));
        const auto ended = log.WaitEnded();
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->complete, c.fetched) << ended->error;
    }
}

}  // namespace
}  // namespace lanyue
