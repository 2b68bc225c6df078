#pragma once

#include <string>

namespace lanyue {

// The schemes the engine fetches, also for redirects.
inline constexpr const char* kDownloadProtocols = "http,https,ftp";

// Empty when the engine may fetch the address; otherwise a one-line reason.
[[nodiscard]] std::string CheckDownloadAddress(const std::string& url);

// "http", "https" or "ftp" in lower case; empty for anything else.
[[nodiscard]] std::string DownloadScheme(const std::string& url);

}  // namespace lanyue
