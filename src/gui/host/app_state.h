#pragma once

#include <QString>

#include "core/update/info_page.h"
#include "gui/host/engine_registry.h"
#include "gui/host/text_convert.h"

namespace lanyue {

struct AppState {
    QString lastDownloadFolder;  // 编辑框25, ends in the platform's separator
    QString lastDownloadPath;    // 编辑框26
    EngineRegistry engines;      // released by the exit routine
    // The update page as last read: the launcher's load and the main window's checks replace
    // it, on the UI thread; workers get copies of what they need.
    InfoPage infoPage;

    // 标签28: empty until a page has been read.
    [[nodiscard]] QString OnlineVersion() const { return ToQString(infoPage.onlineVersion); }
    // 永久下载短网址设置编辑框
    [[nodiscard]] QString PermanentLink() const { return ToQString(infoPage.permanentLink); }
};

}  // namespace lanyue
