#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/flash/process_runner.h"

namespace lanyue {

// Runs a fastboot or adb command with RunProcess and writes it and every line of its output to
// the program's log; `onLine` sees each output line too. The command is ended when `shouldEnd`
// answers true (asked every 50 ms) or after `timeoutSeconds` > 0: only for commands that are not
// writing to a phone.
ProcessResult RunLogged(const std::vector<std::string>& argv,
                        const std::function<void(std::string_view)>& onLine = {},
                        const std::function<bool()>& shouldEnd = {}, int timeoutSeconds = 0);

// "fastboot -s aries123 flash boot /x/images/boot.img", for the log and the user.
[[nodiscard]] std::string CommandText(const std::vector<std::string>& argv);

}  // namespace lanyue
