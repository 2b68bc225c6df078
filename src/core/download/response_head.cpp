/*
 * Collects from HTTP header lines the fields that matter for resuming. Feed takes one line at a
 * time, matches the field name without regard to case and overwrites what an earlier line of that
 * name left; Content-Range goes through ParseContentRange, which checks the bounds against each
 * other.
 */
#include "core/download/response_head.h"

#include <charconv>

namespace lanyue {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Folds only ASCII letters, so the result does not depend on the locale.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool ParseWhole(std::string_view text, int64_t& value) {
    if (text.empty()) return false;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text has to be digits: "12x" stops before the end, a number too large sets ec, and
    // "-5" parses but fails the sign test.
    return ec == std::errc() && ptr == end && value >= 0;
}

}  // namespace

// On false the outputs may already be partly written, so a caller must reset them, as Feed does.
// "bytes 0-99/1000" gives 0, 99 and 1000.
bool ParseContentRange(std::string_view value, int64_t& begin, int64_t& last, int64_t& total) {
    value = Trim(value);
    if (value.size() < 6 || !SameLetters(value.substr(0, 6), "bytes ")) return false;
    value = Trim(value.substr(6));
    const auto slash = value.find('/');
    if (slash == std::string_view::npos) return false;
    const auto span = Trim(value.substr(0, slash));
    const auto size = Trim(value.substr(slash + 1));
    if (size == "*") {
        total = -1;
    } else if (!ParseWhole(size, total)) {
        return false;
    }
    if (span == "*") {
        begin = last = -1;
        return total >= 0;
    }
    const auto dash = span.find('-');
    if (dash == std::string_view::npos || !ParseWhole(span.substr(0, dash), begin) ||
        !ParseWhole(span.substr(dash + 1), last) || last < begin)
        return false;
    // `last` is inclusive, so with a total of 1000 it can be 999 at most; an unknown total skips
    // this check.
    return total < 0 || last < total;
}

void ResponseHead::Feed(std::string_view line) {
    if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
        *this = ResponseHead{};
        return;
    }
    const auto colon = line.find(':');
    // Lines without a colon, such as the blank one that ends the headers, change nothing.
    if (colon == std::string_view::npos) return;
    const auto name = Trim(line.substr(0, colon));
    const auto value = Trim(line.substr(colon + 1));
    if (SameLetters(name, "content-range")) {
        if (!ParseContentRange(value, rangeBegin, rangeLast, rangeTotal))
            rangeBegin = rangeLast = rangeTotal = -1;
    } else if (SameLetters(name, "accept-ranges")) {
        acceptsRanges = SameLetters(value, "bytes");
    } else if (SameLetters(name, "etag")) {
        etag = value;
    } else if (SameLetters(name, "last-modified")) {
        lastModified = value;
    }
}

}  // namespace lanyue
