#pragma once

namespace lanyue {

// lanyue-browser, the process the forum browser and the tutorial windows run in (see
// gui/forum/browser_process.h for what it says to the program):
//   lanyue-browser forum|tutorials [--until-input-closes]
// It alone asks for shared graphics contexts and loads the browser module.
int RunBrowserProgram(int argc, char** argv);

}  // namespace lanyue
