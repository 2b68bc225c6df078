#include "core/config/endpoints.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <utility>

#include "core/text/url_parts.h"

namespace lanyue {
namespace {

struct Key {
    const char* name;
    std::string Endpoints::*field;
};

constexpr Key kKeys[] = {
    {"rom_site", &Endpoints::romSite},
    {"update_page", &Endpoints::updatePage},
    {"software_page", &Endpoints::softwarePage},
    {"connection_test", &Endpoints::connectionTest},
    {"share_service", &Endpoints::shareService},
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
};

std::mutex gMutex;
Endpoints gActive;

}  // namespace

Endpoints ReadEndpointsFile(const std::string& path, Endpoints base) {
    std::ifstream in(path);
    if (!in) throw EndpointsError("cannot read endpoints file " + path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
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
            if (key == k.name) {
                base.*(k.field) = value;
                known = true;
            }
        }
        if (!known) throw EndpointsError(path + ":" + std::to_string(number) + ": unknown key '" + key + "'");
    }
    return base;
}

Endpoints EndpointsFromEnvironment() {
    const char* path = std::getenv("LANYUE_ENDPOINTS");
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
