#pragma once

#include <stdexcept>
#include <string>

namespace lanyue {

// Every outside address and id the program talks to. Compiled-in defaults; the file
// named by LANYUE_ENDPOINTS (key=value lines, # comments) overrides any of them.
struct Endpoints {
    std::string romSite = "http://www.miui.com";                        // rom_site
    std::string updatePage = "http://hi.baidu.com/rvbenoc/item/9f4b0a5e7c1d3a2b";    // update_page
    std::string softwarePage = "http://hi.baidu.com/rvbenoc/item/2c7e5d8f1a9b4e6c";  // software_page
    std::string connectionTest = "http://www.baidu.com/";               // connection_test
    std::string shareService = "http://pan.baidu.com";                  // share_service
    std::string counter = "http://count.51yes.com";                     // counter
    std::string startAccount = "1028593";                               // start_account
    std::string installer1Account = "1028594";                          // installer1_account
    std::string installer2Account = "1028595";                          // installer2_account
    std::string contactPage = "http://wpa.qq.com/msgrd?v=3&uin=0&site=qq&menu=yes";  // contact_page

    // Forum and video site. forum_avatar is the prefix an avatar path read from a page
    // follows; video_player_path is the player page, "{id}" standing for the video id.
    std::string forumBoard = "http://bbs.xiaomi.cn";     // forum_board
    std::string forumMember = "http://i.xiaomi.cn";      // forum_member
    std::string forumAvatar = "http://avatar.";          // forum_avatar
    std::string videoSite = "https://player.youku.com";  // video_site
    std::string videoPlayerPath = "/embed/{id}";         // video_player_path
};

// The video site's player page of one video: video_site + video_player_path with "{id}"
// replaced by the id.
[[nodiscard]] std::string VideoPlayerAddress(const Endpoints& endpoints, const std::string& videoId);

class EndpointsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Applies the key=value lines of `path` on top of `base`. Throws EndpointsError for
// an unreadable file, a line without '=' or an unknown key (the message names it).
[[nodiscard]] Endpoints ReadEndpointsFile(const std::string& path, Endpoints base = {});

// Defaults plus the file named by LANYUE_ENDPOINTS, if set. Throws EndpointsError.
[[nodiscard]] Endpoints EndpointsFromEnvironment();

// The endpoints the program runs with; set once at start (tests may set them again).
[[nodiscard]] const Endpoints& ActiveEndpoints();
void SetActiveEndpoints(Endpoints endpoints);

}  // namespace lanyue
