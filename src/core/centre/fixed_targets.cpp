/*
 * Describes each fixed download: its address, how that address is resolved and the name to save
 * under. FixedTargetOf builds the address from the configured endpoints and passes it to
 * SaveDialog or FixedFolder, which convert the UTF-8 names to GB18030. DateTimeText and
 * AttachmentToolDefaultName supply the time-dependent name for the target whose fileName is left
 * empty.
 */
#include "core/centre/fixed_targets.h"

#include "core/centre/software_entries.h"
#include "core/net/url_parts.h"
#include "core/text/cutters.h"
#include "core/text/gbk.h"

namespace lanyue {
namespace {

// The path brings its own leading slash, so the server's trailing ones are removed first; a server
// set with or without a slash gives the same address.
std::string ToolsServerFile(const Endpoints& endpoints, const char* path) {
    return WithoutTrailingSlashes(endpoints.toolsServer) + path;
}

// The extension comes without its dot: "rar" gives the filter "*.rar|*.*.rar" and the suffix
// "rar".
FixedTarget SaveDialog(std::string address, LinkMethod method, const char* name, const char* extension) {
    FixedTarget target;
    target.address = std::move(address);
    target.method = method;
    target.fileName = Gbk(name);
    target.filter = std::string("*.") + extension + "|*.*." + extension;
    target.suffix = extension;
    return target;
}

// Leaves filter and suffix empty, since no dialog is shown, and connections at the default of 10.
FixedTarget FixedFolder(std::string address, LinkMethod method, const std::string& name,
                        std::optional<VisitPingKind> ping = {}) {
    FixedTarget target;
    target.address = std::move(address);
    target.method = method;
    target.fileName = Gbk(name);
    target.ping = ping;
    return target;
}

}  // namespace

FixedTarget FixedTargetOf(FixedTargetId id, const Endpoints& e) {
    using enum FixedTargetId;
    // Every share page here belongs to the account in shareUk; the software centre's own entries
    // use softwareShareUk instead.
    const auto share = [&e](const std::string& shareId) { return SharePageAddress(e, shareId, e.shareUk); };
    switch (id) {
        case Driver:
            return SaveDialog(ToolsServerFile(e, "/tools/xiaomi_usb_driver.rar"), LinkMethod::Direct,
                              "xiaomi_usb_driver.rar", "rar");
        case FlashTool:
            return SaveDialog(ToolsServerFile(e, "/tools/MiPhone20130420.exe"), LinkMethod::Direct,
                              "MiPhone20130420", "exe");
        case UpgradeTool:
            return SaveDialog(share(e.upgradeToolShare), LinkMethod::DownloadRequest,
                              "一键升级工具1.0.12.4120", "zip");
        case Assistant: {
            FixedTarget target =
                SaveDialog(share(e.assistantShare), LinkMethod::DownloadRequest, "小米手机助手", "zip");
            target.connections = 20;
            return target;
        }
        case AttachmentTool:
            return SaveDialog(share(e.attachmentToolShare), LinkMethod::DownloadRequest, "", "zip");
        case BrowserEdition:
            return SaveDialog(share(e.browserEditionShare), LinkMethod::DownloadRequest, "论坛版浏览器下载",
                              "exe");
        case Installer1:
            return FixedFolder(e.installer1Url, LinkMethod::Direct, e.installer1Name,
                               VisitPingKind::ArchiveToolInstaller);
        case Installer2:
            return FixedFolder(e.installer2Url, LinkMethod::Direct, e.installer2Name,
                               VisitPingKind::ImageViewerInstaller);
        case Installer3:
            return FixedFolder(e.installer3Url, LinkMethod::Direct, e.installer3Name);
        case Installer4:
            return FixedFolder(e.installer4Url, LinkMethod::Direct, e.installer4Name);
        case Apk:
            return FixedFolder(share(e.apkShare), LinkMethod::PageLink, e.apkName);
    }
    // Reached only by a value outside the enumeration; the caller then gets a target with an empty
    // address.
    return {};
}

std::string DateTimeText(const LocalDateTime& t) {
    std::string text =
        std::to_string(t.year) + "年" + std::to_string(t.month) + "月" + std::to_string(t.day) + "日";
    // Each unit is written when it or a smaller one is not 0, so no gap can appear in the middle:
    // 12:00:05 gives 12时0分5秒, 0:05:00 gives 0时5分, and midnight gives the date alone.
    if (t.hour != 0 || t.minute != 0 || t.second != 0) text += std::to_string(t.hour) + "时";
    if (t.minute != 0 || t.second != 0) text += std::to_string(t.minute) + "分";
    if (t.second != 0) text += std::to_string(t.second) + "秒";
    return Gbk(text);
}

std::string AttachmentToolDefaultName(const LocalDateTime& time) {
    // The markers must be GB18030 because they are searched for in the bytes DateTimeText returns.
    // The ending supplies 分 again, as the cut stops before it.
    static const std::string year = Gbk("年");
    static const std::string minute = Gbk("分");
    static const std::string ending = Gbk("分下载版本");
    return TextAfterMarker(DateTimeText(time), year, minute) + ending;
}

}  // namespace lanyue
