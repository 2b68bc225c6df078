#pragma once

#include <optional>
#include <string>

#include "core/config/endpoints.h"
#include "core/stats/visit_ping.h"

namespace lanyue {

// The download windows bound to one target each: six with a save dialog (flashing tools,
// forum attachment tool, forum browser edition), the four installers and the apk.
enum class FixedTargetId {
    Driver,
    FlashTool,
    UpgradeTool,
    Assistant,
    AttachmentTool,
    BrowserEdition,
    Installer1,  // archive tool
    Installer2,  // image viewer
    Installer3,  // web browser
    Installer4,  // PC security manager
    Apk,
};

enum class LinkMethod {
    Direct,           // the address is the file
    DownloadRequest,  // a share page, resolved with ResolveShareLink
    PageLink,         // a share page, resolved with ReadPageLink
};

// Texts are GB18030, as everything the windows show through the one Qt crossing.
struct FixedTarget {
    std::string address;  // the file itself or the share page to resolve
    LinkMethod method = LinkMethod::Direct;
    std::string fileName;  // save dialog: default name; fixed folder: the name saved under
    std::string filter;    // save dialog only, "*.zip|*.*.zip" form
    std::string suffix;    // save dialog only
    int connections = 10;
    std::optional<VisitPingKind> ping;  // sent once, when the percentage first shows
};

// The attachment tool's default name depends on the time the dialog opens: fileName is
// empty there; use AttachmentToolDefaultName.
[[nodiscard]] FixedTarget FixedTargetOf(FixedTargetId id, const Endpoints& endpoints);

struct LocalDateTime {
    int year, month, day, hour, minute, second;
};

// The date-time as text in the run time's form: 2013年11月23日12时30分15秒, with the seconds
// only when not 0, the minutes only when minutes or seconds are not 0, the hour only when
// anything after the date is not 0; no leading zeros. GB18030.
[[nodiscard]] std::string DateTimeText(const LocalDateTime& time);

// The text of DateTimeText between the first "年" and the first "分" after it, followed by
// "分下载版本": 11月23日12时30分下载版本, or "分下载版本" alone when the text has no minutes.
[[nodiscard]] std::string AttachmentToolDefaultName(const LocalDateTime& time);

}  // namespace lanyue
