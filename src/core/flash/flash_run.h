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

// The ways a run is stopped or held. Any may be left out.
struct FlashStop {
    // Read before each step: the running step ends first, no later one starts.
    const std::atomic<bool>* beforeNextStep = nullptr;
    // Read while a step runs too: the tool's process group is ended at once (SIGTERM, then
    // SIGKILL), the step is reported as broken off.
    const std::atomic<bool>* now = nullptr;
    // While true, the next step waits to start (a question to the user is open); the running
    // step goes on.
    const std::atomic<bool>* hold = nullptr;
    [[nodiscard]] bool Before() const { return (beforeNextStep && *beforeNextStep) || Now(); }
    [[nodiscard]] bool Now() const { return now && *now; }
    [[nodiscard]] bool Held() const { return hold && *hold; }
};

// The bounds of the steps: a phone that stops answering ends its step with an error instead of
// holding the run for good.
struct FlashLimits {
    double baseSeconds = 60;                   // every step that writes, beyond the sending
    double floorBytesPerSecond = 1024 * 1024;  // the slowest sending taken as still going
    double eraseSeconds = 300;                 // an erase (a large userdata takes a while)
    double askSeconds = 15;                    // asking the phone (product, size)
    // The bound of a step that sends `bytes` (0: sends nothing).
    [[nodiscard]] double Bound(int64_t bytes) const {
        return baseSeconds + static_cast<double>(bytes) / floorBytesPerSecond;
    }
};

// Whether `phone` may take the package: its mode, its product (line flash) or device (card
// flash, through the model table), and a serial that names it alone. A mismatch is Refused naming
// both; a phone that reported no product is NoPhone ("手机没有报告机型").
[[nodiscard]] FlashResult CheckPhone(const PreparedPackage& package, const Phone& phone);

// Runs the plan of `mode` on the fastboot phone `serial`, one `fastboot -s SERIAL ...` per step
// in the script's order. The product is asked again first (a different phone may have been
// plugged in since). Stops at the first failed step with fastboot's own message; no later step
// runs. Every command and its output go to the program's log; the result says how many steps ran.
[[nodiscard]] FlashResult RunLineFlash(const FlashTools& tools, const PreparedPackage& package,
                                       FlashMode mode, const std::string& serial,
                                       const FlashCallbacks& callbacks = {}, const FlashStop& stop = {},
                                       const FlashLimits& limits = {});

// Card flash on the adb phone `serial`: checks its device again, `adb push` of the package's
// private copy (the bytes whose MD5 was checked) to /sdcard/update.zip with progress, compares the
// size the phone reports where it tells one, then `adb reboot recovery`. Done's message is what
// to choose in recovery.
[[nodiscard]] FlashResult RunCardFlash(const FlashTools& tools, const PreparedPackage& package,
                                       const std::string& serial, const FlashCallbacks& callbacks = {},
                                       const FlashStop& stop = {}, const FlashLimits& limits = {});

inline constexpr const char* kCardDestination = "/sdcard/update.zip";
// The three steps of a card flash.
inline constexpr const char* kCardPushStep = "传送 update.zip 到手机";
inline constexpr const char* kCardSizeStep = "核对手机上的文件大小";
inline constexpr const char* kCardRecoveryStep = "重启到 Recovery";
// What the user chooses in recovery after a card push.
inline constexpr const char* kRecoveryInstruction =
    "手机已重启到 Recovery：请选择“将 update.zip 安装至系统一”，确认后等待刷机完成。";

}  // namespace lanyue
