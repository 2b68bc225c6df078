#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lanyue {

inline constexpr std::chrono::milliseconds kRemoteSizeTimeout{5000};

// The length of the file at `url` as its server tells it without sending the file: a HEAD request,
// and where the server refuses HEAD or names no length there, a GET of the first byte only, whose
// Content-Range carries the whole length (a server that ignores the Range gives its Content-Length,
// and the answer is cut off after its first bytes). Nothing when neither tells, when a request
// outlasts `timeout`, or for an address the download engine would not fetch. Blocks.
[[nodiscard]] std::optional<int64_t> RemoteFileSize(const std::string& url,
                                                    std::chrono::milliseconds timeout = kRemoteSizeTimeout);

// RemoteFileSize of every address, up to `threads` at a time; the results in the order of the
// addresses. An empty address gives nothing and asks nobody.
[[nodiscard]] std::vector<std::optional<int64_t>> RemoteFileSizes(
    const std::vector<std::string>& urls, int threads = 4,
    std::chrono::milliseconds timeout = kRemoteSizeTimeout);

// A size as a package button shows it: "612 MB", "48.3 MB", "820 KB".
[[nodiscard]] std::string SizeText(int64_t bytes);

}  // namespace lanyue
