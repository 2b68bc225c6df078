/*
 * Checks the address of the visit counter and the requests that really go out for it. The fixture
 * starts a loopback server, then makes it the active counter host with one account per ping kind,
 * so a test only builds an address from the active endpoints and reads it. The handler stores each
 * request target under a mutex, and the tests compare the list as a whole, order included.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/config/endpoints.h"
#include "core/net/read_url.h"
#include "core/stats/visit_ping.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

// A hit counter on 127.0.0.1 that records each request target and answers `status`.
class VisitPingTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.http.Get("/count/count.asp", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            targets.push_back(req.target);
            res.status = status;
            res.set_content(std::string(200000, 'x'), "text/html");
        });
        server.Start();
        Endpoints endpoints;
        // The extra slash must vanish: the targets expected below begin with a single one.
        endpoints.counter = server.Base() + "/";
        endpoints.startAccount = "12345";
        endpoints.installer1Account = "777";
        endpoints.installer2Account = "888";
        SetActiveEndpoints(endpoints);
    }
    void TearDown() override { SetActiveEndpoints({}); }

    std::vector<std::string> Targets() {
        std::lock_guard lock(mutex);
        return targets;
    }

    std::mutex mutex;
    std::vector<std::string> targets;
    int status = 200;
    // Declared last, so destroyed first, while the mutex and list its handler uses still exist.
    test::TestServer server;
};

TEST_F(VisitPingTest, EachKindRequestsItsAccountWithKeysInOrder) {
    for (VisitPingKind kind :
         {VisitPingKind::ProgramStart, VisitPingKind::ArchiveToolInstaller, VisitPingKind::ImageViewerInstaller})
        (void)ReadUrl(VisitPingAddress(kind, ActiveEndpoints()));
    EXPECT_EQ(Targets(), (std::vector<std::string>{"/count/count.asp?id=12345&sx=2&ys=19",
                                                   "/count/count.asp?id=777&sx=1&ys=43",
                                                   "/count/count.asp?id=888&sx=1&ys=43"}));
}

TEST(VisitPingAddress, BuildsFromHostAndValues) {
    EXPECT_EQ(VisitPingAddress("http://count.example//", "12345", "2", "19"),
              "http://count.example/count/count.asp?id=12345&sx=2&ys=19");
}

}  // namespace
}  // namespace lanyue
