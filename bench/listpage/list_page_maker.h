#pragma once

#include <string>
#include <vector>

namespace lanyue::bench {

// What a generated list page holds: releases newest first in the shape of the official
// ROM site's list pages (title link, date line, a paragraph with the two package links).
struct PageShape {
    std::string marker;           // the channel's title marker, UTF-8
    bool stableVersions = false;  // "JLB22.0" style instead of " 3.11.22"
    std::string packageHost;      // where the package links point, e.g. "http://bigota.example.com"
    size_t targetBytes = 0;       // releases are added until the page reaches this size
    size_t minReleases = 5;
};

struct ListPageText {
    std::string text;                   // GB18030, as the site serves it
    std::vector<std::string> versions;  // of every release, newest first, GB18030
    size_t releases = 0;
};

[[nodiscard]] ListPageText MakeListPage(const PageShape& shape);

}  // namespace lanyue::bench
