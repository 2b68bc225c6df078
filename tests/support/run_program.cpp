/*
 * Spawns a program with empty input and its output streams directed to files in a temporary
 * folder, waits for it to end, then reads the files into the result. The folder goes when the
 * function returns, so the reading has to happen here.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

extern char** environ;

namespace lanyue::test {

ProgramResult RunProgram(const std::vector<std::string>& args) {
    ProgramResult result;
    if (args.empty()) return result;
    TempDir dir;
    const std::string outPath = dir.File("out"), errPath = dir.File("err");
    // argv needs writable, null-terminated strings; these copies must stay unchanged while the
    // pointers into them are in use.
    std::vector<std::string> texts(args);
    std::vector<char*> argv;
    for (auto& s : texts) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // A failed start is reported by the return value; exitCode then keeps its -1.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A program that calls exit(3) gives 3; one killed by a signal gives -1.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    return result;
}

bool ProgramPresent(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

}  // namespace lanyue::test
