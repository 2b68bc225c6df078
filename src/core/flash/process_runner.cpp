#include "core/flash/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace lanyue {
namespace {

constexpr int kPollMs = 100;
constexpr auto kKillAfter = std::chrono::seconds(2);

// Splits what a pipe gives into lines; the text a read ends on without a line end is handed on
// as it is (see OutputLine).
class LineSplitter {
public:
    LineSplitter(OutputStream stream, const OutputLine& onLine, std::string& all)
        : stream_(stream), onLine_(onLine), all_(all) {}

    void Feed(const char* data, size_t size) {
        all_.append(data, size);
        size_t start = 0;
        for (size_t i = 0; i < size; ++i) {
            if (data[i] != '\n' && data[i] != '\r') continue;
            Emit(std::string_view(data + start, i - start));
            start = i + 1;
        }
        Emit(std::string_view(data + start, size - start));
    }

private:
    void Emit(std::string_view line) {
        if (!line.empty() && onLine_) onLine_(stream_, line);
    }

    OutputStream stream_;
    const OutputLine& onLine_;
    std::string& all_;
};

std::vector<std::string> Environment(const std::map<std::string, std::string>& extra) {
    std::vector<std::string> entries;
    for (char** e = environ; e && *e; ++e) {
        std::string_view kv = *e;
        const auto eq = kv.find('=');
        if (eq != std::string_view::npos && extra.count(std::string(kv.substr(0, eq)))) continue;
        entries.emplace_back(kv);
    }
    for (const auto& [key, value] : extra) entries.push_back(key + "=" + value);
    return entries;
}

}  // namespace

std::optional<std::string> FindInPath(std::string_view name) {
    if (name.empty()) return std::nullopt;
    auto runnable = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        return runnable(path) ? std::optional(path) : std::nullopt;
    }
    const char* pathVariable = std::getenv("PATH");
    std::string_view dirs = pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + std::string(name);
        if (runnable(candidate)) return candidate;
        if (colon == std::string_view::npos) return std::nullopt;
        dirs.remove_prefix(colon + 1);
    }
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const OutputLine& onLine,
                         const std::atomic<bool>* stop,
                         const std::map<std::string, std::string>& extraEnvironment) {
    ProcessResult result;
    if (argv.empty()) {
        result.error = "no program";
        return result;
    }
    const auto program = FindInPath(argv[0]);
    if (!program) {
        result.error = "program not found: " + argv[0];
        return result;
    }

    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // Its own process group, so a terminal's Ctrl+C reaches the program, which decides when to stop.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    std::vector<std::string> args = argv;
    args[0] = *program;
    std::vector<char*> argPointers;
    for (auto& a : args) argPointers.push_back(a.data());
    argPointers.push_back(nullptr);
    std::vector<std::string> environment = Environment(extraEnvironment);
    std::vector<char*> envPointers;
    for (auto& e : environment) envPointers.push_back(e.data());
    envPointers.push_back(nullptr);

    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, program->c_str(), &actions, &attributes, argPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (spawned != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        result.error = std::strerror(spawned);
        return result;
    }
    result.started = true;

    LineSplitter outLines(OutputStream::Out, onLine, result.output);
    LineSplitter errLines(OutputStream::Err, onLine, result.output);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    LineSplitter* splitters[2] = {&outLines, &errLines};
    int open = 2;
    bool terminated = false;
    bool exited = false;
    int status = 0;
    std::chrono::steady_clock::time_point terminatedAt;
    char buffer[4096];
    // Until both pipes close, or the child has ended and its pipes run dry: a server it started
    // (adb's) may hold them open for good.
    while (open > 0) {
        if (stop && stop->load() && !terminated && !exited) {
            ::kill(pid, SIGTERM);
            terminated = true;
            terminatedAt = std::chrono::steady_clock::now();
        }
        if (terminated && !exited && std::chrono::steady_clock::now() - terminatedAt > kKillAfter)
            ::kill(pid, SIGKILL);
        if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) exited = true;
        const int ready = ::poll(fds, 2, exited ? 0 : kPollMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 && exited) break;
        if (ready < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            splitters[i]->Feed(buffer, static_cast<size_t>(n));
        }
    }
    for (auto& fd : fds)
        if (fd.fd >= 0) ::close(fd.fd);

    while (!exited && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.stopped = terminated;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace lanyue
