/*
 * Learns file lengths through libcurl without fetching the files. RemoteFileSize sends a HEAD on
 * one request object and, when that yields no length, a one-byte GET on a second one. During a
 * transfer the header callback stores Content-Range in the object, and the body callback ends the
 * transfer at the first data. RemoteFileSizes runs the same lookup on several threads, which draw
 * indexes from a shared atomic counter and fill separate result slots.
 */
#include "core/download/remote_size.h"

#include <cstdio>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <thread>

#include "core/download/download_address.h"
#include "core/net/curl_setup.h"

namespace lanyue {
namespace {

// One easy handle with what both requests share; cleaned up with the object.
class SizeRequest {
public:
    // A failed curl_easy_init leaves easy_ null, and both requests then return nothing. The handle
    // keeps `this` for OnHeader, so the object has to stay at one address, which the deleted
    // copies ensure.
    SizeRequest(const std::string& url, std::chrono::milliseconds timeout)
        : easy_(curl_easy_init()), ftp_(DownloadScheme(url) == "ftp") {
        if (!easy_) return;
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        ApplyDownloadDefaults(easy_);
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, OnBody);
    }
    ~SizeRequest() {
        if (easy_) curl_easy_cleanup(easy_);
    }
    SizeRequest(const SizeRequest&) = delete;
    SizeRequest& operator=(const SizeRequest&) = delete;

    [[nodiscard]] std::optional<int64_t> Head() {
        if (!easy_) return std::nullopt;
        curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
        const CURLcode result = curl_easy_perform(easy_);
        // For FTP the curl result alone decides, since Succeeded lets every FTP transfer pass.
        if (result != CURLE_OK || !Succeeded({200, 203})) return std::nullopt;
        return AnnouncedLength();
    }

    // HTTP only: an FTP server tells the size to HEAD's SIZE command or not at all.
    [[nodiscard]] std::optional<int64_t> FirstByte() {
        if (!easy_ || ftp_) return std::nullopt;
        curl_easy_setopt(easy_, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy_, CURLOPT_RANGE, "0-0");
        contentRange_.clear();
        // The transfer is cut off in OnBody as soon as the body begins: only the headers count.
        (void)curl_easy_perform(easy_);
        // The curl result is ignored because stopping in OnBody makes even a good answer end in a
        // write error. The status decides instead: with 206 the Content-Length would be that of
        // the one byte sent, so the total comes from Content-Range; with 200 the range was ignored
        // and Content-Length covers the whole file.
        if (Succeeded({206})) return WholeFromContentRange();
        if (Succeeded({200})) return AnnouncedLength();
        return std::nullopt;
    }

private:
    // Called by libcurl once per header line, which is not null-terminated, hence the explicit
    // length. Returning anything but the full byte count would abort the transfer.
    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        const std::string line(data, size * count);
        auto* request = static_cast<SizeRequest*>(self);
        if (line.rfind("HTTP/", 0) == 0) request->contentRange_.clear();  // a redirect's headers do not count
        std::string lower = line.substr(0, line.find(':'));
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (lower == "content-range" && line.find(':') != std::string::npos)
            request->contentRange_ = line.substr(line.find(':') + 1);
        return size * count;
    }
    // Taking 0 bytes of a non-empty block tells libcurl to abort, so a server that ignores the
    // range cannot send the whole file.
    static size_t OnBody(char*, size_t, size_t, void*) { return 0; }

    // FTP answers carry no HTTP status; a transfer that went through is the test there.
    bool Succeeded(std::initializer_list<long> codes) const {
        if (ftp_) return true;
        long code = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
    std::optional<int64_t> AnnouncedLength() const {
        curl_off_t length = -1;
        curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // No package is empty: a length of 0 is a server that does not know it.
        if (length <= 0) return std::nullopt;
        return static_cast<int64_t>(length);
    }
    // "bytes 0-0/12345"; nothing for "bytes 0-0/*" or anything malformed.
    std::optional<int64_t> WholeFromContentRange() const {
        const auto slash = contentRange_.find('/');
        if (slash == std::string::npos) return std::nullopt;
        int64_t whole = 0;
        size_t digits = 0;
        for (size_t i = slash + 1;
             i < contentRange_.size() && std::isdigit(static_cast<unsigned char>(contentRange_[i]));
             ++i, ++digits) {
            // Keeps whole * 10 + 9 within int64_t before the next digit is added. For "/12345" the
            // value runs 1, 12, 123, 1234, 12345, and the line ending stops the loop.
            if (whole > (INT64_MAX - 9) / 10) return std::nullopt;
            whole = whole * 10 + (contentRange_[i] - '0');
        }
        if (digits == 0 || whole <= 0) return std::nullopt;
        return whole;
    }

    CURL* easy_;
    bool ftp_;
    std::string contentRange_;
};

}  // namespace

// Each of the two requests gets the full timeout, so a call can block for about twice that long.
// The global curl setup comes before the first handle is created.
std::optional<int64_t> RemoteFileSize(const std::string& url, std::chrono::milliseconds timeout) {
    if (url.empty() || !CheckDownloadAddress(url).empty()) return std::nullopt;
    EnsureCurlGlobalInit();
    if (auto size = SizeRequest(url, timeout).Head()) return size;
    return SizeRequest(url, timeout).FirstByte();
}

std::vector<std::optional<int64_t>> RemoteFileSizes(const std::vector<std::string>& urls, int threads,
                                                    std::chrono::milliseconds timeout) {
    std::vector<std::optional<int64_t>> sizes(urls.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment gives every index to exactly one thread, so the slots need no lock;
        // the vector has its final size before any thread starts.
        for (size_t i = next++; i < urls.size(); i = next++) sizes[i] = RemoteFileSize(urls[i], timeout);
    };
    // The calling thread works too, so one fewer is started: 4 threads and 2 addresses give a
    // count of 2 and one extra thread. A thread number below 1 counts as 1, and an empty list
    // starts none.
    const size_t count = std::min<size_t>(std::max(threads, 1), urls.size());
    std::vector<std::thread> workers;
    for (size_t i = 1; i < count; ++i) workers.emplace_back(work);
    work();
    for (auto& worker : workers) worker.join();
    return sizes;
}

std::string SizeText(int64_t bytes) {
    constexpr double kMiB = 1024.0 * 1024.0;
    char text[32];
    if (bytes < 1024 * 1024) {
        // Rounds up, so a single byte shows as "1 KB" rather than "0 KB"; 839680 bytes give "820
        // KB".
        std::snprintf(text, sizeof text, "%lld KB", static_cast<long long>((bytes + 1023) / 1024));
    } else if (bytes < 100 * 1024 * 1024) {
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / kMiB);
    } else {
        std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / kMiB);
    }
    return text;
}

}  // namespace lanyue
