#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/net/cookie_text.h"
#include "core/net/url_parts.h"

namespace lanyue {

// The optional arguments of one page request. An empty optional or a null pointer is
// an omitted argument; in/out and out arguments are pointers to the caller's texts.
struct WebAccessOptions {
    std::optional<int> method{};            // 1 = POST, any other value = GET
    std::optional<std::string> postText{};  // form body, used when postBytes is empty
    // Caller-held cookie text ("a=1; b=2"). When given, the per-user cookie jar is not
    // used for this request and the answer's cookies are merged into this text.
    std::string* cookies = nullptr;
    std::string* newCookies = nullptr;   // out: the cookies this answer set
    std::string* headers = nullptr;      // in/out: CR LF separated lines, completed with the defaults
    std::string* location = nullptr;     // out: redirect target, else the raw header block
    std::optional<bool> noRedirect{};    // true: redirects are not followed
    std::string* postBytes = nullptr;    // in/out: filled from postText at a POST when empty
    std::optional<std::string> proxy{};  // "host:port" of an HTTP proxy for http addresses
    std::string* rawHeaders = nullptr;   // out: header block of the final answer
};

// One HTTP(S) request; returns the body bytes (as much as arrived), empty when the
// request could not be made. Bodies that declare utf-8 come back as GB18030.
[[nodiscard]] std::string WebAccess(const std::string& url, const WebAccessOptions& options = {});

// A plain GET through WebAccess; the body as text (up to its first zero byte).
[[nodiscard]] std::string FetchPageText(const std::string& url);

// UTF-8 bytes to the program's code page.
[[nodiscard]] std::string Utf8ToGbk(std::string_view bytes);

// The User-Agent sent when the caller's headers name none.
inline constexpr std::string_view kDefaultUserAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; KT8AX; .NET CLR 2.0.50727; .NET CLR 3.0.04506.648; "
    ".NET CLR 3.5.21022)";

}  // namespace lanyue
