/*
 * Checks the tables behind the software page, its menu and the fixed targets, and the addresses
 * built from them. Page entries look up their file name and address by key in the page text, while
 * share-link and web entries need only the configured endpoints, which the tests fill with made-up
 * hosts. The page text comes from a fixture file and is held in GB18030, as the lookups expect, so
 * Chinese expectations are converted before comparing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "core/centre/fixed_targets.h"
#include "core/centre/software_entries.h"
#include "core/centre/software_menu.h"
#include "core/centre/software_page.h"
#include "core/text/gbk.h"

namespace lanyue {
namespace {

// The software page of the fixture world, as the program holds it after the read.
std::string FixtureSoftwarePage() {
    // Starts from this source file's own path, so the result does not depend on the working
    // directory but needs the source tree in place at run time.
    const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "world" /
                      "rvbenoc" / "item" / "software";
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty text, which the caller has to check before
    // relying on the page.
    return Utf8ToGb18030(std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(SoftwareEntries, GroupsHoldTheirEntriesByKind) {
    const auto groups = SoftwareGroups();
    // Fatal because the groups index the three-element table below.
    ASSERT_EQ(groups.size(), 3u);
    const struct {
        // The trailing space belongs to the title and is compared too.
        std::string title;
        // Over all groups these add up to 19 page, 13 share-link and 13 web entries; the other
        // tests rely on the first two totals.
        int page, share, web, disabled;
    } expected[] = {
        {"电脑必备软件 ", 19, 0, 6, 0},
        {"其他精品软件 ", 0, 13, 1, 4},
        {"其他软件 ", 0, 0, 6, 0},
    };
    for (size_t g = 0; g < groups.size(); ++g) {
        int page = 0, share = 0, web = 0, disabled = 0;
        for (const SoftwareEntry& e : groups[g].entries) {
            // Each comparison adds 1 or 0, so an entry raises just the counter of its kind.
            page += e.kind == SoftwareEntryKind::Page;
            share += e.kind == SoftwareEntryKind::ShareLink;
            web += e.kind == SoftwareEntryKind::Web;
            if (!e.enabled) {
                ++disabled;
                // Only share-link entries may be disabled; a disabled entry still counts under its
                // kind.
                EXPECT_EQ(e.kind, SoftwareEntryKind::ShareLink) << e.caption;
            }
        }
        EXPECT_EQ(groups[g].title, expected[g].title);
        EXPECT_EQ(page, expected[g].page) << expected[g].title;
        EXPECT_EQ(share, expected[g].share) << expected[g].title;
        EXPECT_EQ(web, expected[g].web) << expected[g].title;
        EXPECT_EQ(disabled, expected[g].disabled) << expected[g].title;
    }
}

TEST(SoftwareEntries, ButtonsStayInsideTheirGroupAndNeverOverlap) {
    for (const SoftwareGroup& group : SoftwareGroups()) {
        // Starts empty for each group, since only buttons of the same group are compared with each
        // other.
        std::set<std::pair<int, int>> places;
        for (const SoftwareEntry& e : group.entries) {
            EXPECT_GE(e.x, group.x) << e.caption;
            EXPECT_LE(e.x + e.width, group.x + group.width) << e.caption;
            EXPECT_GE(e.y, group.y) << e.caption;
            EXPECT_LE(e.y + 32, group.y + group.height) << e.caption;
            // A wide button claims one cell per 88 units: with x = 10 and width 176 it takes 10
            // and 98. Inserting a cell that is already taken in the same row fails. This relies on
            // the buttons sharing that 88-unit grid and on equal y values within a row.
            for (int x = e.x; x < e.x + e.width; x += 88)
                EXPECT_TRUE(places.insert({x, e.y}).second) << e.caption;
        }
    }
}

TEST(SoftwareEntries, EveryPageEntryFindsItsKeysOnTheFixturePage) {
    const std::string page = FixtureSoftwarePage();
    ASSERT_FALSE(page.empty());
    // rfind with position 0 can match only at the start, so this tests the notice's prefix.
    EXPECT_EQ(Gb18030ToUtf8(CutSoftwareNotice(page)).rfind("电脑必备软件均来自官方下载服务器", 0), 0u);
    const Endpoints endpoints;
    int pageEntries = 0;
    for (const SoftwareGroup& group : SoftwareGroups()) {
        for (const SoftwareEntry& e : group.entries) {
            if (e.kind != SoftwareEntryKind::Page) continue;
            ++pageEntries;
            // Name and address are separate values on the page; the next checks tie them together,
            // so a key paired with the wrong entry shows up.
            const SoftwareTarget target = TargetOf(e, page, endpoints);
            EXPECT_FALSE(target.fileName.empty()) << e.caption;
            EXPECT_EQ(target.address, "http://world.example.net/soft/" + target.fileName) << e.caption;
            // Before the page has loaded the entry hands over nothing.
            const SoftwareTarget unloaded = TargetOf(e, "", endpoints);
            EXPECT_TRUE(unloaded.fileName.empty() && unloaded.address.empty()) << e.caption;
        }
    }
    EXPECT_EQ(pageEntries, 19);
    // Each page entry needs two keys, one for its address and one for its file name, and one more
    // key stands apart from the entries: 39 in all.
    EXPECT_EQ(SoftwarePageKeys().size(), 1u + 2 * 19);
}

TEST(SoftwarePage, ValuesEndAtTheirFirstDoubleDash) {
    // The first key occurs twice and its first value has to win. The single dash in b-1.exe does
    // not end a value; only a double dash does.
    const std::string page =
        Gbk("2345浏览器：http://a/b.exe--浏览器文件名：b-1.exe--"
            "2345浏览器：http://second/--公告栏：一行--其余"
            "酷狗音乐：http://no-end");
    const struct {
        const char* key;
        std::string value;
    } cases[] = {
        {"2345浏览器：", "http://a/b.exe"},
        {"浏览器文件名：", "b-1.exe"},
        {"公告栏：", "一行"},
        {"酷狗音乐：", ""},  // no end marker
        {"搜狐影音：", ""},  // missing key
    };
    // A key without an end marker yields nothing instead of the rest of the page, just like a
    // missing key.
    for (const auto& c : cases) EXPECT_EQ(SoftwarePageValue(page, c.key), Gbk(c.value)) << c.key;
}

TEST(SoftwareEntries, ShareLinkEntriesEachHaveTheirOwnSharePage) {
    Endpoints endpoints;
    // The closing slash is deliberate: the address expected below has a single slash before
    // "share".
    endpoints.shareService = "http://127.0.0.1:8/";
    endpoints.softwareShareUk = "42";
    std::set<std::string> addresses;
    for (const SoftwareGroup& group : SoftwareGroups()) {
        for (const SoftwareEntry& e : group.entries) {
            if (e.kind != SoftwareEntryKind::ShareLink) continue;
            // The page text is empty because a share-link entry has to resolve without it.
            const SoftwareTarget target = TargetOf(e, "", endpoints);
            // The name starts with a backslash and is in GBK, unlike the caption, which is UTF-8.
            EXPECT_EQ(target.fileName, Gbk(std::string("\\") + e.caption + ".zip"));
            EXPECT_EQ(target.address.rfind("http://127.0.0.1:8/share/link?shareid=", 0), 0u)
                << target.address;
            EXPECT_TRUE(target.address.ends_with("&uk=42")) << target.address;
            addresses.insert(target.address);
        }
    }
    // The set drops repeats, so 13 addresses for 13 share-link entries means that no two share a
    // page.
    EXPECT_EQ(addresses.size(), 13u);
}

TEST(SoftwareEntries, WebEntriesOpenThePortalWithTheAffiliateId) {
    Endpoints endpoints;
    // One base ends in a slash and the others do not; both forms have to join with exactly one
    // slash.
    endpoints.portal = "http://portal.test/";
    endpoints.smsSite = "http://sms.test";
    endpoints.vendorSite = "http://vendor.test";
    endpoints.repairSite = "http://repair.test";
    endpoints.portalAffiliate = "aff7";
    std::map<std::string, std::string> byCaption;
    // WebAddressOf is asked for entries of every kind, so it has to answer for those that open no
    // web page too.
    for (const SoftwareGroup& group : SoftwareGroups())
        for (const SoftwareEntry& e : group.entries) byCaption[e.caption] = WebAddressOf(e, endpoints);
    EXPECT_EQ(byCaption["酷我音乐"], "http://portal.test/?file=skuwo.exe&a=aff7");
    EXPECT_EQ(byCaption["亿万游戏大厅"], "http://portal.test/?file=sGame10000.exe&a=aff7");
    // This site takes the affiliate id as the bare query, while the portal takes it as parameter
    // `a` after the file.
    EXPECT_EQ(byCaption["亿万短信群发"], "http://sms.test/?aff7");
    EXPECT_EQ(byCaption["电脑维修系统"], "http://repair.test/");
    EXPECT_EQ(byCaption[".NET Framework 2.0"], "http://vendor.test/zh-cn/download/details.aspx?id=1639");
    EXPECT_EQ(byCaption["电脑故障报修"], "");
    EXPECT_EQ(byCaption["2345浏览器"], "");  // a page entry opens no web page
}

TEST(SoftwareMenu, TwoGroupsOfFiveAndTwoItems) {
    const auto groups = SoftwareMenuGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(std::string(groups[0].title), "电脑必备软件");
    EXPECT_EQ(std::string(groups[1].title), "手机必备软件");
    // The sizes are fatal checks because the items are indexed directly below.
    ASSERT_EQ(groups[0].items.size(), 5u);
    ASSERT_EQ(groups[1].items.size(), 2u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(groups[0].items[i].action, MenuAction::Installer);
        // Installer numbers count from 1: item 0 carries installer 1, item 3 carries installer 4.
        EXPECT_EQ(groups[0].items[i].installer, i + 1);
    }
    EXPECT_EQ(groups[0].items[4].action, MenuAction::Message);
    EXPECT_EQ(std::string(groups[0].items[4].messageTitle), "错误");
    EXPECT_EQ(groups[0].items[4].messageFlags, 16);  // an error: the error icon
    EXPECT_EQ(groups[1].items[0].action, MenuAction::Apk);
    const SoftwareMenuItem& developing = groups[1].items[1];
    EXPECT_EQ(developing.action, MenuAction::Message);
    EXPECT_EQ(std::string(developing.message), "正在开发中......");
    EXPECT_EQ(std::string(developing.messageTitle), "墨川     提示你");
    EXPECT_EQ(developing.messageFlags, 64);
}

TEST(FixedTargets, OnlyTheFirstTwoInstallersArePinged) {
    const Endpoints endpoints;
    // The ping is optional, and an empty one means that the target reports no visit.
    EXPECT_EQ(FixedTargetOf(FixedTargetId::Installer1, endpoints).ping, VisitPingKind::ArchiveToolInstaller);
    EXPECT_EQ(FixedTargetOf(FixedTargetId::Installer2, endpoints).ping, VisitPingKind::ImageViewerInstaller);
    EXPECT_FALSE(FixedTargetOf(FixedTargetId::Installer3, endpoints).ping.has_value());
    EXPECT_FALSE(FixedTargetOf(FixedTargetId::Installer4, endpoints).ping.has_value());
    EXPECT_FALSE(FixedTargetOf(FixedTargetId::Driver, endpoints).ping.has_value());
}

TEST(FixedTargets, ToolsServerPathsAndSharePages) {
    Endpoints endpoints;
    // Again one base with a closing slash and one without, and neither may double or lose the
    // slash in the result.
    endpoints.toolsServer = "http://tools.test/";
    endpoints.shareService = "http://share.test";
    endpoints.shareUk = "7";
    endpoints.assistantShare = "55";
    const FixedTarget driver = FixedTargetOf(FixedTargetId::Driver, endpoints);
    EXPECT_EQ(driver.address, "http://tools.test/tools/xiaomi_usb_driver.rar");
    EXPECT_EQ(driver.filter, "*.rar|*.*.rar");
    EXPECT_EQ(FixedTargetOf(FixedTargetId::FlashTool, endpoints).address,
              "http://tools.test/tools/MiPhone20130420.exe");
    const FixedTarget assistant = FixedTargetOf(FixedTargetId::Assistant, endpoints);
    // The target's own share number becomes shareid and the common shareUk becomes uk.
    EXPECT_EQ(assistant.address, "http://share.test/share/link?shareid=55&uk=7");
    EXPECT_EQ(assistant.method, LinkMethod::DownloadRequest);
    EXPECT_EQ(assistant.connections, 20);
    EXPECT_EQ(FixedTargetOf(FixedTargetId::Apk, endpoints).method, LinkMethod::PageLink);
    // A target may have no fixed file name, so code that uses one has to allow for an empty name.
    EXPECT_TRUE(FixedTargetOf(FixedTargetId::AttachmentTool, endpoints).fileName.empty());
}

}  // namespace
}  // namespace lanyue
