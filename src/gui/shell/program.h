#pragma once

#include <functional>

namespace lanyue {

class MainWindow;

// The program from its entry to the end of the message loop: endpoints, application,
// program-wide state, exit routine, the main window and its navigation. `beforeStart`, when
// given, sees the main window before its created event runs (the staging tools watch it).
int RunProgram(int argc, char** argv, const std::function<void(MainWindow&)>& beforeStart = {});

}  // namespace lanyue
