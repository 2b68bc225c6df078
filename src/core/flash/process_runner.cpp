#include "core/flash/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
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
    LineSplitter(OutputStream stream, const OutputLine& onLine, ProcessResult& result)
        : stream_(stream), onLine_(onLine), result_(result) {}

    void Feed(const char* data, size_t size) {
        Keep(data, size);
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

    // Only the tail is kept; it is cut back once it has grown to twice the limit, so keeping
    // costs no more than copying each byte once more.
    void Keep(const char* data, size_t size) {
        std::string& all = result_.output;
        all.append(data, size);
        if (all.size() > 2 * kKeptOutputBytes) {
            const size_t cut = all.size() - kKeptOutputBytes;
            all.erase(0, cut);
            result_.droppedBytes += cut;
        }
    }

    OutputStream stream_;
    const OutputLine& onLine_;
    ProcessResult& result_;
};

void CloseBoth(int fds[2]) {
    for (int i = 0; i < 2; ++i)
        if (fds[i] >= 0) ::close(fds[i]);
}

// What a forked child does before it becomes `program`. Only async-signal-safe calls: the parent
// may have other threads, so nothing here allocates or takes a lock.
[[noreturn]] void BecomeChild(const char* program, char* const* argv, char* const* envp, int devNull, int out,
                              int err, int report, pid_t parent) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // the parent went before the line above took effect
    ::dup2(devNull, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
    ::execve(program, argv, envp);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

// A pseudo-terminal: [0] the side this program reads, [1] the side the child writes to. Wide, so
// a tool that fits its progress line to the terminal keeps it whole.
bool OpenTerminal(int fds[2]) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    char name[128];
    const bool named =
        ::grantpt(master) == 0 && ::unlockpt(master) == 0 && ::ptsname_r(master, name, sizeof name) == 0;
    const int slave = named ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (slave < 0) {
        ::close(master);
        return false;
    }
    struct winsize size {};
    size.ws_col = 200;
    size.ws_row = 50;
    ::ioctl(slave, TIOCSWINSZ, &size);
    fds[0] = master;
    fds[1] = slave;
    return true;
}

// The whole group: a tool's own children (adb's helpers, a shell's pipeline) go with it.
void SignalGroup(pid_t pid, int signal) {
    if (::kill(-pid, signal) != 0) ::kill(pid, signal);
}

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
                         const ProcessOptions& options) {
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

    // Everything the child needs is made before the fork.
    std::vector<std::string> args = argv;
    args[0] = *program;
    std::vector<char*> argPointers;
    for (auto& a : args) argPointers.push_back(a.data());
    argPointers.push_back(nullptr);
    std::vector<std::string> environment = Environment(options.extraEnvironment);
    std::vector<char*> envPointers;
    for (auto& e : environment) envPointers.push_back(e.data());
    envPointers.push_back(nullptr);

    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1}, reportPipe[2] = {-1, -1};
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const bool opened =
        options.terminal
            ? OpenTerminal(outPipe) && (errPipe[1] = ::fcntl(outPipe[1], F_DUPFD_CLOEXEC, 0)) >= 0
            : ::pipe2(outPipe, O_CLOEXEC) == 0 && ::pipe2(errPipe, O_CLOEXEC) == 0;
    if (devNull < 0 || !opened || ::pipe2(reportPipe, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        if (devNull >= 0) ::close(devNull);
        CloseBoth(outPipe);
        CloseBoth(errPipe);
        CloseBoth(reportPipe);
        return result;
    }

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
        BecomeChild(program->c_str(), argPointers.data(), envPointers.data(), devNull, outPipe[1], errPipe[1],
                    reportPipe[1], parent);
    const int forkError = errno;
    ::close(devNull);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ::close(reportPipe[1]);
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        ::close(reportPipe[0]);
        result.error = std::strerror(forkError);
        return result;
    }
    // The group is set from both sides, so a signal sent to it right after the fork reaches it.
    ::setpgid(pid, pid);
    // The report pipe closes at the exec; an errno on it means the program never started.
    int execError = 0;
    ssize_t got;
    while ((got = ::read(reportPipe[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    ::close(reportPipe[0]);
    if (got == static_cast<ssize_t>(sizeof execError)) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.error = std::strerror(execError);
        return result;
    }
    result.started = true;

    LineSplitter outLines(OutputStream::Out, onLine, result);
    LineSplitter errLines(OutputStream::Err, onLine, result);
    // A terminal carries both streams on its one side; fds[1] is then unused (-1).
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    LineSplitter* splitters[2] = {&outLines, &errLines};
    int open = errPipe[0] >= 0 ? 2 : 1;
    bool terminated = false;
    bool killed = false;
    bool exited = false;
    int status = 0;
    const auto startedAt = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point terminatedAt;
    char buffer[4096];
    // A stop or the end of the time bound: SIGTERM to the group, SIGKILL after the grace.
    const auto endIfDue = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (!terminated) {
            result.timedOut = options.timeoutSeconds > 0 &&
                              now - startedAt > std::chrono::duration<double>(options.timeoutSeconds);
            result.stopped = !result.timedOut && options.shouldEnd && options.shouldEnd();
            if (result.timedOut || result.stopped) {
                SignalGroup(pid, SIGTERM);
                terminated = true;
                terminatedAt = now;
            }
        } else if (!killed && now - terminatedAt > kKillAfter) {
            SignalGroup(pid, SIGKILL);
            killed = true;
        }
    };
    // Until both pipes close, or the child has ended and its pipes run dry: a server it started
    // (adb's) may hold them open for good.
    while (open > 0) {
        if (!exited) endIfDue();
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

    // The pipes closed; the child may still be on its way out, or may have closed them and gone on.
    for (int waited = 0; !exited; ++waited) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        endIfDue();
        ::poll(nullptr, 0, waited < 100 ? 1 : kPollMs);
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace lanyue
