#pragma once

#include <QString>

#include "gui/host/engine_registry.h"

namespace lanyue {

// What the forms passed through hidden controls of the main window.
struct DownloadHandOff {
    QString url;            // 公用下载窗口下载地址编辑框
    QString defaultSuffix;  // 公用下载窗口通用对话框默认后缀编辑框
    QString filter;         // 公用下载窗口通用对话框过虑器编辑框
    QString fileName;       // 公用下载窗口通用对话框文件名编辑框
};

struct AppState {
    DownloadHandOff handOff;
    QString lastDownloadFolder;  // 编辑框25, ends in the platform's separator
    QString lastDownloadPath;    // 编辑框26
    QString permanentLink;       // 永久下载短网址设置编辑框
    QString onlineVersion;       // 标签28
    EngineRegistry engines;      // released by the exit routine
};

}  // namespace lanyue
