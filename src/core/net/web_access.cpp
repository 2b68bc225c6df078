/*
 * Makes one page request from a URL and a set of optional arguments and returns the body. Access
 * fills an HttpTransfer from the completed headers, has PerformTransfer run it, then reads
 * redirect target and cookies from the raw answer headers. A 301 answer makes Access call itself
 * with the new address and the same caller-owned texts, so the out arguments end up describing the
 * last answer. A body that declares utf-8 is converted just before it is returned.
 */
#include "core/net/web_access.h"

#include <vector>

#include "core/net/http_transfer.h"
#include "core/text/cutters.h"
#include "core/text/gbk.h"

namespace lanyue {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr int kMaxMovedHops = 10;  // a 301 that keeps answering 301 ends here

bool Has(std::string_view text, std::string_view what) {
    return FindText(text, what, 1, false) != -1;
}

// Splits at CR LF into views of `text`, which must outlive the result. Empty lines are kept:
// "a\r\n" gives "a" and "", and an empty text gives one empty line, so callers have to cope with
// blanks.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(kCrLf, start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + kCrLf.size();
    }
    return lines;
}

// The caller's own User-Agent line wins over the default one.
std::string AgentOf(std::string_view headers) {
    long at = FindText(headers, "User-Agent:", 1, true);
    if (at == -1) return std::string(kDefaultUserAgent);
    // TextBetween needs the closing CR LF, so an agent line at the very end of the headers gives
    // nothing here and is read below.
    std::string agent = TrimBlanks(TextBetween(headers, "User-Agent:", std::string(kCrLf)));
    if (!agent.empty()) return agent;
    // The line is the last one: only its own value, never the lines before it.
    std::string_view line = headers.substr(static_cast<size_t>(at - 1));
    // An agent line that is present but has no value gives an empty agent, not the default one.
    return TextAfterColon(line.substr(0, line.find(kCrLf)));
}

void CompleteHeaders(std::string& headers, const std::string& url, const std::string* cookies) {
    // Referer has to come first: after this step the text is not empty, so the lines below can
    // start with CR LF unconditionally.
    if (!Has(headers, "Referer:")) headers += (headers.empty() ? "Referer: " : "\r\nReferer: ") + url;
    if (!Has(headers, "Accept:")) headers += "\r\nAccept: */*";
    if (!Has(headers, "Accept-Language:")) headers += "\r\nAccept-Language: zh-cn";
    if (!Has(headers, "Content-Type:")) headers += "\r\nContent-Type: application/x-www-form-urlencoded";
    if (cookies && !cookies->empty()) headers += "\r\nCookie: " + *cookies;
}

// The completed header text as libcurl lines. The agent goes through its own option;
// a line with an empty value is sent empty rather than dropped. Every request is a
// reload: caches along the way are told not to answer it.
std::vector<std::string> HeaderLines(std::string_view headers) {
    std::vector<std::string> lines;
    bool cacheNamed = false;
    for (auto line : Lines(headers)) {
        std::string lower = AsciiLower(line);
        if (TrimBlanks(line).empty() || lower.starts_with("user-agent:")) continue;
        // Either of the two lines from the caller keeps both defaults out.
        if (lower.starts_with("cache-control:") || lower.starts_with("pragma:")) cacheNamed = true;
        auto colon = line.find(':');
        // libcurl takes "Name:" as an order to drop that header and "Name;" as a header without a
        // value, so "Accept:" is passed on as "Accept;".
        if (colon != std::string_view::npos && TrimBlanks(line.substr(colon + 1)).empty())
            lines.push_back(std::string(line.substr(0, colon)) + ";");
        else
            lines.emplace_back(line);
    }
    if (!cacheNamed) {
        lines.emplace_back("Cache-Control: no-cache");
        lines.emplace_back("Pragma: no-cache");
    }
    return lines;
}

// Bytes that may not stand in a request line are percent-encoded; the rest, escapes
// included, go out as written.
std::string RequestPath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
        // Where char is signed, bytes from 0x80 up would be negative and c >> 4 could not index
        // kHex. As unsigned, 0xE5 gives "%E5" and a space "%20".
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// Clears newCookies itself but only assigns `location` when a Location line turns up, so the
// caller must empty that one beforehand. If several such lines occur, the last one stands.
void ReadAnswerHeaders(std::string_view raw, std::string& location, std::string& newCookies) {
    newCookies.clear();
    for (auto line : Lines(raw)) {
        if (Has(line, "Location:")) location = TextAfterColon(line);
        if (Has(line, "Set-Cookie")) newCookies += TrimBlanks(TextBetween(line, "Set-Cookie:", ";")) + "; ";
    }
    // Each cookie was added with "; " behind it: "a=1; b=2; " becomes "a=1; b=2". The size test
    // keeps the subtraction from wrapping when no cookie was set.
    newCookies.resize(newCookies.size() >= 2 ? newCookies.size() - 2 : 0);
}

bool DeclaresUtf8(std::string_view body, std::string_view rawHeaders) {
    auto at = body.find("utf-8");
    // Only the first "utf-8" in the body counts, and only if it starts at offset 498 or earlier; a
    // later mention in the page text does not trigger a conversion.
    return (at != std::string_view::npos && at < 499) || FindText(rawHeaders, "utf-8", 1, true) != -1;
}

std::string Access(const std::string& url, const WebAccessOptions& o, int hop) {
    const bool post = o.method.value_or(0) == 1;
    std::string headersHere, postBytesHere, locationHere, newCookiesHere, rawHeadersHere;
    // Each reference is bound to the caller's text or, for an omitted argument, to a local one, so
    // the code below reads and writes without null checks.
    std::string& headers = o.headers ? *o.headers : headersHere;
    std::string& postBytes = o.postBytes ? *o.postBytes : postBytesHere;
    std::string& location = o.location ? *o.location : locationHere;
    std::string& newCookies = o.newCookies ? *o.newCookies : newCookiesHere;
    std::string& rawHeaders = o.rawHeaders ? *o.rawHeaders : rawHeadersHere;

    HttpTransfer t;
    t.agent = AgentOf(headers);
    std::string host = UrlHost(url);
    // Leaves before any of the caller's texts is changed and before anything is sent.
    if (host.empty()) return {};
    t.secure = AsciiLower(std::string_view(url).substr(0, 5)) == "https";
    t.url = (t.secure ? "https://" : "http://") + host + ":" + std::to_string(UrlPort(url)) +
            RequestPath(UrlPath(url));
    t.useCookieJar = o.cookies == nullptr;
    t.followRedirects = !o.noRedirect.value_or(false);
    if (o.proxy && !t.secure) t.proxy = *o.proxy;

    // Must run before HeaderLines, which turns the completed text into the lines that are sent.
    // The caller's header text keeps the additions.
    CompleteHeaders(headers, url, o.cookies);
    t.headerLines = HeaderLines(headers);
    if (post) {
        if (postBytes.empty()) postBytes = o.postText.value_or("");
        t.post = true;
        t.body = postBytes;
    }

    // Otherwise a target left from an earlier request would survive an answer that has no Location
    // line.
    location.clear();
    HttpAnswer answer = PerformTransfer(t);
    rawHeaders = std::move(answer.rawHeaders);
    ReadAnswerHeaders(rawHeaders, location, newCookies);
    if (o.cookies) MergeCookies(*o.cookies, newCookies);
    if (location.empty()) location = rawHeaders;

    if (TextBetween(rawHeaders, "HTTP/1.1 ", " Moved") == "301") {
        std::string next = location + UrlPath(url);
        location.clear();
        // The first request is hop 0, so a chain ends with an empty result when the eleventh
        // request is still answered by a 301.
        if (hop >= kMaxMovedHops) return {};
        std::string cookiesHere;
        WebAccessOptions again;
        again.method = o.method.value_or(0);
        again.postText = o.postText.value_or("");
        // With no cookie text from the caller, the further hops share this local one. As the
        // pointer is then set, they run without the cookie jar that the first request used.
        again.cookies = o.cookies ? o.cookies : &cookiesHere;
        again.newCookies = &newCookies;
        again.headers = &headers;
        again.location = &location;
        again.noRedirect = o.noRedirect.value_or(false);
        again.postBytes = &postBytes;
        again.proxy = o.proxy.value_or("");
        again.rawHeaders = &rawHeaders;
        return Access(next, again, hop + 1);
    }
    if (DeclaresUtf8(answer.body, rawHeaders)) return Utf8ToGbk(answer.body);
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // body would be copied.
    return std::move(answer.body);
}

}  // namespace

std::string WebAccess(const std::string& url, const WebAccessOptions& options) {
    return Access(url, options, 0);
}

// With the options left at their defaults, the request uses the cookie jar and follows redirects.
std::string FetchPageText(const std::string& url) {
    return UpToZero(WebAccess(url));
}

std::string Utf8ToGbk(std::string_view bytes) {
    return Utf8ToGb18030(bytes);
}

}  // namespace lanyue
