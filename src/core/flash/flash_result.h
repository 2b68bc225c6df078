#pragma once

#include <string>

namespace lanyue {

// How a flash (or the checks before it) ended. The command-line tool maps these to its exit codes.
enum class FlashOutcome {
    Done,            // flashed (or, for a check, passed)
    NoPhone,         // no phone found, the chosen one is not there, or several and none chosen
    ToolMissing,     // fastboot or adb is not installed
    DigestMismatch,  // the package's MD5 differs from the fragment in its name
    Refused,         // unsafe package, wrong phone, unknown device: nothing was written
    StepFailed,      // a step failed on the phone; no later step ran
    Stopped,         // the user stopped between steps; the step that was running ended first
};

struct FlashResult {
    FlashOutcome outcome = FlashOutcome::Done;
    std::string message;      // what the user is told (Chinese, UTF-8)
    std::string toolMessage;  // for StepFailed: fastboot's or adb's own words
    [[nodiscard]] bool Ok() const { return outcome == FlashOutcome::Done; }
};

[[nodiscard]] inline FlashResult Refusal(std::string message) {
    return {FlashOutcome::Refused, std::move(message), {}};
}

}  // namespace lanyue
