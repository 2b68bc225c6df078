/*
 * Turns update page data into the texts of the release-note boxes and shows the offline notice.
 * UpdateLinesOf converts the page's ten lines, and both message builders number them through
 * NumberedLines; the start-up message adds the online version and the permanent link.
 */
#include "gui/update/update_messages.h"

#include "core/update/info_page.h"
#include "gui/host/host.h"
#include "gui/host/text_convert.h"

namespace lanyue {
namespace {

// "1：" + line 1, "\r\n\r\n2：" + line 2, then "\r\n3：" ... "\r\n10：" + line 10.
QString NumberedLines(const UpdateLineTexts& lines) {
    QString text = "1：" + lines[0] + "\r\n\r\n2：" + lines[1];
    for (int i = 2; i < 10; ++i) text += "\r\n" + QString::number(i + 1) + "：" + lines[i];
    return text;
}

}  // namespace

UpdateLineTexts UpdateLinesOf(const InfoPage& page) {
    UpdateLineTexts lines;
    for (int i = 0; i < 10; ++i) lines[i] = ToQString(page.updateLines[i]);
    return lines;
}

UpdateStanding StandingOf(const QString& local, const QString& online) {
    return CompareWithOnline(local.toStdString(), online.toStdString());
}

void ShowOfflineNotice(Host& host) {
    host.SlideNotice(UpdateText::kOffline, 1000, SlideClose::Fade,
                     {UpdateText::kOfflineFrame, UpdateText::kOfflineText});
}

QString StartupUpdateMessage(const QString& onlineVersion, const UpdateLineTexts& lines,
                             const QString& permanentLink) {
    return "发现新版本" + onlineVersion + "是否下载\r\n\r\n更新信息：\r\n\r\n" + NumberedLines(lines) +
           "\r\n软件永久更新网址：" + permanentLink;
}

QString ManualUpdateMessage(const UpdateLineTexts& lines) {
    return "发现新版本，是否下载\r\n\r\n更新信息：\r\n\r\n" + NumberedLines(lines);
}

}  // namespace lanyue
