/*
 * Reads one address into memory with a single GET; the public functions differ only in what they
 * make of the bytes or of the success flag. Each call uses its own handle, and a failed read hands
 * no partial body on.
 */
#include "core/net/read_url.h"

#include "core/net/curl_setup.h"
#include "core/text/cutters.h"
#include "core/text/gbk.h"
#include "core/text/strings.h"

namespace lanyue {
namespace {

// One plain GET; returns false on any transport failure and for an answer over the bounds.
bool Get(const std::string& address, const ReadBounds& bounds, std::string& out) {
    if (address.empty()) return false;
    CurlEasy handle = MakeCurlEasy();
    if (!handle) return false;
    CURL* easy = handle.get();
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    BoundedBody body;
    body.limit = bounds.limit;
    ReadBodyInto(easy, body);
    ApplyRequestTimeouts(easy);
    const CURLcode result = curl_easy_perform(easy);
    LogTransfer("GET", address, result, easy, body.bytes.size());
    // Only the transfer is judged, not the HTTP status: a 404 page counts as success and its body
    // is returned.
    if (result != CURLE_OK) return false;
    if (bounds.imageOnly) {
        const char* type = nullptr;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
        // The type text belongs to the handle, so it is checked while the handle lives; a missing
        // type is refused too.
        if (!type || AsciiLower(type).rfind("image/", 0) != 0) return false;
    }
    out = std::move(body.bytes);
    return true;
}

}  // namespace

std::string ReadUrl(const std::string& address, const ReadBounds& bounds) {
    std::string body;
    if (!Get(address, bounds, body)) return {};
    return body;
}

bool UrlReachable(const std::string& address) {
    std::string body;
    // The whole body is still downloaded, so an answer over the default limit counts as
    // unreachable.
    return Get(address, {}, body);
}

std::string FetchUtf8Text(const std::string& address) {
    return UpToZero(Utf8ToGb18030(ReadUrl(address)));
}

}  // namespace lanyue
