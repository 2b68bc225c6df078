/*
 * Cuts the reminder count and avatar path out of the member's message page; FetchReminder loads it
 * and ReadReminder does the cutting.
 */
#include "core/forum/reminder.h"

#include "core/forum/forum_addresses.h"
#include "core/forum/forum_markers.h"
#include "core/net/web_access.h"
#include "core/text/cutters.h"
#include "core/text/gbk.h"

namespace lanyue {

ReminderReading ReadReminder(std::string_view page) {
    // Converted to match the page's bytes; "提醒(3)" gives "3", which ReminderCountText wraps again
    // as "(3)".
    static const std::string kCountLeft = Gbk("提醒(");
    ReminderReading out;
    out.count = TextBetween(page, kCountLeft, ")");
    out.avatarPath = TextBetween(page, forum_marker::kAvatarLeft, forum_marker::kAvatarRight);
    return out;
}

std::string ReminderCountText(const ReminderReading& reading) {
    return "(" + reading.count + ")";
}

ReminderReading FetchReminder() {
    return ReadReminder(FetchPageText(ForumAddress(ForumHost::Member, forum_path::kReminderPage)));
}

}  // namespace lanyue
