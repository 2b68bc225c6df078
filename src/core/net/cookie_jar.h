#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lanyue {

// One cookie of the per-user jar, as a line of the Netscape cookie file holds it.
struct CookieRecord {
    std::string domain;              // a host, or ".example.com" when subdomains match too
    bool includeSubdomains = false;  // kept equal to the leading dot of `domain`
    std::string path = "/";
    bool secure = false;
    bool httpOnly = false;
    long long expires = 0;  // Unix seconds; 0 is a session cookie
    std::string name;
    std::string value;

    friend bool operator==(const CookieRecord&, const CookieRecord&) = default;
};

// The per-user cookie store of page requests made without a cookie text of their
// own: a Netscape-format file $XDG_DATA_HOME/lanyue/cookies.txt (by default under
// ~/.local/share). The folder and file are created on demand, the file readable by
// its owner only. Empty when no such place can be made.
//
// Only lasting cookies (with an expiry) of the forum's own hosts (forum_board,
// forum_member, or a parent domain of one) are written to the file. Session cookies
// and every other site's cookies are kept in this process's memory, beside the file,
// as a browser keeps them: every reader and writer of the jar below sees them, and
// they are gone when the program ends.
[[nodiscard]] std::string CookieJarPath();

// Every live cookie of the jar: the file's in file order, then the process's own.
// Empty when there is no jar.
[[nodiscard]] std::vector<CookieRecord> ReadCookieJar();

// Adds the cookie, or replaces the one with the same domain, path and name. A record
// whose expiry has passed removes that cookie instead. False when the record cannot
// stand in the file (tabs or line ends, no domain or name) or the jar cannot be written.
bool StoreCookie(const CookieRecord& cookie);

// Removes the cookie with this domain, path and name, if the jar holds it.
bool RemoveCookie(std::string_view domain, std::string_view path, std::string_view name);

// Applies `change` to the jar's cookies as one step: other threads and processes that
// change the jar wait for it, and readers see the jar before or after, never between.
// Cookies whose expiry has passed are dropped on the way. False when the jar cannot be
// written (the jar is then left as it was).
bool ChangeCookieJar(const std::function<void(std::vector<CookieRecord>&)>& change);

// The Netscape file text: parse (comments, blank and malformed lines skipped; expired
// cookies kept) and one line of a record.
[[nodiscard]] std::vector<CookieRecord> ParseCookieLines(std::string_view text);
[[nodiscard]] std::string CookieLine(const CookieRecord& cookie);

// Domain, path and name: the identity of a cookie in the jar.
[[nodiscard]] bool SameCookie(const CookieRecord& a, const CookieRecord& b);

}  // namespace lanyue
