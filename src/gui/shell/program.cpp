#include "gui/shell/program.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>

#include "core/config/endpoints.h"
#include "core/log/log.h"
#include "gui/host/app_state.h"
#include "gui/host/application_setup.h"
#include "gui/host/exit_routine.h"
#include "gui/host/qt_host.h"
#include "gui/host/worker_pool.h"
#include "gui/shell/main_window.h"
#include "gui/shell/navigation.h"

namespace lanyue {

int RunProgram(int argc, char** argv, const std::function<void(MainWindow&)>& beforeStart) {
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
    // The program ends only when the main window closes (or the update path ends it).
    const std::unique_ptr<QTranslator> qtChinese = SetUpApplication();

    // Made after the application and before the windows: it is drained before either goes.
    WorkerPool workers;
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
    DrainBeforeExit(workers, code);
    return code;
}

}  // namespace lanyue
