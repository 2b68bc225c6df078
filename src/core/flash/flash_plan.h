#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanyue {

// The three flash scripts of a fastboot package, each a mode that keeps more.
enum class FlashMode { All, KeepStorage, KeepData };

struct FlashModeInfo {
    FlashMode mode;
    const char* id;      // command-line name: all, keep-storage, keep-data
    const char* script;  // flash_all.sh, flash_all_except_storage.sh, flash_all_except_data_storage.sh
    const char* title;   // 全部清除, 保留内部存储, 保留数据和内部存储
};
[[nodiscard]] const std::array<FlashModeInfo, 3>& FlashModes();
[[nodiscard]] const FlashModeInfo& InfoOf(FlashMode mode);
[[nodiscard]] std::optional<FlashMode> ParseFlashMode(std::string_view id);

struct FlashStep {
    enum class Kind { Flash, Erase, Reboot, RebootBootloader };
    Kind kind = Kind::Flash;
    std::string partition;  // Flash, Erase
    std::string image;      // Flash: path relative to the package root, always under images/
    // The fastboot arguments after "-s SERIAL", e.g. {"flash", "boot", "<root>/images/boot.img"}.
    [[nodiscard]] std::vector<std::string> Arguments(const std::string& packageRoot) const;
    [[nodiscard]] std::string Describe() const;  // "刷入 boot（images/boot.img）", "清除 cache", "重启"
};

struct FlashPlan {
    std::string product;  // the phone the package is for, from the script's product line
    std::vector<FlashStep> steps;
};

// What a plan does to the phone, read off its steps.
struct PlanEffects {
    bool userdata = false;  // apps and their data (erased or overwritten)
    bool storage = false;   // the internal storage: photos, music, downloads
    bool cache = false;
    std::vector<std::string> bootChain;    // boot-chain partitions it writes, in order
    std::vector<std::string> overwritten;  // every partition it writes, in order, once each
    bool reboots = false;
};
[[nodiscard]] PlanEffects EffectsOf(const FlashPlan& plan);

// The boot-chain partitions of these phones' bootloaders (sbl1-3, rpm, tz, aboot, ...): a write
// to one of them that is broken off leaves a phone that never starts again.
[[nodiscard]] bool IsBootChainPartition(std::string_view partition);

// What the confirmation says the plan does, one line each (Chinese): what it erases, what it
// keeps, what it overwrites, and the boot-chain steps not to interrupt.
[[nodiscard]] std::vector<std::string> DescribeEffects(const PlanEffects& effects);

// Empty when the plan does no more than `mode` promises; otherwise why the script is refused,
// naming it and the step (a keep-data script that touches userdata or storage, a keep-storage
// script that touches storage).
[[nodiscard]] std::string CheckModeKeepsItsWord(FlashMode mode, const FlashPlan& plan);

struct PlanReading {
    std::optional<FlashPlan> plan;
    std::string refusal;  // why the script was refused (Chinese); empty when `plan` is set
};

// Reads the steps of a maker's flash script; the script is never run. Accepted lines:
//   fastboot $* getvar product 2>&1 | grep "^product: *aries"     (the product line)
//   if [ $? -ne 0  ] ; then echo "Missmatching image and device"; exit 1; fi
//   fastboot $* flash <partition> `dirname $0`/images/<file>
//   fastboot $* erase <partition>
//   fastboot $* reboot | reboot-bootloader
// plus blank lines, comments and a "#!" line. Any other fastboot command, a file outside
// images/ (or with ".."), a partition name that does not start with a letter or digit, an erase
// of anything but cache, userdata and storage (or a partition the script writes afterwards), or
// a line of any other kind refuses the whole script, as does a script without a product line or
// without steps.
[[nodiscard]] PlanReading ReadFlashPlan(std::string_view scriptText);

}  // namespace lanyue
