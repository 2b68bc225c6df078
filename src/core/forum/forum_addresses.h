#pragma once

#include <string>
#include <string_view>

namespace lanyue {

// The forum is served from two hosts: the board (threads, plug-ins, login) and the
// member host (the member's own pages). Both come from the active endpoints.
enum class ForumHost { Board, Member };

// Paths and queries of the forum pages the program reads or opens.
namespace forum_path {
inline constexpr std::string_view kCreditPage = "/home.php?mod=spacecp&ac=credit&op=base";  // member
inline constexpr std::string_view kReminderPage = "/home.php?mod=space&do=pm";              // member
inline constexpr std::string_view kSignInPage = "/plugin.php?id=mi_sign:sign";              // board
inline constexpr std::string_view kSignInPost =
    "/plugin.php?id=mi_sign:sign&operation=qiandao&infloat=0&inajax=0";                 // board
inline constexpr std::string_view kLoginPage = "/member.php?mod=logging&action=login";  // board
inline constexpr std::string_view kSwitchStatus = "/member.php?mod=switchstatus";       // member
inline constexpr std::string_view kNotices = "/home.php?mod=space&do=notice";           // member
}  // namespace forum_path

// One button of the forum browser's shortcut row (by its form name) and its page.
struct ForumShortcut {
    std::string_view control;
    ForumHost host;
    std::string_view path;
};

// The row from left to right; 图形按钮5 is the sign-in and has no page of its own.
inline constexpr ForumShortcut kForumShortcuts[] = {
    {"图形按钮10", ForumHost::Board, "/home.php"},
    {"图形按钮1", ForumHost::Member, "/home.php?mod=space&do=pm&filter=newpm"},
    {"图形按钮2", ForumHost::Member, "/home.php?mod=space&do=friend"},
    {"图形按钮3", ForumHost::Member, "/home.php?mod=task"},
    {"图形按钮4", ForumHost::Board, "/forum.php?mod=guide&view=my"},
    {"图形按钮9", ForumHost::Member, "/home.php?mod=magic"},
    {"图形按钮8", ForumHost::Member, "/home.php?mod=space&do=favorite&view=me"},
    {"图形按钮7", ForumHost::Board, "/home.php?mod=spacecp&ac=credit"},
    {"图形按钮6", ForumHost::Member, "/misc.php?mod=ranklist"},
};

// The host's base address from the active endpoints followed by `path`.
[[nodiscard]] std::string ForumAddress(ForumHost host, std::string_view path);

// The board host's root address ("/" over HTTP), where the forum browser starts.
[[nodiscard]] std::string ForumBoardRoot();

// The board host's name alone, without scheme or path (a port written in the endpoint
// stays, so that a local forum remains reachable).
[[nodiscard]] std::string ForumBoardHostName();

// The avatar picture of an avatar path read from a page: the forum_avatar prefix
// ("http://avatar." by default) followed by the path. Empty for an empty path.
[[nodiscard]] std::string ForumAvatarAddress(std::string_view avatarPath);

}  // namespace lanyue
