#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lanyue {

// What the member credit page shows of the signed-in member. Every value is the raw
// GB18030 text between its markers, empty when a marker is missing.
struct ForumCredits {
    std::string avatarPath;              // after "http://avatar.", up to the next quote
    std::array<std::string, 6> credits;  // 经验, 积分, 威望, 掌声, 米粒, 活动币 in this order
    std::string userName;
    std::string userGroup;  // markup included
};

// The six credit names in UTF-8, in the order of ForumCredits::credits.
inline constexpr std::array<std::string_view, 6> kCreditNames = {"经验", "积分", "威望",
                                                                 "掌声", "米粒", "活动币"};

// The texts of the credit strip after a load (GB18030): the labels' prefixes with the
// values behind them.
struct ForumCreditsLabels {
    std::string userName;                // 标签19: "你的用户名：  " + name
    std::string userGroup;               // 标签20: "你的用户组：  " + group
    std::array<std::string, 6> credits;  // 标签7 .. 标签12: "经验:" + value .. "活动币: " + value
};

// Reads the values out of a credit page text (GB18030); each search starts at the top.
[[nodiscard]] ForumCredits ReadForumCredits(std::string_view pageText);

[[nodiscard]] ForumCreditsLabels CreditsLabels(const ForumCredits& credits);

// The credit page of the member host, read with the per-user cookie jar, and its values.
// A guest page, a login page or no network gives empty values. Blocks for one request.
[[nodiscard]] ForumCredits FetchForumCredits();

// The avatar picture's bytes for an avatar path read from a page (plain GET of
// ForumAvatarAddress); empty for an empty path, a failed read, an answer that is not a
// picture (Content-Type image/...) or one over kAvatarReadLimit.
[[nodiscard]] std::string FetchForumAvatar(std::string_view avatarPath);

// The user-name left marker: "gif'", a double quote, " />" and sixteen blanks.
[[nodiscard]] const std::string& UserNameMarker();

}  // namespace lanyue
