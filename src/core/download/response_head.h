#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lanyue {

// The header fields of one HTTP answer that decide how a download goes on. Fed line by line;
// a new status line (a redirect's target, an interim answer) starts afresh.
struct ResponseHead {
    int64_t rangeBegin = -1;  // Content-Range, inclusive bounds
    int64_t rangeLast = -1;
    int64_t rangeTotal = -1;  // -1 for "*" or no Content-Range
    bool acceptsRanges = false;
    std::string etag;
    std::string lastModified;

    void Feed(std::string_view line);
};

// "bytes 0-99/1000", "bytes 0-99/*", "bytes */1000"; false for anything else.
bool ParseContentRange(std::string_view value, int64_t& begin, int64_t& last, int64_t& total);

}  // namespace lanyue
