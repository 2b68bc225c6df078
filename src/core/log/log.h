#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lanyue {

enum class LogLevel { Debug, Info, Warn, Error, Off };

// One line to the log: to standard error from the stderr level up (errors only by default,
// so terminal output stays the program's own), and to the log file, when one is open, from
// Info up. Safe from any thread. Never pass cookies, bodies or other secrets.
void Log(LogLevel level, std::string_view message);

// Opens (appends to) the log file; when it grows past `maxBytes` it moves to `path` + ".1"
// and a new one starts. Returns false when the file cannot be opened; logging goes on to
// standard error only.
bool OpenLogFile(const std::string& path, std::size_t maxBytes = 1 << 20);
void CloseLogFile();
void SetStderrLogLevel(LogLevel level);

// "debug", "info", "warn", "error" or "off"; anything else is nothing.
[[nodiscard]] std::optional<LogLevel> ParseLogLevel(std::string_view name);

// $XDG_DATA_HOME/lanyue/lanyue.log (by default under ~/.local/share), beside the cookie jar.
[[nodiscard]] std::string DefaultLogPath();

// The file log at its default place, and the stderr level from LANYUE_LOG when it names one.
// Program entry points call this; tests and library users log to standard error only.
void StartProgramLog();

// An address as it may be written to the log: no user name or password, and no query values
// of keys that can carry a secret (hash, token, sid, auth, key, pass, sign).
[[nodiscard]] std::string LoggableAddress(std::string_view address);

}  // namespace lanyue
