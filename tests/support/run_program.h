#pragma once

#include <string>
#include <vector>

namespace lanyue::test {

struct ProgramResult {
    int exitCode = -1;  // -1: not started, or ended by a signal
    std::string out;
    std::string err;
};

// Runs argv[0] (looked up in PATH) with the arguments and this process's environment, and
// collects its exit code, standard output and standard error. The output goes through files, not
// pipes, so a daemon the program leaves behind (adb's server) cannot hold the call open.
ProgramResult RunProgram(const std::vector<std::string>& argv);

// An executable file at `path`.
bool ProgramPresent(const std::string& path);

}  // namespace lanyue::test
