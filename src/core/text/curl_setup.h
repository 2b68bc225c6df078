#pragma once

#include <curl/curl.h>

namespace lanyue {

// Process-wide libcurl initialisation, done once before the first handle.
void EnsureCurlGlobalInit();

// The limits every page read shares: 10 s to connect, abandoned below 1 byte/s for 30 s.
void ApplyRequestTimeouts(CURL* easy);

}  // namespace lanyue
