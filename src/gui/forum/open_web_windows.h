#pragma once

class QWidget;

namespace lanyue {

class Host;

// The main window's entries to the windows with a browser. Each runs in the browser process
// (see browser_process.h): `mainWindow` hides while the browser's window is on screen and
// shows again when it closes. When the browser cannot start, or ends unexpectedly, the
// person is told so and the program goes on.

// 按钮17 "小米论坛专用浏览器".
void OpenForumBrowserWindow(Host& host, QWidget* mainWindow);

// 按钮16 "刷机教程（视频）".
void OpenTutorialChoiceWindow(Host& host, QWidget* mainWindow);

}  // namespace lanyue
