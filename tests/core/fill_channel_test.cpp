/*
 * Runs FillChannel against a local server standing in for the ROM site and a held information
 * text, and checks which of the two each column comes from. The fixture points the active
 * endpoints at that server; a test then puts pages under their paths, sets the text and passes it
 * in with a model and channel. List-page models read their page first and fall back to the text as
 * a whole, while the Redmi models take versions and addresses from the text.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "core/config/endpoints.h"
#include "core/rom/phone_model.h"
#include "core/rom/rom_entry.h"
#include "core/text/gbk.h"
#include "rom_test_pages.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

using test::Entry;
using test::ListPage;
using test::Release;

// The ROM site: serves the pages put under their paths, 404 for every other path.
class FillChannelTest : public ::testing::Test {
protected:
    // Gives each test its own data folder and endpoints. Environment and endpoints belong to the
    // whole process, so the old values are kept for TearDown.
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        hadXdg_ = old != nullptr;
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (old) oldXdg_ = old;
        setenv("XDG_DATA_HOME", data_.Path().c_str(), 1);
        saved_ = ActiveEndpoints();
        server_.http.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a server thread while tests may replace pages, so both sides
            // take the mutex.
            std::lock_guard lock(mutex_);
            if (req.path == "/update") ++updateReads_;
            auto it = pages_.find(req.path);
            if (it == pages_.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second.first, it->second.second.c_str());
        });
        server_.Start();
        Endpoints e;
        e.romSite = server_.Base();
        e.updatePage = server_.Url("/update");
        SetActiveEndpoints(e);
    }
    // The server stops first: its handler uses pages_ and mutex_, which are declared after server_
    // and so destroyed before it.
    void TearDown() override {
        server_.Stop();
        SetActiveEndpoints(saved_);
        if (hadXdg_)
            setenv("XDG_DATA_HOME", oldXdg_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    // A GB18030 page (as the ROM site serves them) under a path.
    void Serve(const std::string& path, const std::string& utf8Page) {
        ServeBytes(path, Gbk(utf8Page), "text/html");
    }
    // Stores the bytes unconverted, for pages that are already encoded. Serving a path again
    // replaces its page, which lets one test go through several states.
    void ServeBytes(const std::string& path, const std::string& bytes, const std::string& type) {
        std::lock_guard lock(mutex_);
        pages_[path] = {bytes, type};
    }
    void SetInfo(const std::string& utf8) { info_ = Gbk(utf8); }

    test::TempDir data_;
    test::TestServer server_;
    std::mutex mutex_;
    std::map<std::string, std::pair<std::string, std::string>> pages_;
    int updateReads_ = 0;
    Endpoints saved_;
    std::string oldXdg_;
    std::string info_;  // the information page text the fills fall back to
    // Tells an unset variable from an empty one, so TearDown can unset it again instead of leaving
    // it empty.
    bool hadXdg_ = false;
};

// The id must be one that FindPhoneModel finds, since the result is dereferenced here.
const PhoneModel& Model(const char* id) {
    return *FindPhoneModel(id);
}

TEST_F(FillChannelTest, ListPageModelWalksItsPage) {
    ServeBytes("/list-169-1-3-1-1-2", test::FixturePage("mi2_stable.html"), "text/html");
    // A version that differs from the page's, so a fill taken from the text would show up as
    // FROM-INFO.
    SetInfo("小米2或2S稳第一列周期和更新日期：FROM-INFO--");
    ChannelFill fill = FillChannel(Model("mi2"), RomChannel::Stable, info_);
    EXPECT_EQ(Gb18030ToUtf8(fill.latest), "最新稳定版：JLB22.0");
    EXPECT_EQ(Gb18030ToUtf8(fill.entries[0].version), "JLB22.0");
    EXPECT_EQ(Gb18030ToUtf8(fill.entries[3].date), "2013-11-15");
    EXPECT_TRUE(fill.datesRead);
    EXPECT_EQ(updateReads_, 0);  // the information page is read as it is held
}

TEST_F(FillChannelTest, Utf8ListPageIsConvertedBeforeTheWalk) {
    const std::string marker = "小米手机2A MIUI V5稳定版 ";
    std::string page =
        "<meta charset=\"utf-8\">" +
        ListPage("JLA3.0", Release(marker, "JLA3.0", "2013-12-20", "http://d.example.com/a_b.exe",
                                   "http://d.example.com/c_d.zip"));
    // ServeBytes, not Serve: the page must reach FillChannel as UTF-8, the way its meta tag
    // declares it.
    ServeBytes("/list-169-1-5-1-1-2", page, "text/html");
    ChannelFill fill = FillChannel(Model("mi2a"), RomChannel::Stable, info_);
    EXPECT_EQ(Gb18030ToUtf8(fill.latest), "最新稳定版：JLA3.0");
    // The file names are the part of the address between the underscore and the extension: a_b.exe
    // gives b, c_d.zip gives d.
    EXPECT_EQ(fill.entries[0], Entry("JLA3.0", "2013-12-20", "http://d.example.com/a_b.exe", "b",
                                     "http://d.example.com/c_d.zip", "d"));
}

// One release found on the page rules out the text for all columns; only a page without any first
// release hands the whole table over to it.
TEST_F(FillChannelTest, FallbackIsAllOrNothing) {
    const std::string marker = "小米手机1/1S MIUI V5";
    SetInfo(
        "小米1或1S开第一列周期和更新日期：INFO1--小米1或1S开第一列卡刷文件名：info_1--"
        "小米1或1S开第二列周期和更新日期：INFO2--");

    // Column 1 on the page: columns 2-4 stay empty although the information page has them.
    Serve("/list-169-1-1-1-1-1",
          ListPage("P1", Release(marker, " P1", "2013-12-20", "http://d.example.com/p_1.exe",
                                 "http://d.example.com/p_1.zip")));
    ChannelFill walked = FillChannel(Model("mi1"), RomChannel::Development, info_);
    // The marker here ends without a space, so the space before P1 belongs to the version and is
    // kept.
    EXPECT_EQ(Gb18030ToUtf8(walked.entries[0].version), " P1");
    EXPECT_EQ(walked.entries[1], RomEntry{});
    EXPECT_TRUE(walked.datesRead);

    // No first release on the page: every column from the information page, no dates.
    Serve("/list-169-1-1-1-1-1", ListPage("P1", ""));
    ChannelFill fallback = FillChannel(Model("mi1"), RomChannel::Development, info_);
    // The latest line still comes from the page, which names P1, even though the columns now come
    // from the text.
    EXPECT_EQ(Gb18030ToUtf8(fallback.latest), "最新开发版：P1");
    EXPECT_EQ(fallback.entries[0], Entry("INFO1", "", "", "", "", "info_1"));
    EXPECT_EQ(fallback.entries[1], Entry("INFO2", "", "", "", "", ""));
    EXPECT_FALSE(fallback.datesRead);
}

// With no page served, only the stable channel of mi3 gets the apology; the other cases keep their
// bare prefix.
TEST_F(FillChannelTest, NoRomMessageOfListPageModels) {
    const std::string sorry = "抱歉，没有符合条件的ROM包下载";
    struct Case {
        const char* model;
        RomChannel channel;
        std::string latest;
    };
    const Case cases[] = {
        {"mi3", RomChannel::Stable, sorry},
        {"mi3", RomChannel::Development, "最新开发版："},
        {"mi2", RomChannel::Stable, "最新稳定版："},
        {"mi1", RomChannel::Stable, "最新稳定版："},
    };
    SetInfo("小米3稳第一列周期和更新日期：JXC1--");  // even with a fallback version
    for (const auto& c : cases) {
        ChannelFill fill = FillChannel(Model(c.model), c.channel, info_);  // nothing served: 404, empty
        EXPECT_EQ(Gb18030ToUtf8(fill.latest), c.latest) << c.model;
    }
}

TEST_F(FillChannelTest, RedmiDevelopmentComesFromTheInformationPage) {
    const std::string marker = "红米手机 MIUI V5稳定版 ";
    // Whatever the development page holds is not walked.
    Serve("/list-169-1-6-1-1-1",
          ListPage("3.12.6", Release(marker, "X", "2013-12-06", "http://d/x_1.exe", "")));
    Serve("/list-169-1-6-11-1-1", ListPage("3.12.7", ""));
    SetInfo(
        "红米开第一列周期和更新日期：3.12.6--红米开第一列线刷下载地址：http://d.example.com/hm-1_a.exe--");

    ChannelFill cm = FillChannel(Model("redmi-cm"), RomChannel::Development, info_);
    EXPECT_EQ(Gb18030ToUtf8(cm.latest), "最新开发版：3.12.6");
    // The address comes from the text, not from the page's x_1.exe, and the page's date is not
    // taken over. The single dash in hm-1 survives, as this value runs up to the double dash.
    EXPECT_EQ(cm.entries[0], Entry("3.12.6", "", "http://d.example.com/hm-1_a.exe", "", "", ""));
    EXPECT_EQ(cm.entries[1], RomEntry{});
    EXPECT_FALSE(cm.datesRead);

    // The text has only the 红米开 keys and the page names 3.12.7, yet this model gets neither.
    ChannelFill cu = FillChannel(Model("redmi-cu"), RomChannel::Development, info_);
    EXPECT_EQ(Gb18030ToUtf8(cu.latest), "抱歉，没有符合条件的ROM包下载");
    EXPECT_EQ(cu.entries, RomColumns{});
}

// Two sources meet here: versions and addresses come from the text, dates from the page, matched
// by column position.
TEST_F(FillChannelTest, RedmiStableTakesDatesFromThePage) {
    const std::string marker = "红米手机 MIUI V5稳定版 ";
    std::string releases;
    for (auto [v, d] : {std::pair{"JHACNBA13.0", "2014-01-08"},
                        {"JHACNBA12.0", "2013-12-18"},
                        {"JHACNBA11.0", "2013-12-01"},
                        {"JHACNBA10.0", "2013-11-20"}})
        releases += Release(marker, v, d, "http://d/unused_1.exe", "http://d/unused_1.zip");
    Serve("/list-169-1-6-11-1-2", ListPage("JHACNBA13.0", releases));
    SetInfo(
        "红米联通稳第一列周期和更新日期：JHACNBA13.0--红米联通稳第一列卡刷下载地址：http://d.example.com/"
        "h-m_1.zip-"
        "红米联通稳第二列周期和更新日期：JHACNBA12.0--");

    ChannelFill fill = FillChannel(Model("redmi-cu"), RomChannel::Stable, info_);
    EXPECT_EQ(Gb18030ToUtf8(fill.latest), "最新稳定版：JHACNBA13.0");
    // This address ends at its first single dash, so h-m_1.zip is cut to h and no file name is
    // left.
    EXPECT_EQ(fill.entries[0], Entry("JHACNBA13.0", "2014-01-08", "", "", "http://d.example.com/h", ""));
    EXPECT_EQ(fill.entries[1], Entry("JHACNBA12.0", "2013-12-18", "", "", "", ""));
    // The text has no third or fourth column, but the page's dates are filled in all the same,
    // leaving entries with a date and no version.
    EXPECT_EQ(fill.entries[2], Entry("", "2013-12-01", "", "", "", ""));
    EXPECT_EQ(fill.entries[3], Entry("", "2013-11-20", "", "", "", ""));
    EXPECT_TRUE(fill.datesRead);

    // No versions anywhere: the stable line keeps its prefix.
    SetInfo("");
    Serve("/list-169-1-6-11-1-2", "");
    EXPECT_EQ(Gb18030ToUtf8(FillChannel(Model("redmi-cu"), RomChannel::Stable, info_).latest),
              "最新稳定版：");
}

}  // namespace
}  // namespace lanyue
