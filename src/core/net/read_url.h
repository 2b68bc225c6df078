#pragma once

#include <cstddef>
#include <string>

namespace lanyue {

// The most any page read holds in memory: far more than a real page reaches.
inline constexpr size_t kPageReadLimit = 16 << 20;
// An avatar picture, which comes from a host named in page text.
inline constexpr size_t kAvatarReadLimit = 1 << 20;

struct ReadBounds {
    size_t limit = kPageReadLimit;
    bool imageOnly = false;  // the answer must say it is a picture (Content-Type image/...)
};

// The plain read-address-into-bytes: one GET of the whole body, redirects followed,
// no cookies or headers of the program's own. Empty on any failure, and for an answer
// over the bounds, as for an unreadable page. Bounded by the request timeouts (10 s to
// connect, 30 s below 1 byte/s).
[[nodiscard]] std::string ReadUrl(const std::string& address, const ReadBounds& bounds = {});

// ReadUrl, then UTF-8 to GB18030; the text ends at the first zero byte.
[[nodiscard]] std::string FetchUtf8Text(const std::string& address);

}  // namespace lanyue

namespace lanyue {

// True when a GET of the address completes at the transport level (any HTTP status).
[[nodiscard]] bool UrlReachable(const std::string& address);

}  // namespace lanyue
