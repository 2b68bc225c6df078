// The program with a watcher attached, for the tools that look at it from outside:
//   lanyue-stage --screenshots FOLDER   writes the PNGs of the screenshot run and ends
//   lanyue-stage --trace                prints "main-window-shown" when the main window shows
// The program itself carries neither.
#include <QString>
#include <cstdio>
#include <cstring>

#include "gui/shell/program.h"
#include "screenshot_director.h"
#include "startup_trace.h"

int main(int argc, char** argv) {
    using namespace lanyue;
    if (argc == 3 && std::strcmp(argv[1], "--screenshots") == 0) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        int qtArgc = 1;
        return RunProgram(qtArgc, argv,
                          [&folder](MainWindow& window) { ScreenshotDirector::Attach(window, folder); });
    }
    if (argc == 2 && std::strcmp(argv[1], "--trace") == 0) {
        int qtArgc = 1;
        return RunProgram(qtArgc, argv, [](MainWindow& window) { StartupTrace::Attach(window); });
    }
    std::fprintf(stderr, "usage: lanyue-stage --screenshots FOLDER | --trace\n");
    return 2;
}
