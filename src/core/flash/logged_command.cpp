/*
 * Wraps RunProcess so that the command line, its output and the way it ended reach the log in that
 * order, while output lines also go to `onLine` when one is given. The overload with separate stop
 * arguments packs them into a ProcessOptions and hands over to the other one.
 */
#include "core/flash/logged_command.h"

#include <filesystem>

#include "core/log/log.h"

namespace lanyue {

std::string CommandText(const std::vector<std::string>& argv) {
    std::string text;
    for (size_t i = 0; i < argv.size(); ++i) {
        if (i) text += ' ';
        // Just the program loses its directory: {"/usr/bin/adb", "reboot"} gives "adb reboot".
        // Arguments are joined without quoting, so one holding a space cannot be told from two.
        text += i == 0 ? std::filesystem::path(argv[i]).filename().string() : argv[i];
    }
    return text;
}

ProcessResult RunLogged(const std::vector<std::string>& argv,
                        const std::function<void(std::string_view)>& onLine,
                        const std::function<bool()>& shouldEnd, double timeoutSeconds) {
    ProcessOptions options;
    options.shouldEnd = shouldEnd;
    options.timeoutSeconds = timeoutSeconds;
    return RunLogged(argv, onLine, options);
}

ProcessResult RunLogged(const std::vector<std::string>& argv,
                        const std::function<void(std::string_view)>& onLine, const ProcessOptions& options) {
    Log(LogLevel::Info, "$ " + CommandText(argv));
    int lines = 0;
    ProcessResult result = RunProcess(
        argv,
        [&](OutputStream, std::string_view line) {
            if (++lines > kLoggedLinesPerCommand) {
                if (lines == kLoggedLinesPerCommand + 1) {
                    const std::string note = "（输出过多，其余的行没有记录）";
                    Log(LogLevel::Warn, note);
                    if (onLine) onLine(note);
                }
                return;
            }
            Log(LogLevel::Info, std::string(line));
            if (onLine) onLine(line);
        },
        options);
    if (!result.started)
        Log(LogLevel::Warn, "cannot start " + CommandText(argv) + ": " + result.error);
    else
        Log(LogLevel::Info, "exit " + std::to_string(result.exitCode) + (result.stopped ? " (stopped)" : "") +
                                (result.timedOut ? " (time bound reached)" : ""));
    return result;
}

}  // namespace lanyue
