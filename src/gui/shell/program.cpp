#include "gui/shell/program.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QTimer>
#include <cstdio>

#include <malloc.h>

#include "core/config/endpoints.h"
#include "core/log/log.h"
#include "gui/host/app_state.h"
#include "gui/host/exit_routine.h"
#include "gui/host/qt_host.h"
#include "gui/host/qt_translation.h"
#include "gui/shell/main_window.h"
#include "gui/shell/navigation.h"

namespace lanyue {

namespace {

constexpr int kStartUpSettledMs = 6000;  // the cover goes 5 s after start

}  // namespace

int RunProgram(int argc, char** argv, const std::function<void(MainWindow&)>& beforeStart) {
    // Page reads and downloads run on threads of their own; each would otherwise keep a heap
    // of its own after it ends.
    mallopt(M_ARENA_MAX, 2);
    StartProgramLog();
    try {
        SetActiveEndpoints(EndpointsFromEnvironment());
    } catch (const EndpointsError& e) {
        std::fprintf(stderr, "lanyue: %s\n", e.what());
        return 2;
    }

    // No shared graphics contexts here: asking for them makes Qt create one at start, which
    // maps the GL driver into every run. The browser windows, which need them, run in
    // lanyue-browser (see browser_program.h).
    QApplication app(argc, argv);
    QApplication::setApplicationName("lanyue");
    // The program ends only when the main window closes (or the update path ends it).
    QApplication::setQuitOnLastWindowClosed(false);
    QFont font("WenQuanYi Micro Hei");
    font.setPixelSize(12);
    QApplication::setFont(font);
    const std::unique_ptr<QTranslator> qtChinese = LoadQtChineseTranslation();
    if (qtChinese) QApplication::installTranslator(qtChinese.get());

    AppState state;
    RegisterExitRoutine(state);
    QtHost host;
    MainWindow window(host, state);
    ConnectNavigation(window);
    QApplication::setWindowIcon(window.windowIcon());
    if (beforeStart) beforeStart(window);

    window.Start();
    // By then the launcher, the start-up page reads and the cover picture have come and gone; glibc
    // would keep the heap they freed for the program's whole idle life.
    QTimer::singleShot(kStartUpSettledMs, [] { malloc_trim(0); });
    int code = QApplication::exec();
    RunExitRoutine();
    return code;
}

}  // namespace lanyue
