/*
 * Fetches pages with libcurl. One blocking GET fills a string and reports transport success; the
 * public functions differ in what they make of that: the body, the bare success, or the body as
 * GB18030 text.
 */
#include "core/text/read_url.h"

#include "core/text/curl_setup.h"
#include "core/text/cutters.h"
#include "core/text/gbk.h"

namespace lanyue {
namespace {

// One plain GET; returns false on any transport failure.
bool Get(const std::string& address, std::string& body) {
    if (address.empty()) return false;
    CurlEasy handle = MakeCurlEasy();
    if (!handle) return false;
    CURL* easy = handle.get();
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // The server chooses where a redirect leads, so its target gets the same limit to http and
    // https as the first address.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    ApplyRequestTimeouts(easy);
    const CURLcode result = curl_easy_perform(easy);
    LogTransfer("GET", address, result, easy, body.size());
    return result == CURLE_OK;
}

}  // namespace

std::string ReadUrl(const std::string& address) {
    std::string body;
    // A transfer that breaks off may leave part of the page in body; it is dropped, so callers do
    // not cut values from half a page.
    if (!Get(address, body)) return {};
    return body;
}

bool UrlReachable(const std::string& address) {
    std::string body;
    return Get(address, body);
}

std::string FetchUtf8Text(const std::string& address) {
    return UpToZero(Utf8ToGb18030(ReadUrl(address)));
}

}  // namespace lanyue
