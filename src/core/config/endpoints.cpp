/*
 * Fills an Endpoints value from key=value text, writes one back as such text, and holds the copy
 * the program runs with. One table ties each key name to its field, and both the reader and the
 * writer walk it, so the two agree on the names. EndpointsFromEnvironment only returns its result;
 * it takes effect once it is passed to SetActiveEndpoints.
 */
#include "core/config/endpoints.h"
#include "core/config/endpoints_text.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <utility>

#include "core/net/url_parts.h"

namespace lanyue {
namespace {

// Pairs a name in the file with a pointer to member, so one loop can reach the field in whichever
// Endpoints object it is given.
struct Key {
    const char* name;
    std::string Endpoints::*field;
};

// A new field of Endpoints needs a row here: without one the file cannot set it, and
// EndpointsFileText leaves it out of what it writes. The names must match the file exactly,
// including case.
constexpr Key kKeys[] = {
    {"rom_site", &Endpoints::romSite},
    {"update_page", &Endpoints::updatePage},
    {"software_page", &Endpoints::softwarePage},
    {"connection_test", &Endpoints::connectionTest},
    {"share_service", &Endpoints::shareService},
    {"tools_server", &Endpoints::toolsServer},
    {"share_uk", &Endpoints::shareUk},
    {"upgrade_tool_share", &Endpoints::upgradeToolShare},
    {"assistant_share", &Endpoints::assistantShare},
    {"attachment_tool_share", &Endpoints::attachmentToolShare},
    {"browser_edition_share", &Endpoints::browserEditionShare},
    {"portal", &Endpoints::portal},
    {"portal_affiliate", &Endpoints::portalAffiliate},
    {"sms_site", &Endpoints::smsSite},
    {"shopping_site", &Endpoints::shoppingSite},
    {"inventory_site", &Endpoints::inventorySite},
    {"repair_site", &Endpoints::repairSite},
    {"vendor_site", &Endpoints::vendorSite},
    {"installer1_url", &Endpoints::installer1Url},
    {"installer1_name", &Endpoints::installer1Name},
    {"installer2_url", &Endpoints::installer2Url},
    {"installer2_name", &Endpoints::installer2Name},
    {"installer3_url", &Endpoints::installer3Url},
    {"installer3_name", &Endpoints::installer3Name},
    {"installer4_url", &Endpoints::installer4Url},
    {"installer4_name", &Endpoints::installer4Name},
    {"apk_share", &Endpoints::apkShare},
    {"apk_name", &Endpoints::apkName},
    {"software_share_uk", &Endpoints::softwareShareUk},
    {"software_share1", &Endpoints::softwareShare1},
    {"software_share2", &Endpoints::softwareShare2},
    {"software_share3", &Endpoints::softwareShare3},
    {"software_share4", &Endpoints::softwareShare4},
    {"software_share5", &Endpoints::softwareShare5},
    {"software_share6", &Endpoints::softwareShare6},
    {"software_share7", &Endpoints::softwareShare7},
    {"software_share8", &Endpoints::softwareShare8},
    {"software_share9", &Endpoints::softwareShare9},
    {"software_share10", &Endpoints::softwareShare10},
    {"software_share11", &Endpoints::softwareShare11},
    {"software_share12", &Endpoints::softwareShare12},
    {"software_share13", &Endpoints::softwareShare13},
    {"counter", &Endpoints::counter},
    {"start_account", &Endpoints::startAccount},
    {"installer1_account", &Endpoints::installer1Account},
    {"installer2_account", &Endpoints::installer2Account},
    {"contact_page", &Endpoints::contactPage},
    {"forum_board", &Endpoints::forumBoard},
    {"forum_member", &Endpoints::forumMember},
    {"forum_avatar", &Endpoints::forumAvatar},
    {"video_site", &Endpoints::videoSite},
    {"video_player_path", &Endpoints::videoPlayerPath},
    {"flash_network_phones", &Endpoints::flashNetworkPhones},
    {"update_public_key", &Endpoints::updatePublicKey},
};

std::mutex gMutex;
Endpoints gActive;

}  // namespace

// Works on its own copy of the base, so an exception halfway through leaves the caller's object
// untouched. When a key appears twice, the later line wins.
Endpoints ReadEndpointsFile(const std::string& path, Endpoints base) {
    std::ifstream in(path);
    if (!in) throw EndpointsError("cannot read endpoints file " + path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so the number in an error message is the one an
        // editor shows.
        ++number;
        line = TrimBlanks(line);
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos)
            throw EndpointsError(path + ":" + std::to_string(number) + ": expected key=value");
        std::string key = TrimBlanks(line.substr(0, eq));
        std::string value = TrimBlanks(line.substr(eq + 1));
        bool known = false;
        for (const Key& k : kKeys) {
            if (key != k.name) continue;
            known = true;
            // A blank key never switches off the one the program trusts (the build's).
            if (k.field == &Endpoints::updatePublicKey && value.empty()) continue;
            // An empty value is stored as it is: "portal=" clears the portal address and does not
            // bring back the default.
            base.*(k.field) = value;
        }
        // A misspelt key stops the whole read, where skipping it would silently leave the default
        // in force.
        if (!known) throw EndpointsError(path + ":" + std::to_string(number) + ": unknown key '" + key + "'");
    }
    return base;
}

// Writes the fields in table order, one line each. A value must not contain a line break, since
// the reader would take the rest as a new line.
std::string EndpointsFileText(const Endpoints& endpoints) {
    std::string text;
    for (const Key& k : kKeys) text += std::string(k.name) + '=' + endpoints.*(k.field) + '\n';
    return text;
}

Endpoints EndpointsFromEnvironment() {
    const char* path = std::getenv("LANYUE_ENDPOINTS");
    // A variable that is set but empty counts as unset, and both give the compiled-in defaults.
    if (!path || !*path) return {};
    return ReadEndpointsFile(path);
}

const Endpoints& ActiveEndpoints() {
    std::lock_guard lock(gMutex);
    return gActive;
}

void SetActiveEndpoints(Endpoints endpoints) {
    std::lock_guard lock(gMutex);
    gActive = std::move(endpoints);
}

std::string VideoPlayerAddress(const Endpoints& endpoints, const std::string& videoId) {
    std::string path = endpoints.videoPlayerPath;
    if (auto at = path.find("{id}"); at != std::string::npos) path.replace(at, 4, videoId);
    return endpoints.videoSite + path;
}

}  // namespace lanyue
