#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanyue {

enum class OutputStream { Out, Err };

// One piece of a child's output: a line without its end, or the text a read ended on when it
// had no line end yet (fastboot writes "Sending 'boot' (4 KB)" and only later "OKAY"), so
// progress shows while a step is still sending. '\r' ends a line as '\n' does.
using OutputLine = std::function<void(OutputStream stream, std::string_view line)>;

struct ProcessResult {
    bool started = false;  // false: the program could not be started (see `error`)
    bool stopped = false;  // ended by a stop request
    int exitCode = -1;     // the exit status, or -1 when it ended by a signal or never started
    std::string output;    // standard output and standard error as they arrived, interleaved
    std::string error;     // why it did not start
    [[nodiscard]] bool Succeeded() const { return started && !stopped && exitCode == 0; }
};

// Runs `argv` (argv[0] a path or a name looked up in PATH) as a child process with an argument
// list, never through a shell, with the current environment (ANDROID_ADB_SERVER_PORT and the
// like pass through) plus `extraEnvironment`. Blocks until it ends; `onLine` is called on the
// calling thread as output arrives. When `stop` becomes true the child gets SIGTERM (and
// SIGKILL two seconds later): callers pass a stop only for commands that write nothing to a
// phone (listing, asking); a flash step is never given one.
[[nodiscard]] ProcessResult RunProcess(const std::vector<std::string>& argv, const OutputLine& onLine = {},
                                       const std::atomic<bool>* stop = nullptr,
                                       const std::map<std::string, std::string>& extraEnvironment = {});

// The full path of an executable `name` in PATH; nothing when there is none.
[[nodiscard]] std::optional<std::string> FindInPath(std::string_view name);

}  // namespace lanyue
