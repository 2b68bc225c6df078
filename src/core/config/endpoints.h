#pragma once

#include <stdexcept>
#include <string>

#include "core/config/build_keys.h"

namespace lanyue {

// Every outside address and id the program talks to. Compiled-in defaults; the file
// named by LANYUE_ENDPOINTS (key=value lines, # comments) overrides any of them.
struct Endpoints {
    std::string romSite = "http://www.miui.com";                        // rom_site
    std::string updatePage = "http://hi.baidu.com/rvbenoc/item/9f4b0a5e7c1d3a2b";    // update_page
    std::string softwarePage = "http://hi.baidu.com/rvbenoc/item/2c7e5d8f1a9b4e6c";  // software_page
    std::string connectionTest = "http://www.baidu.com/";               // connection_test
    std::string shareService = "http://pan.baidu.com";                  // share_service

    // Fixed download targets of the flashing tools and the software centre. Share pages are
    // <share_service>/share/link?shareid=<id>&uk=<account>; affiliate ids ride in the
    // installer addresses and names.
    std::string toolsServer = "http://bigota.miui.com";                             // tools_server
    std::string shareUk = "1208436917";                                             // share_uk
    std::string upgradeToolShare = "3289145127";                                    // upgrade_tool_share
    std::string assistantShare = "3289160844";                                      // assistant_share
    std::string attachmentToolShare = "3306512209";                                 // attachment_tool_share
    std::string browserEditionShare = "3311278460";                                 // browser_edition_share
    std::string portal = "http://down.yw10000.com";                                 // portal
    std::string portalAffiliate = "mc3117";                                         // portal_affiliate
    std::string smsSite = "http://sms.yw10000.com";                                 // sms_site
    std::string shoppingSite = "http://go.yw10000.com";                             // shopping_site
    std::string inventorySite = "http://jxc.yw10000.com";                           // inventory_site
    std::string repairSite = "http://weixiu.yw10000.com";                           // repair_site
    std::string vendorSite = "http://www.microsoft.com";                            // vendor_site
    std::string installer1Url = "http://dl.2345.com/haozip/2345haozip_k31178.exe";  // installer1_url
    std::string installer1Name = "2345haozip_k31178.exe";                           // installer1_name
    std::string installer2Url = "http://dl.2345.com/pic/2345pic_k31178.exe";        // installer2_url
    std::string installer2Name = "2345pic_k31178.exe";                              // installer2_name
    std::string installer3Url = "http://dl.2345.com/jsq/2345jsq_k31178.exe";        // installer3_url
    std::string installer3Name = "2345jsq_k31178.exe";                              // installer3_name
    std::string installer4Url = "http://dl.2345.com/qqpcmgr/QQPCMgr_k31178.exe";    // installer4_url
    std::string installer4Name = "QQPCMgr_k31178.exe";                              // installer4_name
    std::string apkShare = "3320117593";                                            // apk_share
    std::string apkName = "2345browser_k31178.apk";                                 // apk_name
    std::string softwareShareUk = "1208436917";                                     // software_share_uk
    std::string softwareShare1 = "3402281731";                                      // software_share1
    std::string softwareShare2 = "3402290417";                                      // software_share2
    std::string softwareShare3 = "3402305562";                                      // software_share3
    std::string softwareShare4 = "3402317048";                                      // software_share4
    std::string softwareShare5 = "3402329915";                                      // software_share5
    std::string softwareShare6 = "3402334680";                                      // software_share6
    std::string softwareShare7 = "3402348121";                                      // software_share7
    std::string softwareShare8 = "3402352906";                                      // software_share8
    std::string softwareShare9 = "3402367743";                                      // software_share9
    std::string softwareShare10 = "3402371258";                                     // software_share10
    std::string softwareShare11 = "3402385094";                                     // software_share11
    std::string softwareShare12 = "3402396612";                                     // software_share12
    std::string softwareShare13 = "3402401387";                                     // software_share13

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

    // Phones reached over the network, listed beside the USB ones: comma-separated serials,
    // "tcp:HOST:PORT" for fastboot mode, "HOST:PORT" for adb mode (connected with adb connect).
    std::string flashNetworkPhones;  // flash_network_phones
    // The key updates must be signed with (base64 of the raw 32-byte Ed25519 public key); empty:
    // updates are checked for completeness and checksum only, and the user is warned where an
    // update is offered. Defaults to the build's key; a blank value in the file keeps it.
    std::string updatePublicKey = kBuildUpdatePublicKey;  // update_public_key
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
