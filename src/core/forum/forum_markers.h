#pragma once

#include <string>

namespace lanyue::forum_marker {

// The avatar path of the credit and reminder pages: from "http://avatar." to a quote.
inline const std::string kAvatarLeft = "http://avatar.";
inline const std::string kAvatarRight = "\"";

}  // namespace lanyue::forum_marker
