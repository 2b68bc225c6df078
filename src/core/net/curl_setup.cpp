/*
 * Shared groundwork for libcurl transfers: a handle is made after the one global initialisation,
 * given a bounded body and timeouts, and its result is logged afterwards. The handle keeps only a
 * pointer to the BoundedBody, which must stay in place until the transfer ends.
 */
#include "core/net/curl_setup.h"

#include "core/log/log.h"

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

size_t AppendBounded(char* data, size_t size, size_t count, void* out) {
    auto* body = static_cast<BoundedBody*>(out);
    const size_t n = size * count;
    // Comparing with the room left avoids an overflowing sum. With a limit of 10 and 8 bytes held,
    // a chunk of 3 is refused whole and the 8 stay.
    if (n > body->limit - body->bytes.size()) {
        body->exceeded = true;
        return 0;
    }
    body->bytes.append(data, n);
    return n;
}

void ReadBodyInto(CURL* easy, BoundedBody& body) {
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendBounded);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(body.limit));
}

void ApplyRequestTimeouts(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 30L);
    // Timeouts must not rely on signals, which would disturb a program with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
}

void LogTransfer(const char* method, const std::string& address, CURLcode result, CURL* easy,
                 size_t bodyBytes) {
    const std::string what = std::string("page ") + method + " " + LoggableAddress(address);
    if (result != CURLE_OK) {
        Log(LogLevel::Info, what + " failed: " + curl_easy_strerror(result));
        return;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    Log(LogLevel::Info,
        what + ": status " + std::to_string(status) + ", " + std::to_string(bodyBytes) + " bytes");
}

}  // namespace lanyue
