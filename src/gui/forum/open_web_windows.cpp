/*
 * Passes two main-window actions to RunBrowserProcess; they differ only in the BrowserWindows
 * value that selects the window.
 */
#include "gui/forum/open_web_windows.h"

#include "gui/forum/browser_process.h"

namespace lanyue {

void OpenForumBrowserWindow(Host& host, QWidget* mainWindow) {
    RunBrowserProcess(host, mainWindow, BrowserWindows::Forum);
}

void OpenTutorialChoiceWindow(Host& host, QWidget* mainWindow) {
    RunBrowserProcess(host, mainWindow, BrowserWindows::Tutorials);
}

}  // namespace lanyue
