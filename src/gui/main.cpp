#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

#include "core/config/endpoints.h"
#include "gui/app/app_state.h"
#include "gui/app/exit_routine.h"
#include "gui/app/main_window.h"
#include "gui/app/navigation.h"
#include "gui/app/qt_host.h"
#include "gui/app/screenshot_director.h"
#include "gui/app/startup_trace.h"

int main(int argc, char** argv) {
    using namespace lanyue;
    try {
        SetActiveEndpoints(EndpointsFromEnvironment());
    } catch (const EndpointsError& e) {
        std::fprintf(stderr, "lanyue: %s\n", e.what());
        return 2;
    }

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
    StartupTrace::AttachIfAsked(window);
    ScreenshotDirector::AttachIfAsked(window);

    window.Start();
    int code = QApplication::exec();
    RunExitRoutine();
    return code;
}
