/*
 * Writes one-line events to standard error and to a size-limited file, and masks addresses meant
 * for logging. StartProgramLog takes the level from the environment and opens the file; Log then
 * filters, stamps and writes each event, rotating a full file first. The settings and the open
 * file live in one shared LogState, used under its mutex. LoggableAddress stands apart: Log does
 * not call it, so callers must mask an address before putting it in a message.
 */
#include "core/log/log.h"

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "core/text/strings.h"

namespace lanyue {
namespace {

struct LogState {
    std::mutex mutex;
    LogLevel stderrLevel = LogLevel::Error;
    std::FILE* file = nullptr;
    std::string path;
    // 0 turns rotation off.
    std::size_t maxBytes = 0;
};

LogState& State() {
    // Never destroyed: a worker may still log while statics go at exit.
    static LogState& state = *new LogState();
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Warn:
            return "WARN";
        case LogLevel::Error:
            return "ERROR";
        case LogLevel::Off:
            break;
    }
    return "";
}

std::string Timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // Date and time take 19 characters and the milliseconds four more (7 becomes ".007"), so 40
    // leaves room for the final zero.
    std::array<char, 40> text{};
    const std::size_t n = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text.data() + n, text.size() - n, ".%03d", static_cast<int>(millis));
    return text.data();
}

// Called with the mutex held.
std::FILE* OpenPrivate(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (file != nullptr) ::chmod(path.c_str(), 0600);  // it names the pages and files a user fetched
    return file;
}

// Called with the mutex held, before a line is written.
void RotateIfFull(LogState& s) {
    if (s.file == nullptr || s.maxBytes == 0) return;
    const long size = std::ftell(s.file);
    // The size is checked before the new line is added, so a file may pass the limit by one line:
    // at 990 of 1000 bytes a 50-byte line still goes in, and the next one rotates.
    if (size < 0 || static_cast<std::size_t>(size) < s.maxBytes) return;
    std::fclose(s.file);
    std::error_code ignored;
    // The rename replaces an earlier ".1", so one old file is kept. If it fails, the reopened file
    // is the same one and lines are appended to it.
    std::filesystem::rename(s.path, s.path + ".1", ignored);
    s.file = OpenPrivate(s.path);
}

bool SecretKey(std::string_view key) {
    static constexpr std::string_view kWords[] = {"hash", "token", "sid", "auth", "key", "pass", "sign"};
    const std::string lower = AsciiLower(key);
    // A word counts anywhere in the key and in any ASCII case, so "formhash" and "AuthKey" both
    // match.
    for (std::string_view word : kWords) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

void Log(LogLevel level, std::string_view message) {
    if (level == LogLevel::Off) return;
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Both comparisons rely on LogLevel rising with severity. The file takes Info and above
    // whatever the standard error level is, so Debug lines can only reach standard error.
    const bool toStderr = level >= s.stderrLevel;
    const bool toFile = s.file != nullptr && level >= LogLevel::Info;
    if (!toStderr && !toFile) return;
    std::string line = Timestamp() + " " + LevelName(level) + " ";
    for (char c : message) line += (c == '\n' || c == '\r') ? ' ' : c;  // one event, one line
    line += '\n';
    if (toStderr) std::fputs(("lanyue: " + line).c_str(), stderr);
    if (toFile) {
        RotateIfFull(s);
        // Checked again because rotation leaves the file null when the reopening fails; later
        // lines then skip the file until OpenLogFile succeeds.
        if (s.file != nullptr) {
            std::fputs(line.c_str(), s.file);
            // Flushed line by line, so a crash of the program does not lose lines held in the
            // stdio buffer.
            std::fflush(s.file);
        }
    }
}

bool OpenLogFile(const std::string& path, std::size_t maxBytes) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file != nullptr) std::fclose(s.file);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // Kept because RotateIfFull needs the path to rename and reopen the file.
    s.path = path;
    s.maxBytes = maxBytes;
    s.file = OpenPrivate(path);
    return s.file != nullptr;
}

void CloseLogFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file != nullptr) std::fclose(s.file);
    // Log tests this pointer, so leaving it set would make the next line write to a closed file.
    s.file = nullptr;
}

void SetStderrLogLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrLevel = level;
}

std::optional<LogLevel> ParseLogLevel(std::string_view name) {
    const std::string lower = AsciiLower(name);
    if (lower == "debug") return LogLevel::Debug;
    if (lower == "info") return LogLevel::Info;
    if (lower == "warn") return LogLevel::Warn;
    if (lower == "error") return LogLevel::Error;
    if (lower == "off") return LogLevel::Off;
    return std::nullopt;
}

std::string DefaultLogPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string folder;
    // A relative or empty value is passed over in favour of the folder under HOME.
    if (data != nullptr && *data == '/') {
        folder = data;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home != nullptr ? home : "") + "/.local/share";
    }
    return folder + "/lanyue/lanyue.log";
}

void StartProgramLog() {
    if (const char* level = std::getenv("LANYUE_LOG")) {
        // An unknown name leaves the level as it was.
        if (const auto parsed = ParseLogLevel(level)) SetStderrLogLevel(*parsed);
    }
    // The result is dropped on purpose of carrying on: without a file, Log still serves standard
    // error.
    OpenLogFile(DefaultLogPath());
}

std::string LoggableAddress(std::string_view address) {
    std::string out(address.substr(0, address.find('#')));
    // user name and password of the authority
    if (const auto scheme = out.find("://"); scheme != std::string::npos) {
        const auto hostStart = scheme + 3;
        const auto hostEnd = out.find_first_of("/?", hostStart);
        // The search runs backwards from the end of the authority, so an "@" later in the path or
        // query is not taken for the one behind the user name. "user:pw@host/a" becomes "host/a"
        // after the scheme.
        const auto at = out.rfind('@', hostEnd == std::string::npos ? out.size() : hostEnd);
        if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
    }
    const auto query = out.find('?');
    if (query == std::string::npos) return out;
    std::string result = out.substr(0, query + 1);
    bool first = true;
    for (const std::string& pair : SplitItems(out.substr(query + 1), "&")) {
        if (!first) result += '&';
        first = false;
        const auto eq = pair.find('=');
        const std::string key = pair.substr(0, eq);
        // The key alone decides: "formhash=ab&mod=task" becomes "formhash=…&mod=task", while
        // "id=mi_sign:sign" stays whole. An item without "=" has no value to mask and is kept.
        result += (eq != std::string::npos && SecretKey(key)) ? key + "=…" : pair;
    }
    return result;
}

}  // namespace lanyue
