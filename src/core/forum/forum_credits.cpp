/*
 * Turns the member credit page into raw field values and then into label texts. FetchForumCredits
 * loads the page and hands it to ReadForumCredits, whose result CreditsLabels puts behind fixed
 * prefixes; the avatar path found on the way is what FetchForumAvatar needs for the picture. The
 * searched texts must be in the page's own encoding, so the Chinese ones are converted once and
 * shared.
 */
#include "core/forum/forum_credits.h"

#include "core/forum/forum_addresses.h"
#include "core/forum/forum_markers.h"
#include "core/net/read_url.h"
#include "core/net/web_access.h"
#include "core/text/cutters.h"
#include "core/text/gbk.h"

namespace lanyue {
namespace {

struct CreditTexts {
    std::array<std::string, 6> markers;   // "经验: </em>" ..
    std::array<std::string, 6> prefixes;  // "经验:" .. "活动币: "
    std::string group = Gbk("用户组: ");
    std::string userNamePrefix = Gbk("你的用户名：  ");
    std::string userGroupPrefix = Gbk("你的用户组：  ");

    // Both arrays follow kCreditNames, so index i means the same credit in markers, prefixes and
    // ForumCredits::credits. 积分 gives the marker "积分: </em>" and the prefix "积分:"; index 5 below
    // relies on 活动币 staying last.
    CreditTexts() {
        for (size_t i = 0; i < kCreditNames.size(); ++i) {
            markers[i] = Gbk(std::string(kCreditNames[i]) + ": </em>");
            prefixes[i] = Gbk(std::string(kCreditNames[i]) + ":");
        }
        prefixes[5] += " ";  // only 活动币 has a blank behind its colon
    }
};

const CreditTexts& Texts() {
    static const CreditTexts texts;
    return texts;
}

}  // namespace

const std::string& UserNameMarker() {
    static const std::string marker = "gif'\" />" + std::string(16, ' ');
    return marker;
}

ForumCredits ReadForumCredits(std::string_view page) {
    const CreditTexts& t = Texts();
    ForumCredits out;
    out.avatarPath = TextBetween(page, forum_marker::kAvatarLeft, forum_marker::kAvatarRight);
    // A value ends at the first blank: "积分: </em>120 " reads as "120".
    for (size_t i = 0; i < out.credits.size(); ++i) out.credits[i] = TextBetween(page, t.markers[i], " ");
    out.userName = TextBetween(page, UserNameMarker(), " ");
    out.userGroup = TextBetween(page, t.group, "</a>");
    return out;
}

ForumCreditsLabels CreditsLabels(const ForumCredits& credits) {
    const CreditTexts& t = Texts();
    ForumCreditsLabels out;
    out.userName = t.userNamePrefix + credits.userName;
    out.userGroup = t.userGroupPrefix + credits.userGroup;
    for (size_t i = 0; i < out.credits.size(); ++i) out.credits[i] = t.prefixes[i] + credits.credits[i];
    return out;
}

ForumCredits FetchForumCredits() {
    return ReadForumCredits(FetchPageText(ForumAddress(ForumHost::Member, forum_path::kCreditPage)));
}

std::string FetchForumAvatar(std::string_view avatarPath) {
    if (avatarPath.empty()) return {};  // the bare prefix names no picture
    return ReadUrl(ForumAvatarAddress(avatarPath), {kAvatarReadLimit, true});
}

}  // namespace lanyue
