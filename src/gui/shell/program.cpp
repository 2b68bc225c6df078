#include "gui/shell/program.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

#include "core/config/endpoints.h"
#include "gui/host/app_state.h"
#include "gui/host/exit_routine.h"
#include "gui/host/qt_host.h"
#include "gui/shell/main_window.h"
#include "gui/shell/navigation.h"

namespace lanyue {

int RunProgram(int argc, char** argv, const std::function<void(MainWindow&)>& beforeStart) {
    try {
        SetActiveEndpoints(EndpointsFromEnvironment());
    } catch (const EndpointsError& e) {
        std::fprintf(stderr, "lanyue: %s\n", e.what());
        return 2;
    }

    // The browser module starts Qt WebEngine long after the application: it asks for shared
    // graphics contexts, which can only be chosen before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName("lanyue");
    // The program ends only when the main window closes (or the update path ends it).
    QApplication::setQuitOnLastWindowClosed(false);
    QFont font("WenQuanYi Micro Hei");
    font.setPixelSize(12);
    QApplication::setFont(font);
    // Qt's own dialogs in Chinese, where the system carries the translation
    QTranslator qtChinese;
    if (qtChinese.load(QLocale(QLocale::Chinese, QLocale::China), "qt", "_",
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtChinese);
    }

    AppState state;
    RegisterExitRoutine(state);
    QtHost host;
    MainWindow window(host, state);
    ConnectNavigation(window);
    QApplication::setWindowIcon(window.windowIcon());
    if (beforeStart) beforeStart(window);

    window.Start();
    int code = QApplication::exec();
    RunExitRoutine();
    return code;
}

}  // namespace lanyue
