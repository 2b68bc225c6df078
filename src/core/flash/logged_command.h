#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/flash/process_runner.h"

namespace lanyue {

// The most output lines of one command that go to the log and to `onLine`; a tool that floods
// its output gets one line saying the rest was left out.
inline constexpr int kLoggedLinesPerCommand = 2000;

// Runs a fastboot or adb command with RunProcess and writes it and its output lines (up to
// kLoggedLinesPerCommand) to the program's log, with how it ended; `onLine` sees the same lines.
// `shouldEnd` (asked every 100 ms) and `timeoutSeconds` (> 0) end it: see RunProcess.
ProcessResult RunLogged(const std::vector<std::string>& argv,
                        const std::function<void(std::string_view)>& onLine = {},
                        const std::function<bool()>& shouldEnd = {}, double timeoutSeconds = 0);
// The same with every option of RunProcess (a terminal, more environment).
ProcessResult RunLogged(const std::vector<std::string>& argv,
                        const std::function<void(std::string_view)>& onLine, const ProcessOptions& options);

// "fastboot -s aries123 flash boot /x/images/boot.img", for the log and the user.
[[nodiscard]] std::string CommandText(const std::vector<std::string>& argv);

}  // namespace lanyue
