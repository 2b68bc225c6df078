#pragma once

#include <curl/curl.h>

namespace lanyue {

// Process-wide libcurl initialisation, done once before the first handle.
void EnsureCurlGlobalInit();

// libcurl write callback that appends to the std::string given as its data.
size_t AppendToString(char* data, size_t size, size_t count, void* out);

// The limits every page read shares: 10 s to connect, abandoned below 1 byte/s for 30 s.
void ApplyRequestTimeouts(CURL* easy);

}  // namespace lanyue
