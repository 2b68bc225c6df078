#pragma once

#include <string>
#include <string_view>

namespace lanyue {

// What a window shows in its size label while it resolves a share page (UTF-8).
inline constexpr const char* kFetchingAddressText = "正在获取下载地址";

// The download-request method: reads the file, publisher and share ids from the share
// page and asks the share service's download endpoint for the direct address.
// Nothing is checked: an unreachable page or a missing marker yields an empty or wrong
// address (GB18030 text), which the engine's scheme check then refuses.
[[nodiscard]] std::string ResolveShareLink(const std::string& shareAddress);

// What the download-request method reads from a share page and the share service's reply.
struct SharePageIds {
    std::string fileId;
    std::string publisherId;
    std::string shareId;
};
[[nodiscard]] SharePageIds ReadSharePageIds(std::string_view page);
[[nodiscard]] std::string ShareDownloadRequest(std::string_view shareService, const SharePageIds& ids);
// The direct address in the service's reply (each slash written as \/), cut at a zero byte.
[[nodiscard]] std::string ReadShareDownloadReply(std::string reply);

// The page-link method: the direct address written as an escaped script string in the
// share page itself.
[[nodiscard]] std::string ReadPageLink(const std::string& shareAddress);
[[nodiscard]] std::string PageLinkOf(std::string_view page);

// The unescaping of ReadPageLink: the first \\/\\/ becomes //, then every \\/ becomes /.
[[nodiscard]] std::string UnescapePageLink(std::string link);

}  // namespace lanyue
