/*
 * Plays a share service on a local server and checks the addresses that ResolveShareLink and
 * ReadPageLink draw from it. A test fills the page and the reply first, then calls the function
 * with the page's address. ResolveShareLink reads ids from the page and sends them to the download
 * endpoint, whose answer holds the link, while ReadPageLink finds the link in the page itself.
 * SetUp points the active endpoints at the local server, and TearDown must undo that because the
 * setting outlives the fixture.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/config/endpoints.h"
#include "core/download/share_link.h"
#include "core/text/gbk.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

// A share service on 127.0.0.1: share pages under /s/<name>, the download endpoint at
// /share/download answering `downloadReply` and recording each request target.
class ShareLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.http.Get(R"(/s/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // operator[] creates an empty entry for an unknown name, so such a page is served as
            // an empty one and not as a 404.
            res.set_content(pages[req.matches[1].str()], "text/html; charset=utf-8");
        });
        server.http.Get("/share/download", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // The target is kept as sent, path and query together and still percent-encoded, which
            // lets tests compare the exact request.
            downloadTargets.push_back(req.target);
            res.set_content(downloadReply, "application/json");
        });
        server.Start();
        Endpoints endpoints;
        endpoints.shareService = server.Base();
        SetActiveEndpoints(endpoints);
    }
    void TearDown() override { SetActiveEndpoints({}); }

    std::mutex mutex;
    std::map<std::string, std::string> pages;
    std::string downloadReply;
    std::vector<std::string> downloadTargets;
    test::TestServer server;
};

// A share page as the service writes it: UTF-8, the ids in script assignments.
std::string SharePage(const std::string& fsId, const std::string& uk, const std::string& shareId) {
    return "<html><head><title>澜岳 分享</title></head><script>yunData.fsId=\"" + fsId +
           "\";\nyunData.share_uk=\"" + uk + "\";\nyunData.share_id=\"" + shareId + "\";</script></html>";
}

TEST_F(ShareLinkTest, DownloadRequestCarriesTheThreeIdsAndUnescapesTheReply) {
    pages["page"] = SharePage("11", "22", "33");
    downloadReply = R"({"errno":0,"dlink":"a\/b\/c"})";
    EXPECT_EQ(ResolveShareLink(server.Url("/s/page")), "a/b/c");
    ASSERT_EQ(downloadTargets.size(), 1u);
    // %5B11%5D is [11], the file id wrapped as a list. The token is the literal word null.
    EXPECT_EQ(downloadTargets[0], "/share/download?bdstoken=null&uk=22&shareid=33&fid_list=%5B11%5D");
}

// The link runs from the first colon followed directly by a quote up to a quote followed by a
// closing brace. In {"errno":0,"dlink":"..."} the first colon precedes a digit and is passed over,
// but "msg":"ok" matches early and drags its text into the result. Without either mark the result
// is empty.
TEST_F(ShareLinkTest, DownloadRequestReplyCases) {
    pages["page"] = SharePage("11", "22", "33");
    const struct {
        const char* name;
        std::string reply, link;
    } cases[] = {
        {"direct address", R"({"errno":0,"dlink":"http:\/\/127.0.0.1:8\/file\/rom.zip?sign=a%2Fb"})",
         "http://127.0.0.1:8/file/rom.zip?sign=a%2Fb"},
        {"an earlier colon-quote pair is taken instead", R"({"msg":"ok","dlink":"http:\/\/x\/y"})",
         R"(ok","dlink":"http://x/y)"},
        {"no closing quote-brace", R"({"errno":0,"dlink":"http:\/\/x\/y",)", ""},
        {"error reply without a text value", R"({"errno":2})", ""},
        {"empty reply", "", ""},
    };
    for (const auto& c : cases) {
        downloadReply = c.reply;
        EXPECT_EQ(ResolveShareLink(server.Url("/s/page")), c.link) << c.name;
    }
}

TEST_F(ShareLinkTest, DownloadRequestGoesOutEvenWhenThePageHasNoIds) {
    downloadReply = R"({"errno":0,"dlink":"a"})";
    // No page of this name was set, so an empty one is served. The ids stay blank and the list
    // becomes [], encoded as %5B%5D.
    EXPECT_EQ(ResolveShareLink(server.Url("/s/missing")), "a");
    ASSERT_EQ(downloadTargets.size(), 1u);
    EXPECT_EQ(downloadTargets[0], "/share/download?bdstoken=null&uk=&shareid=&fid_list=%5B%5D");
}

TEST_F(ShareLinkTest, UnreachableShareServiceGivesEmptyAddress) {
    pages["page"] = SharePage("11", "22", "33");
    // The address is taken while the server runs. After Stop both functions must report the failed
    // connection as an empty string.
    const std::string page = server.Url("/s/page");
    server.Stop();
    EXPECT_EQ(ResolveShareLink(page), "");
    EXPECT_EQ(ReadPageLink(page), "");
}

TEST_F(ShareLinkTest, PageLinkCases) {
    const struct {
        const char* name;
        std::string page, link;
    } cases[] = {
        {"escaped script string",
         R"(<script>var d = "{\"size\":5,\"dlink\":\"http:\\/\\/127.0.0.1\\/file\\/a.zip?x=1\",\"n\":1}";</script>)",
         "http://127.0.0.1/file/a.zip?x=1"},
        {"Chinese path comes back as GB18030", R"(x "{\"dlink\":\"http:\\/\\/h\\/文件\\/刷机包.zip\"}")",
         Gbk("http://h/文件/刷机包.zip")},
        {"six-character sequence absent keeps the start", R"("{\"dlink\":\"ftp.example.com\\/a\\/b.zip\"}")",
         "ftp.example.com/a/b.zip"},
        {"marker missing", R"("{\"link\":\"http:\\/\\/h\\/a\"}")", ""},
        {"no closing escaped quote", R"("{\"dlink\":\"http:\\/\\/h\\/a)", ""},
    };
    for (const auto& c : cases) {
        pages["page"] = c.page;
        EXPECT_EQ(ReadPageLink(server.Url("/s/page")), c.link) << c.name;
    }
    // ReadPageLink works from the page alone and must not contact the download endpoint.
    EXPECT_TRUE(downloadTargets.empty());
}

TEST(UnescapePageLink, Reduction) {
    EXPECT_EQ(UnescapePageLink(R"(http:\\/\\/h\\/a)"), "http://h/a");
    // The last two backslashes and the slash collapse first, leaving a\\/b, which collapses again
    // to a/b.
    EXPECT_EQ(UnescapePageLink(R"(a\\\\/b)"), "a/b");  // a reduction that forms a new \\/ is reduced again
    EXPECT_EQ(UnescapePageLink(R"(a\/b)"), R"(a\/b)");
    EXPECT_EQ(UnescapePageLink(""), "");
    // 乗 is 0x81 0x5C in GB18030: its trail byte never starts a match.
    const std::string withTrail = Gbk("乗") + R"(\/x\\/y)";
    // The trail byte 0x5C followed by \/ has the same bytes as a match. Stepping over whole
    // characters leaves it intact, and only the sequence after x is reduced.
    EXPECT_EQ(UnescapePageLink(withTrail), Gbk("乗") + R"(\/x/y)");
}

}  // namespace
}  // namespace lanyue
