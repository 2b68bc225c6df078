#pragma once

#include <QString>
#include <array>

#include "core/update/program_version.h"

namespace lanyue {

class Host;
struct InfoPage;

using UpdateLineTexts = std::array<QString, 10>;
[[nodiscard]] UpdateLineTexts UpdateLinesOf(const InfoPage& page);

// The installed version against the online one (CompareWithOnline on their texts).
[[nodiscard]] UpdateStanding StandingOf(const QString& local, const QString& online);
// Nothing is offered when the same version, or an older one, is online: an old signed release
// replayed on the page never rolls the program back.
[[nodiscard]] inline bool NothingToOffer(UpdateStanding standing) {
    return standing == UpdateStanding::UpToDate || standing == UpdateStanding::Older;
}
// "电脑好像未连接到互联网吧？" in its red frame, where a check found no version on the page.
void ShowOfflineNotice(Host& host);

// The release-note box of the start-up check: version, ten lines and the permanent link.
[[nodiscard]] QString StartupUpdateMessage(const QString& onlineVersion, const UpdateLineTexts& lines,
                                           const QString& permanentLink);
// The release-note box of the manual check: the ten lines only.
[[nodiscard]] QString ManualUpdateMessage(const UpdateLineTexts& lines);

namespace UpdateText {
inline const QString kTitle = QStringLiteral("由：墨川 提供下载");
inline const QString kNoticeTitle = QStringLiteral("墨川  提示你");
inline const QString kNoNetwork = QStringLiteral("未找到网络！请确认计算机是否与连接到互联网！");
inline const QString kUpToDate = QStringLiteral("软件已是最新版本");
inline const QString kOffline = QStringLiteral("电脑好像未连接到互联网吧？");
inline const QString kUpToDateLabel = QStringLiteral("已是最新版本");
inline const QString kComeBackLater = QStringLiteral("已是最新版本，软件一般周五 五点后更新，到时再来看看吧");
inline const QString kLinkCopied = QStringLiteral("下载文本已复制到剪切板");
inline const QString kLinkPrefix = QStringLiteral("软件永久更新网址：");
inline constexpr unsigned kOfflineFrame = 255;      // red
inline constexpr unsigned kOfflineText = 16711680;  // blue
}  // namespace UpdateText

}  // namespace lanyue
