/*
 * Decides which addresses may be fetched and sets the common options on a libcurl handle.
 * CheckDownloadAddress relies on DownloadScheme, which lets libcurl parse the address; a parse
 * failure or a scheme outside the three gives an empty string, and that becomes a refusal.
 */
#include "core/download/download_address.h"

#include <curl/curl.h>

#include <memory>

#include "core/version.h"

namespace lanyue {

void ApplyDownloadDefaults(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kDownloadProtocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kDownloadProtocols);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // Otherwise libcurl may use signals to time out name lookups, which doesn't suit a program
    // with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kProgramUserAgent);
}

std::string DownloadScheme(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
    char* raw = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &raw, 0) != CURLUE_OK) return {};
    std::string scheme(raw);
    curl_free(raw);
    for (auto& c : scheme)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (scheme == "http" || scheme == "https" || scheme == "ftp") return scheme;
    return {};
}

std::string CheckDownloadAddress(const std::string& url) {
    if (url.empty()) return "no download address";
    if (DownloadScheme(url).empty()) {
        std::string shown;
        // At most 200 bytes, without line breaks and other characters below 0x20, to keep the
        // reason on one line.
        for (char c : url.substr(0, 200))
            if (static_cast<unsigned char>(c) >= 0x20) shown += c;
        return "not an http, https or ftp address: " + shown;
    }
    return {};
}

}  // namespace lanyue
