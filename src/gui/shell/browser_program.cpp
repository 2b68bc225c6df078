#include "gui/shell/browser_program.h"

#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/config/endpoints.h"
#include "gui/download/save_dialog_download_window.h"
#include "gui/forum/browser_process.h"
#include "gui/forum/forum_browser_window.h"
#include "gui/forum/tutorial_windows.h"
#include "gui/forum/web_module_loader.h"
#include "gui/host/app_state.h"
#include "gui/host/application_setup.h"
#include "gui/host/exit_routine.h"
#include "gui/host/qt_host.h"
#include "gui/host/worker_pool.h"
#include "gui/look/resources_init.h"
#include "gui/tools/open_browser_edition_download_window.h"

namespace lanyue {
namespace {

namespace bp = browser_protocol;

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int Unavailable(int exitCode, const QString& reason) {
    std::printf("%s%s\n", bp::kUnavailable, reason.toUtf8().constData());
    std::fflush(stdout);
    return exitCode;
}

bool gInputClosed = false;

// Ends the browser when the program closes its end of standard input, or goes.
void EndWhenInputCloses(QObject* owner) {
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) return;
        notifier->setEnabled(false);
        gInputClosed = true;
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });
}

// A download window closed with its download still running stays, hidden, until the
// download ends; so does the process.
bool DownloadsLeft() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() || qobject_cast<SaveDialogDownloadWindow*>(top) != nullptr) return true;
    return false;
}

}  // namespace

int RunBrowserProgram(int argc, char** argv) {
    const bool forum = argc >= 2 && std::strcmp(argv[1], bp::kForum) == 0;
    const bool tutorials = argc >= 2 && std::strcmp(argv[1], bp::kTutorials) == 0;
    const bool untilInputCloses = argc == 3 && std::strcmp(argv[2], bp::kUntilInputCloses) == 0;
    if (!(forum || tutorials) || argc > 3 || (argc == 3 && !untilInputCloses)) {
        std::fprintf(stderr, "usage: lanyue-browser forum|tutorials [%s]\n", bp::kUntilInputCloses);
        return 2;
    }
    try {
        SetActiveEndpoints(EndpointsFromEnvironment());
    } catch (const EndpointsError& e) {
        std::fprintf(stderr, "lanyue-browser: %s\n", e.what());
        return 2;
    }

    // Qt WebEngine draws through shared graphics contexts, which can only be chosen before the
    // application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // Windows hide and come back (the tutorial chooser); the end is decided below.
    const std::unique_ptr<QTranslator> qtChinese = SetUpApplication();
    InitResources();
    QApplication::setWindowIcon(QIcon(":/pictures/lanyue.png"));

    if (const QString refusal = BrowserRefusal(); !refusal.isEmpty())
        return Unavailable(bp::kRefusedExit, refusal);
    QString error;
    WebModule* module = LoadWebModule(&error);
    if (module == nullptr) return Unavailable(bp::kUnavailableExit, error);

    WorkerPool workers;
    AppState state;
    RegisterExitRoutine(state);
    QtHost host;
    if (untilInputCloses) EndWhenInputCloses(&app);

    QWidget* window = nullptr;
    if (forum) {
        // The jar holds what the program's own requests know; the browser starts from it.
        CopyJarToBrowser(*module);
        window = new ForumBrowserWindow(host, *module, [&host, &state](QWidget* over) {
            OpenBrowserEditionDownloadWindow(host, state, over);
        });
    } else {
        window = new TutorialChoiceWindow(host, *module);
    }
    QTimer::singleShot(0, &app, [] { Say(bp::kShown); });
    host.OpenWindow(window, {});
    Say(bp::kClosed);

    if (!gInputClosed && DownloadsLeft()) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &app, [] {
            if (!DownloadsLeft()) QCoreApplication::exit(0);
        });
        poll.start(500);
        QApplication::exec();
    }
    RunExitRoutine();
    DrainBeforeExit(workers, 0);
    return 0;
}

}  // namespace lanyue
