#pragma once

#include <string>
#include <string_view>

namespace lanyue {

// What the forum browser's reminder poll reads from the member's message page (GB18030).
struct ReminderReading {
    std::string count;       // between "提醒(" and ")", empty when missing
    std::string avatarPath;  // after "http://avatar.", up to the next quote
};

[[nodiscard]] ReminderReading ReadReminder(std::string_view pageText);

// The count label's text: "(" + count + ")", so "()" when the page gave none.
[[nodiscard]] std::string ReminderCountText(const ReminderReading& reading);

// The message page of the member host, read with the per-user cookie jar. Blocks for one
// request; an unreachable page reads as empty values.
[[nodiscard]] ReminderReading FetchReminder();

}  // namespace lanyue
