#pragma once

#include <string>

namespace lanyue {

// The plain read-address-into-bytes: one GET of the whole body, redirects followed,
// no cookies or headers of the program's own. Empty on any failure. Bounded by the
// request timeouts (10 s to connect, 30 s below 1 byte/s).
[[nodiscard]] std::string ReadUrl(const std::string& address);

// ReadUrl, then UTF-8 to GB18030; the text ends at the first zero byte.
[[nodiscard]] std::string FetchUtf8Text(const std::string& address);

}  // namespace lanyue

namespace lanyue {

// True when a GET of the address completes at the transport level (any HTTP status).
[[nodiscard]] bool UrlReachable(const std::string& address);

}  // namespace lanyue
