#pragma once

#include <string>
#include <string_view>

namespace lanyue {

// Name of one "name=value" cookie item: the text left of its first "=", trimmed;
// the whole item when it has no "=".
[[nodiscard]] std::string CookieName(std::string_view item);

// Merges the cookies of an answer into the caller's cookie text. Both texts lose
// their blanks; the new cookies come first, an old cookie stays only when no new one
// has its name, a cookie set to "deleted" goes, exact duplicates go. The result,
// items joined by "; ", becomes `cookies` and is returned.
std::string MergeCookies(std::string& cookies, std::string& newCookies);

}  // namespace lanyue
