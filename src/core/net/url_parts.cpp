/*
 * Cuts host, port, path and file name out of web addresses by plain text search. UrlHost does the
 * groundwork: UrlPort reads the port off the host it returns, and UrlPath looks for that host to
 * learn where the path begins. UrlFileName and WithoutTrailingSlashes work on the address
 * directly. Nothing is kept between calls.
 */
#include "core/net/url_parts.h"

#include <charconv>

#include "core/text/cutters.h"

namespace lanyue {

std::string UrlHost(std::string_view address, bool lastTwoLabels, bool keepPort) {
    std::string a = AsciiLower(address);
    if (a.empty() || a.back() != '/') a += '/';
    std::string scheme = a.compare(0, 8, "https://") == 0 ? "https://" : "http://";
    if (scheme == "http://" && a.find("http://") == std::string::npos) a = scheme + a;
    std::string host = TextBetween(a, scheme, "/");
    if (lastTwoLabels) {
        auto last = host.rfind('.');
        if (last != std::string::npos && last > 0) {
            auto before = host.rfind('.', last - 1);
            if (before != std::string::npos) host.erase(0, before + 1);
        }
    }
    if (!keepPort) {
        auto colon = host.find(':');
        if (colon != std::string::npos) host.resize(colon);
    }
    return host;
}

int UrlPort(std::string_view address) {
    std::string host = UrlHost(address, false, true);
    auto colon = host.rfind(':');
    if (colon == std::string::npos) return AsciiLower(address.substr(0, 5)) == "https" ? 443 : 80;
    // Whatever is not a port number (signs, letters, more than 65535) reads as 0, which no
    // connection accepts.
    const char* first = host.c_str() + colon + 1;
    const char* last = host.c_str() + host.size();
    int port = 0;
    const auto read = std::from_chars(first, last, port);
    // from_chars reports an error for an empty port and for a number too big for int, but it
    // accepts a minus sign, hence the separate test.
    if (read.ec != std::errc() || *first == '-' || port > 65535) return 0;
    return port;
}

std::string UrlPath(std::string_view address) {
    long hostAt = FindText(address, UrlHost(address), 1, true);
    long slash = FindText(address, "/", hostAt, false);
    if (slash == -1) return "/";
    return std::string(address.substr(static_cast<size_t>(slash - 1)));
}

std::string TextAfterColon(std::string_view line) {
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    return TrimBlanks(line.substr(colon + 1));
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string UrlFileName(std::string_view address) {
    std::string path(address);
    if (const auto scheme = path.find("://"); scheme != std::string::npos) {
        path = path.substr(0, path.find_first_of("?#"));
        const auto slash = path.find('/', scheme + 3);
        // An address that ends at its host has no file name; without this the host itself would be
        // taken for one.
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    const std::string last = path.substr(path.find_last_of('/') + 1);
    std::string name;
    for (size_t i = 0; i < last.size(); ++i) {
        // Both digits must exist and be hex, else the "%" is copied as it stands: "%41" becomes 4
        // * 16 + 1 = 65, "A", while "%4" stays "%4".
        if (last[i] == '%' && i + 2 < last.size() && HexValue(last[i + 1]) >= 0 &&
            HexValue(last[i + 2]) >= 0) {
            name += static_cast<char>(HexValue(last[i + 1]) * 16 + HexValue(last[i + 2]));
            i += 2;
        } else {
            name += last[i];
        }
    }
    return name;
}

std::string WithoutTrailingSlashes(std::string_view address) {
    while (address.ends_with('/')) address.remove_suffix(1);
    return std::string(address);
}

}  // namespace lanyue
