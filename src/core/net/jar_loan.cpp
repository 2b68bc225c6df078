#include "core/net/jar_loan.h"

#include <algorithm>
#include <string>

namespace lanyue {
namespace {

// libcurl's own cookie list, in the Netscape line form it writes to files.
std::vector<CookieRecord> CurlCookies(CURL* easy) {
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list) != CURLE_OK) return {};
    std::string text;
    for (curl_slist* item = list; item; item = item->next) text += std::string(item->data) + "\n";
    curl_slist_free_all(list);
    return ParseCookieLines(text);
}

bool Holds(const std::vector<CookieRecord>& cookies, const CookieRecord& c) {
    return std::find(cookies.begin(), cookies.end(), c) != cookies.end();
}

bool HoldsSame(const std::vector<CookieRecord>& cookies, const CookieRecord& c) {
    return std::any_of(cookies.begin(), cookies.end(), [&c](const auto& o) { return SameCookie(o, c); });
}

}  // namespace

JarLoan::JarLoan(CURL* easy) : easy_(easy) {
    curl_easy_setopt(easy_, CURLOPT_COOKIEFILE, "");  // the cookie engine, without a file of its own
    for (const auto& c : ReadCookieJar()) curl_easy_setopt(easy_, CURLOPT_COOKIELIST, CookieLine(c).c_str());
    // What libcurl made of them is the base the answer's changes are measured against.
    lent_ = CurlCookies(easy_);
}

void JarLoan::Settle() {
    const auto held = CurlCookies(easy_);
    std::vector<CookieRecord> changed, gone;
    for (const auto& c : held)
        if (!Holds(lent_, c)) changed.push_back(c);
    for (const auto& c : lent_)
        if (!HoldsSame(held, c)) gone.push_back(c);
    if (changed.empty() && gone.empty()) return;
    ChangeCookieJar([&](std::vector<CookieRecord>& cookies) {
        std::erase_if(cookies,
                      [&](const CookieRecord& c) { return HoldsSame(gone, c) || HoldsSame(changed, c); });
        cookies.insert(cookies.end(), changed.begin(), changed.end());
    });
}

}  // namespace lanyue
