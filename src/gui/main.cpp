/*
 * Hands the command line to RunProgram() and returns its exit code.
 */
#include "gui/shell/program.h"

int main(int argc, char** argv) {
    return lanyue::RunProgram(argc, argv);
}
