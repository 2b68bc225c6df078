/*
 * Program entry point: passes the command line to RunBrowserProgram and returns its result as the
 * exit code.
 */
#include "gui/shell/browser_program.h"

int main(int argc, char** argv) {
    return lanyue::RunBrowserProgram(argc, argv);
}
