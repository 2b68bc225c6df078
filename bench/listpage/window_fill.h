#pragma once

#include <string>
#include <vector>

#include "list_page_maker.h"

namespace lanyue::bench {

struct WindowFill {
    size_t pageBytes = 0;
    double fillSeconds = 0;    // InitialFill until the labels show the page's entries
    double readSeconds = 0;    // the page read alone (FetchPageText of the same address)
    std::string firstVersion;  // what the first version label and date label show, UTF-8
    std::string firstDate;
};

// For each shape: a page made with its package links on a server on 127.0.0.1, served there
// as the 小米2/2S development list page, and the 小米2/2S window opened offscreen to fill from
// it; medians of `rounds`.
[[nodiscard]] std::vector<WindowFill> MeasureWindowFills(int& argc, char** argv,
                                                         std::vector<PageShape> shapes, int rounds);

}  // namespace lanyue::bench
