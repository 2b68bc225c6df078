#pragma once

#include <QString>

namespace lanyue {

class Host;
struct AppState;
class CommonDownloadWindow;

// What a model window asks the common download window to fetch.
struct DownloadRequest {
    QString url;
    QString defaultSuffix;  // "zip"
    QString filter;         // "*.zip|*.*.zip"
    QString fileName;       // without the suffix
};

// Opens a download window for `request` without waiting for it. The window deletes itself
// when closed; the pointer is valid until control returns to the event loop.
CommonDownloadWindow* OpenCommonDownloadWindow(Host& host, AppState& state, const DownloadRequest& request);

}  // namespace lanyue
