/*
 * Builds forum addresses by putting a path behind a host base taken from the active endpoints,
 * which are asked on each call, with nothing cached here.
 */
#include "core/forum/forum_addresses.h"

#include "core/config/endpoints.h"
#include "core/net/url_parts.h"

namespace lanyue {
namespace {

std::string Base(ForumHost host) {
    // Trailing slashes go because the paths passed in begin with "/"; otherwise the joined address
    // would hold "//".
    const Endpoints& e = ActiveEndpoints();
    return WithoutTrailingSlashes(host == ForumHost::Board ? e.forumBoard : e.forumMember);
}

}  // namespace

std::string ForumAddress(ForumHost host, std::string_view path) {
    return Base(host) + std::string(path);
}

std::string ForumBoardRoot() {
    return ForumAddress(ForumHost::Board, "/");
}

std::string ForumBoardHostName() {
    return UrlHost(Base(ForumHost::Board), false, true);
}

std::string ForumAvatarAddress(std::string_view avatarPath) {
    if (avatarPath.empty()) return {};
    return ActiveEndpoints().forumAvatar + std::string(avatarPath);
}

}  // namespace lanyue
