#pragma once

#include <curl/curl.h>

#include <string>

namespace lanyue {

// The schemes the engine fetches, also for redirects.
inline constexpr const char* kDownloadProtocols = "http,https,ftp";

// What every request for a download's bytes or size sets on its handle: only those schemes, also
// after a redirect; redirects followed, 10 at most; no signals; the program's user agent.
void ApplyDownloadDefaults(CURL* easy);

// Empty when the engine may fetch the address; otherwise a one-line reason.
[[nodiscard]] std::string CheckDownloadAddress(const std::string& url);

// "http", "https" or "ftp" in lower case; empty for anything else.
[[nodiscard]] std::string DownloadScheme(const std::string& url);

}  // namespace lanyue
