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
    StepFailed,      // a step failed on the phone, or did not end within its bound; no later step ran
    Stopped,         // the user stopped: before a step, or breaking off the running one
    NotChosen,       // a choice only the user may make is missing (the mode that erases everything)
};

struct FlashResult {
    FlashOutcome outcome = FlashOutcome::Done;
    std::string message;         // what the user is told (Chinese, UTF-8)
    std::string toolMessage;     // for StepFailed: fastboot's or adb's own words
    int stepsDone = 0;           // steps that ran to their end on the phone
    bool stepBrokenOff = false;  // the step after them was ended midway (a stop or its bound)
    [[nodiscard]] bool Ok() const { return outcome == FlashOutcome::Done; }
};

[[nodiscard]] inline FlashResult Refusal(std::string message) {
    return {FlashOutcome::Refused, std::move(message), {}};
}

}  // namespace lanyue
