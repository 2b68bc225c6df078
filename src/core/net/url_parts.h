#pragma once

#include <string>
#include <string_view>

#include "core/text/strings.h"

namespace lanyue {

// Host of an address, lower-cased; "http://" is assumed when the address names no
// scheme. `lastTwoLabels` keeps only the last two dot-separated labels; the port is
// cut off unless `keepPort`.
[[nodiscard]] std::string UrlHost(std::string_view address, bool lastTwoLabels = false,
                                  bool keepPort = false);

// The port written after the host, else 443 for https addresses and 80 otherwise.
[[nodiscard]] int UrlPort(std::string_view address);

// Everything from the first "/" behind the host, as written; "/" when there is none.
[[nodiscard]] std::string UrlPath(std::string_view address);

// The file name an address ends in: its last path component without query or fragment, with
// %-escapes undone; a text without a scheme is taken as a path. Empty when there is none.
[[nodiscard]] std::string UrlFileName(std::string_view address);

// The address with every "/" at its end cut off: a base address configured with or without one
// joins a path that starts with "/" the same way.
[[nodiscard]] std::string WithoutTrailingSlashes(std::string_view address);

// Everything after the first ":" of a line, trimmed; empty without a colon.
[[nodiscard]] std::string TextAfterColon(std::string_view line);

}  // namespace lanyue
