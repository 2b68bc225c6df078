#pragma once

#include <string>
#include <vector>

namespace lanyue {

// One request as libcurl makes it for WebAccess.
struct HttpTransfer {
    std::string url;  // scheme://host:port/path
    bool post = false;
    std::string body;
    std::string agent;
    std::vector<std::string> headerLines;  // sent as given ("Name: value")
    bool useCookieJar = false;             // the per-user jar sends and stores cookies
    bool followRedirects = true;
    bool secure = false;  // https: a redirect may not leave TLS
    std::string proxy;    // "host:port", empty = direct
};

struct HttpAnswer {
    std::string body;        // as much as arrived
    std::string rawHeaders;  // the final answer's status line and headers, CR LF each
};

// Runs the transfer; failures leave whatever had arrived.
[[nodiscard]] HttpAnswer PerformTransfer(const HttpTransfer& transfer);

}  // namespace lanyue
