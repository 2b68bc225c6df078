#include "core/download/share_link.h"

#include "core/config/endpoints.h"
#include "core/net/read_url.h"
#include "core/net/url_parts.h"
#include "core/text/cutters.h"
#include "core/text/gbk.h"

namespace lanyue {
namespace {

// Repeatedly replacing the first \\/ by / reaches the same text as one pass that reduces
// at the end of the output, since the pattern cannot overlap itself; this takes linear
// time where the repeated search would be quadratic. A trail byte of a double-byte
// character never starts a match.
std::string ReduceEscapedSlashes(const std::string& text) {
    std::string out;
    std::string trail;  // per byte of out: 1 when it is the second byte of a double-byte character
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c) && i + 1 < text.size()) {
            out += text.substr(i, 2);
            trail += "01";
            ++i;
            continue;
        }
        out.push_back(static_cast<char>(c));
        trail.push_back('0');
        while (out.size() >= 3 && out.ends_with("\\\\/") && trail[out.size() - 3] == '0') {
            out.resize(out.size() - 3);
            trail.resize(trail.size() - 3);
            out.push_back('/');
            trail.push_back('0');
        }
    }
    return out;
}

}  // namespace

SharePageIds ReadSharePageIds(std::string_view page) {
    return {TextAfterMarker(page, "fsId=\"", "\";"), TextAfterMarker(page, "share_uk=\"", "\";"),
            TextAfterMarker(page, "share_id=\"", "\";")};
}

std::string ShareDownloadRequest(std::string_view shareService, const SharePageIds& ids) {
    return WithoutTrailingSlashes(shareService) + "/share/download?bdstoken=null&uk=" + ids.publisherId +
           "&shareid=" + ids.shareId + "&fid_list=%5B" + ids.fileId + "%5D";
}

std::string ReadShareDownloadReply(std::string reply) {
    // The reply writes each slash of the address as \/.
    return RemoveTexts(TextAfterMarker(UpToZero(std::move(reply)), ":\"", "\"}"), {"\\"});
}

std::string ResolveShareLink(const std::string& shareAddress) {
    const SharePageIds ids = ReadSharePageIds(FetchUtf8Text(shareAddress));
    return ReadShareDownloadReply(ReadUrl(ShareDownloadRequest(ActiveEndpoints().shareService, ids)));
}

std::string ReadPageLink(const std::string& shareAddress) {
    return PageLinkOf(FetchUtf8Text(shareAddress));
}

std::string PageLinkOf(std::string_view page) {
    return UnescapePageLink(TextAfterMarker(page, "dlink\\\":\\\"", "\\\""));
}

std::string UnescapePageLink(std::string link) {
    // A link without the escaped "//" keeps its start as it is.
    const long pos = FindText(link, "\\\\/\\\\/", 1, false);
    if (pos > 0) link.replace(static_cast<size_t>(pos - 1), 6, "//");
    return ReduceEscapedSlashes(link);
}

}  // namespace lanyue
