#pragma once

#include <string>
#include <string_view>

namespace lanyue::cli {

// A JSON string literal (quotes included) of UTF-8 text; C0 and C1 control characters and DEL are
// escaped.
[[nodiscard]] std::string JsonString(std::string_view utf8);

}  // namespace lanyue::cli
