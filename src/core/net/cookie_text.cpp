/*
 * Folds newly received cookies into an existing cookie text: both are split into items, matched by
 * the name before the first "=", and joined again with "; ", so a new value displaces the old one.
 */
#include "core/net/cookie_text.h"

#include <algorithm>
#include <vector>

#include "core/text/strings.h"

namespace lanyue {
namespace {

void RemoveBlanks(std::string& text) {
    std::erase(text, ' ');
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += item + "; ";
    if (out.size() >= 2) out.resize(out.size() - 2);
    return out;
}

}  // namespace

std::string CookieName(std::string_view item) {
    auto eq = item.find('=');
    return TrimBlanks(eq == std::string_view::npos ? item : item.substr(0, eq));
}

std::string MergeCookies(std::string& cookies, std::string& newCookies) {
    RemoveBlanks(cookies);
    RemoveBlanks(newCookies);
    std::vector<std::string> merged = SplitItems(newCookies, ";");
    std::vector<std::string> names;
    for (const auto& item : merged) names.push_back(CookieName(item));
    for (const auto& old : SplitItems(cookies, ";")) {
        if (std::find(names.begin(), names.end(), CookieName(old)) != names.end()) continue;
        merged.push_back(old);
        names.push_back(CookieName(old));
    }
    // Runs only after the old items were matched, so a deletion first displaces its old cookie and
    // then goes itself: "a=1; b=2" merged with "a=deleted; c=3" gives "c=3; b=2".
    std::erase_if(merged, [](const std::string& item) { return EndsWith(item, "=deleted"); });

    std::vector<std::string> unique;
    for (const auto& item : SplitItems(Join(merged), "; "))
        if (std::find(unique.begin(), unique.end(), item) == unique.end()) unique.push_back(item);
    cookies = Join(unique);
    return cookies;
}

}  // namespace lanyue
