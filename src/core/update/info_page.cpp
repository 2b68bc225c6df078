/*
 * Loads the publisher's update page and cuts its values into an InfoPage. Each cut finds a fixed
 * marker, converted once to the page's GB18030, and takes what lies between it and the next
 * terminator. The cuts read only the stored page text, so it must be reloaded before them. The
 * start-up load adds a connection test and the marquee; a later refresh leaves the marquee as it
 * was.
 */
#include "core/update/info_page.h"

#include "core/config/endpoints.h"
#include "core/net/read_url.h"
#include "core/text/cutters.h"
#include "core/text/gbk.h"

namespace lanyue {
namespace {

void CutUpdateValues(InfoPage& page) {
    page.onlineVersion = CutOnlineVersion(page.text);
    for (int i = 1; i <= 10; ++i) page.updateLines[i - 1] = CutUpdateLine(page.text, i);
}

// The link and the checksum and signature of the release it leads to are always cut together.
void CutReleaseValues(InfoPage& page) {
    page.permanentLink = CutPermanentLink(page.text);
    page.checksum = CutChecksum(page.text);
    page.signature = CutSignature(page.text);
}

}  // namespace

std::string CutMarquee(const std::string& pageText) {
    static const std::string key = Gbk("ROM滚动条信息：");
    return TextAfterMarker(pageText, key, "--");
}

std::string CutOnlineVersion(const std::string& pageText) {
    static const std::string key = Gbk("DUZuzi版本：");
    // The value ends at the first hyphen, so a page version "1.2-3" is read as "1.2".
    return TextAfterMarker(pageText, key, "-");
}

std::string CutUpdateLine(const std::string& pageText, int number) {
    static const auto keys = [] {
        std::array<std::string, 10> k;
        for (int i = 1; i <= 10; ++i) k[i - 1] = Gbk("DUZuzi更新信息" + std::to_string(i) + "：");
        return k;
    }();
    if (number < 1 || number > 10) return {};
    return TextAfterMarker(pageText, keys[number - 1], "-");
}

std::string CutPermanentLink(const std::string& pageText) {
    static const std::string key = Gbk("ROM更新下载连接+");
    return "http://" + TextAfterMarker(pageText, key, "+");
}

std::string CutChecksum(const std::string& pageText) {
    static const std::string key = Gbk("DUZuzi校验码：");
    return TextAfterMarker(pageText, key, "--");
}

std::string CutSignature(const std::string& pageText) {
    static const std::string key = Gbk("DUZuzi签名：");
    return TextAfterMarker(pageText, key, "--");
}

void ReloadInfoPageText(InfoPage& page) {
    page.text = FetchUtf8Text(ActiveEndpoints().updatePage);
}

InfoLoadOutcome LoadInfoPage(InfoPage& page) {
    if (!UrlReachable(ActiveEndpoints().connectionTest)) return InfoLoadOutcome::NoConnection;
    ReloadInfoPageText(page);
    page.marquee = CutMarquee(page.text);
    CutUpdateValues(page);
    CutReleaseValues(page);
    // Reports only that the connection test passed: a page read that fails leaves the text empty
    // and still ends here.
    return InfoLoadOutcome::Loaded;
}

void RefreshUpdateInfo(InfoPage& page) {
    ReloadInfoPageText(page);
    CutUpdateValues(page);
    CutReleaseValues(page);
}

}  // namespace lanyue
