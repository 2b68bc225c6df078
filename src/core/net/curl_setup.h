#pragma once

#include <string>

#include <curl/curl.h>

#include <memory>

namespace lanyue {

// Process-wide libcurl initialisation, done once before the first handle.
void EnsureCurlGlobalInit();

struct CurlEasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
// An easy handle that is cleaned up however its call ends; the cleanup also writes the
// cookie jar of a handle that has one.
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;
using CurlList = std::unique_ptr<curl_slist, CurlListFree>;

// A fresh easy handle after the global initialisation; null when libcurl cannot make one.
[[nodiscard]] CurlEasy MakeCurlEasy();

// A body read into memory, with the most it may hold.
struct BoundedBody {
    std::string bytes;
    size_t limit = 0;
    bool exceeded = false;  // more came than the limit allows; the transfer was stopped
};

// libcurl write callback that appends to the BoundedBody given as its data, and stops the
// transfer (CURLE_WRITE_ERROR) rather than let it grow past its limit.
size_t AppendBounded(char* data, size_t size, size_t count, void* out);

// Sets the callback and its body, and refuses at once an answer that announces a longer one.
void ReadBodyInto(CURL* easy, BoundedBody& body);

// The limits every page read shares: 10 s to connect, abandoned below 1 byte/s for 30 s.
void ApplyRequestTimeouts(CURL* easy);

// One log line for a finished page read: method, address (without secrets), status and size,
// or libcurl's reason when the transfer failed.
void LogTransfer(const char* method, const std::string& address, CURLcode result, CURL* easy,
                 size_t bodyBytes);

}  // namespace lanyue
