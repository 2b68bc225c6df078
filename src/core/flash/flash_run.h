#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/flash/flash_package.h"
#include "core/flash/flash_result.h"
#include "core/flash/flash_tools.h"
#include "core/flash/phones.h"

namespace lanyue {

// Where a run is: step `index` (from 1) of `count`, with bytes sent of the step's image (0 of 0
// for a step that sends nothing) and the seconds since the step started. `finished` is set once
// per step when it ended well.
struct StepProgress {
    int index = 0;
    int count = 0;
    std::string partition;
    std::string description;  // FlashStep::Describe(), or the card flash's own step words
    int64_t bytesSent = 0;
    int64_t bytesTotal = 0;
    double elapsedSeconds = 0;
    bool finished = false;
};

// Called on the running thread (the gui hands them to its UI thread).
struct FlashCallbacks {
    std::function<void(const StepProgress&)> progress;
    std::function<void(std::string_view line)>
        output;  // each command line ("$ fastboot ...") and output line
};

// Whether `phone` may take the package: its product (line flash) or device (card flash, through
// the model table) must match, case-insensitively; a mismatch is Refused naming both.
[[nodiscard]] FlashResult CheckPhone(const PreparedPackage& package, const Phone& phone);

// What the confirmation tells before a line flash in `mode` (Chinese): the phone, the package
// and exactly what is erased.
[[nodiscard]] std::string ConfirmationText(const PreparedPackage& package, FlashMode mode,
                                           const Phone& phone);
// The same before a card flash: where the package goes and that the phone restarts into recovery.
[[nodiscard]] std::string CardConfirmationText(const PreparedPackage& package, const Phone& phone);

// Runs the plan of `mode` on the fastboot phone `serial`, one `fastboot -s SERIAL ...` per step
// in the script's order. The product is asked again first (a different phone may have been
// plugged in since). Stops at the first failed step with fastboot's own message; no later step
// runs. Every command and its output go to the program's log.
//
// Stopping: `stop` is read between steps only. A step that has started always runs to its end;
// fastboot is never killed in the middle of a write, so the phone is never left half-flashed by
// this program. Stopped then means the steps after it did not run.
[[nodiscard]] FlashResult RunLineFlash(const FlashTools& tools, const PreparedPackage& package,
                                       FlashMode mode, const std::string& serial,
                                       const FlashCallbacks& callbacks = {},
                                       const std::atomic<bool>* stop = nullptr);

// Card flash on the adb phone `serial`: checks its device again, `adb push` of the package to
// /sdcard/update.zip (with progress), compares the size the phone reports where it tells one,
// then `adb reboot recovery`. Done's message is what to choose in recovery. `stop` is read
// before the push and before the reboot; a push that has started runs to its end.
[[nodiscard]] FlashResult RunCardFlash(const FlashTools& tools, const PreparedPackage& package,
                                       const std::string& serial, const FlashCallbacks& callbacks = {},
                                       const std::atomic<bool>* stop = nullptr);

inline constexpr const char* kCardDestination = "/sdcard/update.zip";
// What the user chooses in recovery after a card push.
inline constexpr const char* kRecoveryInstruction =
    "手机已重启到 Recovery：请选择“将 update.zip 安装至系统一”，确认后等待刷机完成。";

}  // namespace lanyue
