/*
 * Holds the libcurl set-up that transfers share: handles made behind a one-time global
 * initialisation, a write callback and common time limits.
 */
#include "core/text/curl_setup.h"

#include <mutex>
#include <string>

namespace lanyue {

void EnsureCurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlEasy MakeCurlEasy() {
    EnsureCurlGlobalInit();
    return CurlEasy(curl_easy_init());
}

size_t AppendToString(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    // libcurl takes any other number than the bytes it passed as a failed write and aborts the
    // transfer.
    return size * count;
}

void ApplyRequestTimeouts(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
}

}  // namespace lanyue
