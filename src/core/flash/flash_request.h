#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "core/flash/flash_package.h"
#include "core/flash/flash_plan.h"
#include "core/flash/flash_result.h"
#include "core/flash/flash_run.h"
#include "core/flash/flash_tools.h"
#include "core/flash/phones.h"

namespace lanyue {

// The phone mode and the tool a kind of package needs: fastboot for a line flash, adb for a card.
[[nodiscard]] PhoneMode NeededPhoneMode(PackageKind kind);
[[nodiscard]] const char* NeededToolName(PackageKind kind);

struct PhoneChoice {
    std::optional<Phone> phone;
    FlashResult why;  // when there is none
};

// One flash as the user asks for it: a checked package, the mode (line flash), the phone. The
// window and the command-line tool only ask and show; what is needed, what is chosen for the user,
// what the confirmation says and the run itself are decided here, from the package's plans.
class FlashRequest {
public:
    explicit FlashRequest(PreparedPackage package);

    [[nodiscard]] const PreparedPackage& Package() const { return package_; }
    [[nodiscard]] PackageKind Kind() const { return package_.name.kind; }

    // ToolMissing naming the Debian package when the tool this kind needs is not installed.
    [[nodiscard]] FlashResult CheckTools(const FlashTools& tools) const;

    // The modes the package's scripts offer, keeping most first.
    [[nodiscard]] std::vector<FlashMode> Modes() const;
    // The mode chosen for the user: the one that keeps most. Never the one that erases
    // everything: when a package offers only that, nothing is chosen and the user must.
    [[nodiscard]] std::optional<FlashMode> DefaultMode() const;
    // Refused when the package has no script for `mode`.
    FlashResult ChooseMode(FlashMode mode);
    [[nodiscard]] std::optional<FlashMode> Mode() const { return mode_; }

    // Whether `phone` may take this package (see CheckPhone).
    [[nodiscard]] FlashResult Fits(const Phone& phone) const;
    // The phone to flash among `phones`: the one whose serial is `serial` (refused when two report
    // it), or without a serial the only one that fits. Several that fit: none, the user picks.
    [[nodiscard]] PhoneChoice ChoosePhone(const std::vector<Phone>& phones,
                                          const std::string& serial = {}) const;
    void SetPhone(Phone phone) { phone_ = std::move(phone); }
    [[nodiscard]] const std::optional<Phone>& ChosenPhone() const { return phone_; }

    // Done when Run may start: the package passed, a mode is chosen (line flash), the phone fits.
    [[nodiscard]] FlashResult Ready() const;
    // What the chosen plan erases and overwrites, for the confirmation and the window.
    [[nodiscard]] PlanEffects Effects() const;
    // One line each: what the plan does to the phone (from its steps), or for a card flash where
    // the package goes. Empty until a mode is chosen (line flash).
    [[nodiscard]] std::vector<std::string> EffectLines() const;
    // The question before the run (Chinese, with line breaks): the package, the phone, the mode,
    // every effect line, the MD5 check's words, the phone's battery.
    [[nodiscard]] std::string Confirmation() const;
    // The steps the run takes, in order, one line each ("第 1 步：刷入 boot（images/boot.img）");
    // empty until a mode is chosen (line flash).
    [[nodiscard]] std::vector<std::string> StepLines() const;

    // A flash on a phone whose battery is below this is warned about (the command-line tool
    // refuses it unless told otherwise): a phone that dies mid-flash may never start again.
    static constexpr int kLowBatteryPercent = 30;
    [[nodiscard]] bool BatteryLow() const;
    // "手机电量只有 N%…": the warning itself.
    [[nodiscard]] std::string BatteryWarning() const;

    // Runs it; Ready() first. Blocking: run it on a worker.
    [[nodiscard]] FlashResult Run(const FlashTools& tools, const FlashCallbacks& callbacks = {},
                                  const FlashStop& stop = {}, const FlashLimits& limits = {}) const;

private:
    PreparedPackage package_;
    std::optional<FlashMode> mode_;
    std::optional<Phone> phone_;
};

}  // namespace lanyue
