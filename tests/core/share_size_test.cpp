/*
 * Checks that a share page's listed size is found in GB18030 text, and that it is also found when
 * the page is fetched from a server as UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/download/share_size.h"
#include "core/text/gbk.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

// The size counts only with a file name before it and the publisher label after it. Where two
// listings match, the first wins: 12.5M, not 1M.
TEST(ShareListedSize, ReadsTheSizeBetweenFileNameAndPublisher) {
    const struct {
        std::string page;  // UTF-8 here; the reader gets GB18030
        std::string size;
    } cases[] = {
        {"<h2>小米助手1.0.4.5311.exe.zip 0.6M 分享者:rvbenoc</h2>", "0.6M"},
        {"<h2>小米助手1.0.4.5311.exe.zip 12.5M 分享者:rvbenoc</h2>小米助手1.0.4.5311.exe.zip 1M 分享者:rvbenoc",
         "12.5M"},
        {"<h2>小米助手1.0.4.5311.exe.zip 0.6M</h2>", ""},  // no publisher after it
        {"<h2>0.6M 分享者:rvbenoc</h2>", ""},              // no file name before it
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(ShareListedSize(Gbk(c.page)), Gbk(c.size));
    }
}

TEST(ShareListedSize, FetchesTheSharePage) {
    test::TestServer server;
    server.http.Get("/s/assistant", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><h2>小米助手1.0.4.5311.exe.zip 0.6M 分享者:rvbenoc</h2></html>",
                        "text/html; charset=utf-8");
    });
    server.Start();
    EXPECT_EQ(ReadShareListedSize(server.Url("/s/assistant")), "0.6M");
    // No route serves this path, so the 404 must give an empty size.
    EXPECT_EQ(ReadShareListedSize(server.Url("/s/gone")), "");
}

}  // namespace
}  // namespace lanyue
