/*
 * Loads an info page from a local server and checks which pieces of its text end up in which
 * fields. A full load asks the connection test address first and reads the page only if that
 * answers; a value is then what stands between its key and an end marker. The full load, the
 * refresh and the text reload replace different sets of fields, so the tests also check what stays
 * untouched. SetBody changes the page between calls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "core/config/endpoints.h"
#include "core/text/gbk.h"
#include "core/update/info_page.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

const char* const kPage =
    "<html><body><div class=\"item\">"
    "DUZuzi版本：3.11.12--DUZuzi更新信息1：新增红米联通版-"
    "DUZuzi更新信息2：修正下载-DUZuzi更新信息3：3.11-12-"
    "DUZuzi更新信息10：最后一行--"
    "ROM更新下载连接+pan.example.com/s/1abcd+"
    "ROM滚动条信息：欢迎使用澜岳--"
    "DUZuzi更新信息2：第二次出现-"
    "DUZuzi更新信息4：没有结束标记"
    "</div></body></html>";

class InfoPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The active endpoints are shared by the whole process, so the earlier ones are kept here
        // and put back in TearDown.
        saved_ = ActiveEndpoints();
        server_.http.Get("/update", [this](const httplib::Request&, httplib::Response& res) {
            ++updateReads_;
            std::lock_guard lock(mutex_);
            res.set_content(body_, "text/html; charset=utf-8");
        });
        server_.http.Get("/alive", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("yes", "text/plain");
        });
        server_.Start();
        Endpoints e;
        e.updatePage = server_.Url("/update");
        e.connectionTest = server_.Url("/alive");
        SetActiveEndpoints(e);
    }
    void TearDown() override {
        // Stop has to accept a second call, because the last test has already stopped the server
        // itself.
        server_.Stop();
        SetActiveEndpoints(saved_);
    }
    void SetBody(const std::string& body) {
        std::lock_guard lock(mutex_);
        body_ = body;
    }
    static std::string U(const std::string& gb) { return Gb18030ToUtf8(gb); }

    test::TestServer server_;
    std::mutex mutex_;
    std::string body_ = kPage;
    std::atomic<int> updateReads_ = 0;
    Endpoints saved_;
};

TEST_F(InfoPageTest, FullLoadCutsEveryValue) {
    InfoPage page;
    ASSERT_EQ(LoadInfoPage(page), InfoLoadOutcome::Loaded);
    // The page is served as UTF-8 but held as GBK, which is why U() converts values before they
    // are compared.
    EXPECT_EQ(page.text, Gbk(kPage));
    EXPECT_EQ(U(page.onlineVersion), "3.11.12");
    EXPECT_EQ(U(page.updateLines[0]), "新增红米联通版");
    EXPECT_EQ(U(page.updateLines[1]), "修正下载");  // the first occurrence counts
    EXPECT_EQ(U(page.updateLines[2]), "3.11");      // "-" ends the value
    EXPECT_EQ(U(page.updateLines[3]), "");          // no end marker after it
    EXPECT_EQ(U(page.updateLines[4]), "");
    EXPECT_EQ(U(page.updateLines[9]), "最后一行");
    EXPECT_EQ(page.permanentLink, "http://pan.example.com/s/1abcd");
    EXPECT_EQ(U(page.marquee), "欢迎使用澜岳");
}

TEST_F(InfoPageTest, FailedConnectionTestLoadsNothing) {
    Endpoints e = ActiveEndpoints();
    e.connectionTest = "http://127.0.0.1:1/";
    SetActiveEndpoints(e);
    InfoPage page;
    page.text = "held";
    page.onlineVersion = "1.0";
    EXPECT_EQ(LoadInfoPage(page), InfoLoadOutcome::NoConnection);
    EXPECT_EQ(updateReads_, 0);
    EXPECT_EQ(page.text, "held");
    EXPECT_EQ(page.onlineVersion, "1.0");
    EXPECT_EQ(page.permanentLink, "");
}

TEST_F(InfoPageTest, RefreshAndReloadReplaceOnlyTheirValues) {
    InfoPage page;
    page.marquee = "kept";
    RefreshUpdateInfo(page);
    EXPECT_EQ(U(page.onlineVersion), "3.11.12");
    EXPECT_EQ(page.permanentLink, "http://pan.example.com/s/1abcd");
    EXPECT_EQ(page.marquee, "kept");

    // The reload replaces the text alone. The new page says 4.0.0, yet the version field keeps
    // 3.11.12 from the refresh.
    SetBody("DUZuzi版本：4.0.0-ROM滚动条信息：新的--");
    ReloadInfoPageText(page);
    EXPECT_EQ(page.text, Gbk("DUZuzi版本：4.0.0-ROM滚动条信息：新的--"));
    EXPECT_EQ(U(page.onlineVersion), "3.11.12");
    EXPECT_EQ(page.permanentLink, "http://pan.example.com/s/1abcd");
}

TEST_F(InfoPageTest, PagesWithoutKeysOrWithoutAnswer) {
    InfoPage page;
    using namespace std::string_literals;
    // The s suffix keeps the zero byte and what follows it; a plain literal would end there when
    // turned into a string.
    SetBody("DUZuzi版本：5.0-\0ROM滚动条信息：hidden--"s);
    ASSERT_EQ(LoadInfoPage(page), InfoLoadOutcome::Loaded);
    EXPECT_EQ(U(page.onlineVersion), "5.0");
    EXPECT_EQ(page.marquee, "");  // the text ends at its first zero byte
    EXPECT_EQ(page.permanentLink, "http://");

    server_.Stop();
    // A refresh without an answer clears the text and the version, unlike a load whose connection
    // test fails, which leaves the old values.
    RefreshUpdateInfo(page);
    EXPECT_EQ(page.text, "");
    EXPECT_EQ(page.onlineVersion, "");
    EXPECT_EQ(page.permanentLink, "http://");
}

}  // namespace
}  // namespace lanyue
