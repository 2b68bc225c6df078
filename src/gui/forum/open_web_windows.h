#pragma once

#include <functional>

class QWidget;

namespace lanyue {

class Host;

// The main window's entries to the windows with a browser. Each loads the browser module on
// first use, hides `mainWindow`, runs its window modally and shows `mainWindow` again when
// it closes. Without a usable module the person is told so and nothing else happens.

// 按钮17 "小米论坛专用浏览器". `openBrowserEdition` opens the standalone browser's download
// window over the forum browser.
void OpenForumBrowserWindow(Host& host, QWidget* mainWindow,
                            std::function<void(QWidget*)> openBrowserEdition);

// 按钮16 "刷机教程（视频）".
void OpenTutorialChoiceWindow(Host& host, QWidget* mainWindow);

}  // namespace lanyue
