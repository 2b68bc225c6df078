/*
 * Holds the software centre's buttons as constant tables and turns an entry into the address
 * behind it. The builders Page, Web and Share fill in just the fields their kind uses, and the
 * groups are spans over the three static arrays, so what SoftwareGroups returns stays valid for
 * the whole run. TargetOf serves page and share-link entries and WebAddressOf serves web entries;
 * each answers empty for the kinds it does not handle. Captions and keys are UTF-8, while a
 * share-link entry's file name is converted to GB18030.
 */
#include "core/centre/software_entries.h"

#include <array>

#include "core/centre/software_page.h"
#include "core/net/url_parts.h"
#include "core/text/gbk.h"

namespace lanyue {
namespace {

using Kind = SoftwareEntryKind;

// The keys are looked up in the software page and need not match the caption: the button 2345主页修复
// reads 2345主页卫士：. A caption can therefore change without its key, but a changed key no longer
// finds the same line.
constexpr SoftwareEntry Page(const char* caption, int x, int y, const char* addressKey,
                             const char* fileNameKey, int width = 80) {
    return {caption, x, y, width, Kind::Page, addressKey, fileNameKey};
}
// The installer name is used only with WebTarget::PortalInstaller, so entries for other sites
// leave it empty.
constexpr SoftwareEntry Web(const char* caption, int x, int y, WebTarget web, const char* installer = "") {
    return {caption, x, y, 80, Kind::Web, "", "", web, installer};
}
constexpr SoftwareEntry Share(const char* caption, int x, int y, int share, bool enabled = true) {
    return {caption, x, y, 80, Kind::ShareLink, "", "", WebTarget::None, "", share, enabled};
}

// Buttons are 80 wide with a gap of 8, so columns start every 88: 16, 104, 192 and on to 544. Rows
// are 40 apart, 32 of height plus 8. The one button of width 168 covers two columns (80 + 8 + 80),
// which is why its neighbour starts at 192.
constexpr SoftwareEntry kEssentials[] = {
    Page("2345看图王", 16, 24, "2345看图王：", "看图王文件名："),
    Page("2345压缩软件", 104, 24, "2345压缩软件：", "压缩软件文件名："),
    Page("2345网页导航", 192, 24, "2345网页导航：", "网页导航文件名："),
    Page("2345影视大全", 280, 24, "2345影视大全：", "影视大全文件名："),
    Page("2345主页修复", 368, 24, "2345主页卫士：", "主页卫士文件名："),
    Web("酷我音乐", 456, 24, WebTarget::PortalInstaller, "skuwo.exe"),
    Page("电脑必备工具箱", 544, 24, "2345软件合集：", "软件合集文件名："),
    Page("2345浏览器", 16, 64, "2345浏览器：", "浏览器文件名："),
    Web("暴风影音", 104, 64, WebTarget::PortalInstaller, "sbaofeng.exe"),
    Page("酷狗音乐", 192, 64, "酷狗音乐：", "酷狗音乐文件名："),
    Page("搜狐影音", 280, 64, "搜狐影音：", "搜狐影音文件名："),
    Web("亿万短信群发", 368, 64, WebTarget::SmsSite),
    Page("手机宝库", 456, 64, "2345应用宝库：", "应用宝库名："),
    Page("手机浏览器", 544, 64, "2345手机浏览器：", "手机浏览器文件名："),
    Page("卡巴斯基反病毒软件技术员专版", 16, 104, "2345卡巴斯基：", "卡巴斯基文件名：", 168),
    Web("WPS Office", 192, 104, WebTarget::PortalInstaller, "swps.exe"),
    Web("金山毒霸", 280, 104, WebTarget::PortalInstaller, "duba.exe"),
    Web("猎豹浏览器", 368, 104, WebTarget::PortalInstaller, "liebao.exe"),
    Page("QQ电脑管家", 456, 104, "2345QQ电脑管家：", "电脑管家文件名："),
    Page("加速浏览器", 544, 104, "2345加速浏览器：", "加速浏览器文件名："),
    Page("百度卫士", 16, 144, "百度卫士：", "百度卫士文件名："),
    Page("百度浏览器", 104, 144, "百度浏览器：", "百度浏览器文件名："),
    Page("7k7k游戏", 192, 144, "7k7k游戏：", "7k7k游戏文件名："),
    Page("风行电影", 280, 144, "风行电影：", "风行电影文件名："),
    Page("PPTV网络电视", 368, 144, "PPTV网络电视：", "PPTV网络电视文件名："),
};

// The publisher's own utilities; the last four never got past testing and stay greyed out.
constexpr SoftwareEntry kOwnTools[] = {
    Web("金山打字通", 16, 216, WebTarget::PortalInstaller, "sjsdzt.exe"),
    Share("定时关机", 104, 216, 1),
    Share("屏幕取色", 192, 216, 2),
    Share("批量改名", 280, 216, 3),
    Share("桌面便签", 368, 216, 4),
    Share("文件粉碎", 456, 216, 5),
    Share("U盘免疫", 544, 216, 6),
    Share("ADB助手", 16, 256, 7),
    Share("截图工具", 104, 256, 8),
    Share("MD5校验", 192, 256, 9),
    Share("网速监控", 280, 256, 10, false),
    Share("热键助手", 368, 256, 11, false),
    Share("护眼助手", 456, 256, 12, false),
    Share("图标提取", 544, 256, 13, false),
};

// 电脑故障报修 has WebTarget::None: the button stays enabled but has no address to open.
constexpr SoftwareEntry kOthers[] = {
    Web("亿万游戏大厅", 16, 320, WebTarget::PortalInstaller, "sGame10000.exe"),
    Web("电脑故障报修", 104, 320, WebTarget::None),
    Web("网上购物", 192, 320, WebTarget::ShoppingSite),
    Web("亿万进销存", 280, 320, WebTarget::InventorySite),
    Web("电脑维修系统", 368, 320, WebTarget::RepairSite),
    Web(".NET Framework 2.0", 456, 320, WebTarget::VendorFramework),
};

// The boxes are stacked 8 apart: 8 + 184 + 8 = 200 and 200 + 96 + 8 = 304. Button positions count
// from the window and not from the box, with each first row 16 below its box's top, so making one
// group taller means moving the boxes and buttons below it as well.
constexpr SoftwareGroup kGroups[] = {
    {"电脑必备软件 ", 8, 8, 624, 184, kEssentials},
    {"其他精品软件 ", 8, 200, 624, 96, kOwnTools},
    {"其他软件 ", 8, 304, 624, 56, kOthers},
};

// Position n - 1 holds the setting for share number n, so the order here is what ties a Share
// entry to its page. Another share needs a new member at the end and a larger array size.
constexpr std::array<std::string Endpoints::*, 13> kSoftwareShares = {
    &Endpoints::softwareShare1,  &Endpoints::softwareShare2,  &Endpoints::softwareShare3,
    &Endpoints::softwareShare4,  &Endpoints::softwareShare5,  &Endpoints::softwareShare6,
    &Endpoints::softwareShare7,  &Endpoints::softwareShare8,  &Endpoints::softwareShare9,
    &Endpoints::softwareShare10, &Endpoints::softwareShare11, &Endpoints::softwareShare12,
    &Endpoints::softwareShare13,
};

}  // namespace

std::span<const SoftwareGroup> SoftwareGroups() {
    return kGroups;
}

std::string SharePageAddress(const Endpoints& endpoints, const std::string& shareId, const std::string& uk) {
    return WithoutTrailingSlashes(endpoints.shareService) + "/share/link?shareid=" + shareId + "&uk=" + uk;
}

SoftwareTarget TargetOf(const SoftwareEntry& entry, const std::string& pageText, const Endpoints& endpoints) {
    switch (entry.kind) {
        case Kind::Page:
            // The braces fill SoftwareTarget in declaration order, file name first, although the
            // tables above list the address key first.
            return {SoftwarePageValue(pageText, entry.fileNameKey),
                    SoftwarePageValue(pageText, entry.addressKey)};
        case Kind::ShareLink: {
            // Share numbers count from 1: 13 reads index 12, while 0, the default for an entry
            // without a share, gives an empty target instead of an index of -1.
            if (entry.share < 1 || entry.share > static_cast<int>(kSoftwareShares.size())) return {};
            const std::string& shareId = endpoints.*kSoftwareShares[entry.share - 1];
            // The caption doubles as the file name, so renaming a button also renames the file it
            // saves.
            return {Gbk(std::string("\\") + entry.caption + ".zip"),
                    SharePageAddress(endpoints, shareId, endpoints.softwareShareUk)};
        }
        case Kind::Web:
            return {};
    }
    // Reached only by a kind outside the enumeration.
    return {};
}

std::string WebAddressOf(const SoftwareEntry& entry, const Endpoints& endpoints) {
    // Other kinds are turned away before the switch, so their unused web field has no effect.
    if (entry.kind != Kind::Web) return {};
    const std::string& affiliate = endpoints.portalAffiliate;
    switch (entry.web) {
        case WebTarget::None:
            return {};
        case WebTarget::PortalInstaller:
            // With a portal of "P/", the installer skuwo.exe and the affiliate 7, this gives
            // "P/?file=skuwo.exe&a=7".
            return WithoutTrailingSlashes(endpoints.portal) + "/?file=" + entry.installer + "&a=" + affiliate;
        case WebTarget::SmsSite:
            return WithoutTrailingSlashes(endpoints.smsSite) + "/?" + affiliate;
        case WebTarget::ShoppingSite:
            return WithoutTrailingSlashes(endpoints.shoppingSite) + "/?" + affiliate;
        case WebTarget::InventorySite:
            return WithoutTrailingSlashes(endpoints.inventorySite) + "/?" + affiliate;
        case WebTarget::RepairSite:
            return WithoutTrailingSlashes(endpoints.repairSite) + "/";
        case WebTarget::VendorFramework:
            return WithoutTrailingSlashes(endpoints.vendorSite) + "/zh-cn/download/details.aspx?id=1639";
    }
    return {};
}

}  // namespace lanyue
