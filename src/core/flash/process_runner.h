#pragma once

#include <cstddef>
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

// The most of a child's output a ProcessResult keeps: its last bytes. A tool that floods its
// output (a hostile phone can make fastboot print without end) never grows the program.
inline constexpr size_t kKeptOutputBytes = 64 * 1024;

struct ProcessResult {
    bool started = false;   // false: the program could not be started (see `error`)
    bool stopped = false;   // ended by a stop request
    bool timedOut = false;  // ended because its time bound ran out
    int exitCode = -1;      // the exit status, or -1 when it ended by a signal or never started
    // Standard output and standard error as they arrived, interleaved; only the last
    // kKeptOutputBytes of it when there was more (`droppedBytes` counts the rest).
    std::string output;
    size_t droppedBytes = 0;
    std::string error;  // why it did not start
    [[nodiscard]] bool Succeeded() const { return started && !stopped && !timedOut && exitCode == 0; }
};

struct ProcessOptions {
    // Asked about every 100 ms while the child runs; true ends it.
    std::function<bool()> shouldEnd;
    // The child's time bound; 0: none.
    double timeoutSeconds = 0;
    // Added to (or replacing in) the current environment.
    std::map<std::string, std::string> extraEnvironment;
    // Standard output and standard error on a pseudo-terminal instead of pipes, for tools that
    // show their progress only to a terminal (adb push's percentages); all output then counts
    // as OutputStream::Out.
    bool terminal = false;
};

// Runs `argv` (argv[0] a path or a name looked up in PATH) as a child process with an argument
// list, never through a shell, with the current environment (ANDROID_ADB_SERVER_PORT and the
// like pass through) plus the extra variables. Blocks until it ends; `onLine` is called on the
// calling thread as output arrives.
//
// The child leads a process group of its own (a terminal's Ctrl+C reaches this program, which
// decides what to do) and dies with the thread that started it (PR_SET_PDEATHSIG): a program
// that is killed leaves no fastboot or adb running on. When `shouldEnd` answers true or the time
// bound runs out, the whole group gets SIGTERM, and SIGKILL two seconds later.
[[nodiscard]] ProcessResult RunProcess(const std::vector<std::string>& argv, const OutputLine& onLine = {},
                                       const ProcessOptions& options = {});

// The full path of an executable `name` in PATH; nothing when there is none.
[[nodiscard]] std::optional<std::string> FindInPath(std::string_view name);

}  // namespace lanyue
