#pragma once

#include <span>
#include <string>

#include "core/config/endpoints.h"

namespace lanyue {

enum class SoftwareEntryKind {
    Page,       // address and file name read from the software page
    ShareLink,  // one of the publisher's share pages, resolved by the download-request method
    Web,        // opened in the default browser, no download window
};

// Where a web entry leads.
enum class WebTarget {
    None,             // inert: the entry opens nothing
    PortalInstaller,  // <portal>/?file=<installer>&a=<affiliate>
    SmsSite,          // <sms_site>/?<affiliate>
    ShoppingSite,     // <shopping_site>/?<affiliate>
    InventorySite,    // <inventory_site>/?<affiliate>
    RepairSite,       // <repair_site>/
    VendorFramework,  // the vendor's .NET Framework 2.0 download page
};

// One button of the software centre. Texts are UTF-8; geometry is the button's place in
// the window (32 high).
struct SoftwareEntry {
    const char* caption;
    int x, y, width;
    SoftwareEntryKind kind;
    const char* addressKey = "";   // Page: software-page key of the address
    const char* fileNameKey = "";  // Page: software-page key of the file name
    WebTarget web = WebTarget::None;
    const char* installer = "";  // PortalInstaller: the portal's installer name
    int share = 0;               // ShareLink: n of software_share<n>, 1..13
    bool enabled = true;         // disabled buttons stay greyed out for good
};

struct SoftwareGroup {
    const char* title;  // group box title, ending in one space
    int x, y, width, height;
    std::span<const SoftwareEntry> entries;
};

// The three groups in window order: 电脑必备软件, 其他精品软件, 其他软件.
[[nodiscard]] std::span<const SoftwareGroup> SoftwareGroups();

// What the centre passes to its download windows.
struct SoftwareHandOff {
    std::string fileName;       // the file's name, GB18030; a share-link entry's starts with a backslash
    std::string address;        // the download address or the share page
    std::string programFolder;  // <download folder>/Lanyue, where the centre's windows save (GB18030)
};

// The file name and address a page or share-link entry writes when clicked; a page entry
// reads them from `pageText` (GB18030, empty values before the page has loaded). Web
// entries give nothing here.
struct SoftwareTarget {
    std::string fileName;  // GB18030
    std::string address;
};
[[nodiscard]] SoftwareTarget TargetOf(const SoftwareEntry& entry, const std::string& pageText,
                                      const Endpoints& endpoints);

// The address a web entry opens; empty for an inert one (the window then opens nothing).
[[nodiscard]] std::string WebAddressOf(const SoftwareEntry& entry, const Endpoints& endpoints);

// <share_service>/share/link?shareid=<id>&uk=<account>
[[nodiscard]] std::string SharePageAddress(const Endpoints& endpoints, const std::string& shareId,
                                           const std::string& uk);

}  // namespace lanyue
