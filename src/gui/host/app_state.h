#pragma once

#include <QString>

#include "core/update/info_page.h"
#include "gui/host/engine_registry.h"
#include "gui/host/text_convert.h"

namespace lanyue {

struct AppState {
    // The folder of the last package downloaded, ending in the platform's separator: where the
    // dialog of 刷入刷机包 opens.
    QString lastDownloadFolder;
    EngineRegistry engines;  // released by the exit routine
    // The update page as last read: the launcher's load and the main window's checks replace
    // it, on the UI thread; workers get copies of what they need.
    InfoPage infoPage;

    // The newest version the update page names; empty until a page has been read.
    [[nodiscard]] QString OnlineVersion() const { return ToQString(infoPage.onlineVersion); }
    // The update page's permanent short link to the newest version.
    [[nodiscard]] QString PermanentLink() const { return ToQString(infoPage.permanentLink); }
};

}  // namespace lanyue
