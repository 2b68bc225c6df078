// A share page and the share service's reply: the ids, the request built from them, the
// direct address in the reply, and the page link with its escapes undone.
#include "core/download/share_link.h"
#include "fuzz_check.h"

using namespace lanyue;
using lanyue::fuzz::Check;
using lanyue::fuzz::Contains;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = lanyue::fuzz::Text(data, size);
    const SharePageIds ids = ReadSharePageIds(text);
    Check(Contains(text, ids.fileId) && Contains(text, ids.publisherId) && Contains(text, ids.shareId),
          "the ids come from the page");
    const std::string request = ShareDownloadRequest("http://127.0.0.1:1/", ids);
    Check(request.rfind("http://127.0.0.1:1/share/download?", 0) == 0, "the request goes to the service");
    const std::string direct = ReadShareDownloadReply(std::string(text));
    Check(direct.size() <= text.size(), "the direct address is cut from the reply");
    const std::string link = PageLinkOf(text);
    Check(link.size() <= text.size(), "undoing escapes never lengthens");
    return 0;
}
