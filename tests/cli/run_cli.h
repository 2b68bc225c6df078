#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace lanyue::test {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// lanyue-cli started with the arguments and the current environment plus `env`; Finish waits for
// it and collects its exit code (-1 when a signal ended it), standard output and standard error.
class CliProcess {
public:
    // `terminal`: standard input is a pseudo-terminal this side holds (Type, CloseTerminal), so the
    // program asks its questions as on a user's terminal.
    CliProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               bool terminal = false)
        : outPath_(dir_.File("out")), errPath_(dir_.File("err")) {
        std::map<std::string, std::string> merged;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            auto eq = kv.find('=');
            if (eq != std::string::npos) merged[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        for (const auto& [k, v] : env) merged[k] = v;
        std::vector<std::string> envTexts;
        for (const auto& [k, v] : merged) envTexts.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& s : envTexts) envp.push_back(s.data());
        envp.push_back(nullptr);

        std::vector<std::string> argTexts{LANYUE_CLI_PATH};
        argTexts.insert(argTexts.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : argTexts) argv.push_back(s.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (terminal) {
            terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (terminal_ >= 0 && ::grantpt(terminal_) == 0 && ::unlockpt(terminal_) == 0)
                posix_spawn_file_actions_addopen(&actions, 0, ::ptsname(terminal_), O_RDWR | O_NOCTTY, 0);
        }
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CliProcess() {
        CloseTerminal();
        std::lock_guard lock(mutex_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // May be called from another thread while Finish waits: the process is reaped under the same
    // lock, so a signal never reaches a process id that has been given back.
    void Signal(int signal) const {
        std::lock_guard lock(mutex_);
        if (pid_ > 0) ::kill(pid_, signal);
    }
    // Types on the terminal, as a user at the keyboard.
    void Type(const std::string& text) const {
        if (terminal_ >= 0) [[maybe_unused]]
            auto n = ::write(terminal_, text.data(), text.size());
    }
    // Closes the terminal's other side, as a terminal window closed.
    void CloseTerminal() {
        if (terminal_ >= 0) ::close(terminal_);
        terminal_ = -1;
    }
    // What the program has written to its standard output so far.
    [[nodiscard]] std::string OutputSoFar() const {
        std::ifstream in(outPath_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    [[nodiscard]] pid_t Pid() const { return pid_; }

    CliResult Finish() {
        CliResult result;
        if (pid_ > 0) {
            siginfo_t ended{};
            while (::waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOWAIT) != 0 &&
                   errno == EINTR) {
            }
            std::lock_guard lock(mutex_);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = 0;
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        auto slurp = [](const std::string& path) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        };
        result.out = slurp(outPath_);
        result.err = slurp(errPath_);
        return result;
    }

private:
    TempDir dir_;
    std::string outPath_, errPath_;
    mutable std::mutex mutex_;
    pid_t pid_ = 0;
    int terminal_ = -1;
};

// Runs lanyue-cli to its end (see CliProcess).
inline CliResult RunCli(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    return CliProcess(args, env).Finish();
}

}  // namespace lanyue::test
