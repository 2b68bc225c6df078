#pragma once

#include <array>
#include <string>

namespace lanyue {

// The publisher's update page and the values cut from it. The program holds one (its AppState);
// every load replaces `text`, a value is replaced only by the loads that cut it.
struct InfoPage {
    std::string text;                         // the whole page, GB18030, from the latest load
    std::string onlineVersion;                // the version online: "DUZuzi版本："
    std::array<std::string, 10> updateLines;  // what is new: "DUZuzi更新信息1：" .. "10："
    std::string permanentLink;                // the update's share page: "http://" + "ROM更新下载连接+"
    std::string marquee;                      // the marquee text: "ROM滚动条信息："
    std::string checksum;                     // SHA-256 of the release: "DUZuzi校验码："; empty when none
    std::string signature;                    // base64 Ed25519 signature of the release: "DUZuzi签名："
};

enum class InfoLoadOutcome { NoConnection, Loaded };

// Start-up load: connection test, page, marquee text, version, ten lines, link, checksum and
// signature.
// On NoConnection nothing is loaded; the caller shows the message.
InfoLoadOutcome LoadInfoPage(InfoPage& page);

// The manual check's load: page, version, ten lines, link, checksum and signature (no test, no
// marquee).
void RefreshUpdateInfo(InfoPage& page);

// Page text only.
void ReloadInfoPageText(InfoPage& page);

// Cuts of a page text (GB18030).
[[nodiscard]] std::string CutMarquee(const std::string& pageText);
[[nodiscard]] std::string CutOnlineVersion(const std::string& pageText);
[[nodiscard]] std::string CutUpdateLine(const std::string& pageText, int number);  // 1..10
[[nodiscard]] std::string CutPermanentLink(const std::string& pageText);           // with "http://"
// The release's SHA-256 as the page writes it (64 hex digits), checked by VerifyUpdateFile.
[[nodiscard]] std::string CutChecksum(const std::string& pageText);
// The release's signature as the page writes it (base64), checked against the trusted key.
[[nodiscard]] std::string CutSignature(const std::string& pageText);

}  // namespace lanyue
