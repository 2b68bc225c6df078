#include "gui/forum/open_web_windows.h"

#include <QWidget>

#include "gui/forum/forum_browser_window.h"
#include "gui/forum/run_modal.h"
#include "gui/forum/tutorial_windows.h"
#include "gui/forum/web_module.h"
#include "gui/forum/web_module_loader.h"
#include "gui/host/host.h"

namespace lanyue {
namespace {

WebModule* ModuleOrMessage(Host& host, QWidget* mainWindow) {
    QString error;
    WebModule* module = LoadWebModule(&error);
    if (module == nullptr) {
        host.MessageBox(mainWindow,
                        QStringLiteral("内置浏览器组件未能载入，论坛浏览器和视频教程暂时不能打开。\n"
                                       "请重新安装本软件（需要 Qt WebEngine）。\n\n") +
                            error,
                        MessageFlags::Stop, QStringLiteral("墨川  提示你"));
    }
    return module;
}

void RunInPlaceOfMain(QWidget* mainWindow, QWidget* window) {
    mainWindow->hide();
    RunModal(window);
    mainWindow->show();
}

}  // namespace

void OpenForumBrowserWindow(Host& host, QWidget* mainWindow,
                            std::function<void(QWidget*)> openBrowserEdition) {
    WebModule* module = ModuleOrMessage(host, mainWindow);
    if (module == nullptr) return;
    // The jar holds what the program's own requests know; the browser starts from it.
    CopyJarToBrowser(*module);
    RunInPlaceOfMain(mainWindow, new ForumBrowserWindow(host, *module, std::move(openBrowserEdition)));
}

void OpenTutorialChoiceWindow(Host& host, QWidget* mainWindow) {
    WebModule* module = ModuleOrMessage(host, mainWindow);
    if (module == nullptr) return;
    RunInPlaceOfMain(mainWindow, new TutorialChoiceWindow(*module));
}

}  // namespace lanyue
