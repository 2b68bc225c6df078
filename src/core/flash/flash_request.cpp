/*
 * Holds one flash request from the package to the run: which tool and phone mode it needs, which
 * script mode is chosen, which phone it goes to, and the texts shown before it starts. The
 * constructor picks a default mode, ChooseMode and SetPhone change the selection, and ChoosePhone
 * only proposes a phone without storing it. Ready is the gate that Run passes before handing over
 * to RunLineFlash or RunCardFlash. Effects and the text methods read the same package plans as the
 * run, so what the user confirms matches what is carried out.
 */
#include "core/flash/flash_request.h"

#include <filesystem>

#include "core/log/log.h"
#include "core/text/strings.h"

namespace lanyue {
namespace {

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

FlashResult NoPhone(std::string message) {
    return {FlashOutcome::NoPhone, std::move(message), {}};
}

}  // namespace

// Any kind but Card, Unknown included, is answered with fastboot.
PhoneMode NeededPhoneMode(PackageKind kind) {
    return kind == PackageKind::Card ? PhoneMode::Adb : PhoneMode::Fastboot;
}

const char* NeededToolName(PackageKind kind) {
    return kind == PackageKind::Card ? "adb" : "fastboot";
}

// DefaultMode reads package_, which is already built at that point because it is declared before
// mode_; swapping the two members would break this.
FlashRequest::FlashRequest(PreparedPackage package) : package_(std::move(package)), mode_(DefaultMode()) {}

FlashResult FlashRequest::CheckTools(const FlashTools& tools) const {
    // An unknown kind needs no tool, so the default result, which is Done, is returned.
    if (Kind() == PackageKind::Unknown) return {};
    return RequireTool(Kind() == PackageKind::Card ? tools.adb : tools.fastboot, NeededToolName(Kind()));
}

std::vector<FlashMode> FlashRequest::Modes() const {
    // The order of the list below is the promise "keeping most first", and DefaultMode relies on
    // it by taking the first entry that is not All.
    std::vector<FlashMode> modes;
    for (FlashMode mode : {FlashMode::KeepData, FlashMode::KeepStorage, FlashMode::All})
        if (package_.plans.count(mode)) modes.push_back(mode);
    return modes;
}

// A package with KeepStorage and All yields KeepStorage; one with All alone yields nothing, and
// Ready then answers NotChosen.
std::optional<FlashMode> FlashRequest::DefaultMode() const {
    for (FlashMode mode : Modes())
        if (mode != FlashMode::All) return mode;
    return std::nullopt;
}

// A refusal leaves the earlier choice in place, since mode_ is set only after both checks.
FlashResult FlashRequest::ChooseMode(FlashMode mode) {
    if (Kind() != PackageKind::Line) return Refusal("刷机模式只用于线刷包");
    if (!package_.plans.count(mode))
        return Refusal(std::string("此刷机包没有“") + InfoOf(mode).title + "”的刷机脚本（" +
                       InfoOf(mode).script + "）");
    mode_ = mode;
    return {};
}

FlashResult FlashRequest::Fits(const Phone& phone) const {
    return CheckPhone(package_, phone);
}

PhoneChoice FlashRequest::ChoosePhone(const std::vector<Phone>& phones, const std::string& serial) const {
    PhoneChoice choice;
    const PhoneMode mode = NeededPhoneMode(Kind());
    if (!serial.empty()) {
        // These pointers point into `phones`, so they hold only for this call; the chosen phone is
        // copied into the result.
        std::vector<const Phone*> named;
        for (const auto& phone : phones)
            if (phone.serial == serial) named.push_back(&phone);
        if (named.empty()) {
            choice.why = NoPhone("找不到手机 " + serial + "（lanyue-cli devices 列出已连接的手机）");
            return choice;
        }
        // The one in the mode this package needs, when the serial names phones of both modes.
        const Phone* chosen = named.front();
        // A named phone in the wrong mode is still returned if it is the only kind found, so that
        // Ready can tell the user which mode it must be in.
        for (const Phone* phone : named)
            if (phone->mode == mode) chosen = phone;
        // A shared serial cannot say which phone is meant, so CheckPhone supplies the reason and
        // no phone is returned.
        if (chosen->serialShared) {
            choice.why = CheckPhone(package_, *chosen);
            return choice;
        }
        choice.phone = *chosen;
        return choice;
    }
    std::vector<const Phone*> fitting;
    // Only the mode and Usable count here; the model is not compared until Ready calls Fits.
    for (const auto& phone : phones)
        if (phone.mode == mode && phone.Usable()) fitting.push_back(&phone);
    if (fitting.size() == 1) {
        choice.phone = *fitting.front();
        return choice;
    }
    if (fitting.empty()) {
        std::string message = mode == PhoneMode::Fastboot ? "没有找到处于 fastboot 模式的手机"
                                                          : "没有找到处于 adb 模式（已打开 USB 调试）的手机";
        // Phones that are connected but were passed over are named with what to do about them, so
        // "none found" does not puzzle a user who has one plugged in.
        for (const auto& phone : phones)
            if (phone.state == kNoPermissionsState)
                message += "\n手机 " + phone.serial + "：" + kNoPermissionsFix;
        for (const auto& phone : phones)
            if (mode == PhoneMode::Fastboot && phone.mode == PhoneMode::Adb && phone.Usable())
                message += "\n手机 " + phone.serial + " 处于 adb 模式，可先用 adb -s " + phone.serial +
                           " reboot bootloader 重启到 fastboot 模式";
        choice.why = NoPhone(message);
        return choice;
    }
    std::string message = "找到多部手机，请指定其中一部（--device 序列号）：";
    for (const Phone* phone : fitting)
        message += "\n  " + phone->serial + "\t" + ModeName(phone->mode) + "\t" +
                   (phone->product.empty() ? "(" + phone->state + ")" : phone->product) +
                   (phone->serialShared ? "\t（序列号重复）" : "");
    choice.why = NoPhone(message);
    return choice;
}

// The order decides which problem is told first: the package, then the mode, then the phone, then
// whether the two fit.
FlashResult FlashRequest::Ready() const {
    if (!package_.verdict.Ok()) return package_.verdict;
    if (Kind() == PackageKind::Line && !mode_)
        return {FlashOutcome::NotChosen,
                "此刷机包只有“全部清除”的刷机脚本（flash_all.sh），"
                "会清除手机上的全部数据和内部存储：请明确选择这一模式",
                {}};
    if (!phone_) return NoPhone("没有选择手机");
    return Fits(*phone_);
}

// Both the kind and mode_ are tested before mode_ is dereferenced; without a plan the result has
// no flag set and empty lists.
PlanEffects FlashRequest::Effects() const {
    if (Kind() != PackageKind::Line || !mode_) return {};
    const auto plan = package_.plans.find(*mode_);
    return plan == package_.plans.end() ? PlanEffects{} : EffectsOf(plan->second);
}

std::vector<std::string> FlashRequest::EffectLines() const {
    if (Kind() == PackageKind::Card)
        return {
            std::string("把刷机包传送到手机的 ") + kCardDestination + "（手机上原有的 update.zip 会被替换）",
            "然后重启到 Recovery，在 Recovery 中安装；刷机时请保持电量充足"};
    // This must return before DescribeEffects, which would read the empty effects as "apps, data
    // and storage are kept" although no mode is chosen.
    if (!mode_) return {};
    return DescribeEffects(Effects());
}

std::string FlashRequest::Confirmation() const {
    const std::string phone =
        phone_ ? phone_->serial + "（" + (phone_->product.empty() ? phone_->state : phone_->product) + "）"
               : std::string("（未选择）");
    std::string text;
    if (Kind() == PackageKind::Line) {
        text = "即将把 " + FileName(package_.path) + " 线刷到手机 " + phone + "。\n";
        if (mode_)
            text += std::string("刷机模式：") + InfoOf(*mode_).title + "（" + InfoOf(*mode_).script + "）\n";
    } else {
        text = "即将把 " + FileName(package_.path) + " 卡刷到手机 " + phone + "。\n";
    }
    text += "将会：\n";
    for (const auto& line : EffectLines()) text += "  · " + line + "\n";
    if (!package_.digestText.empty()) text += package_.digestText + "\n";
    // An unknown battery level adds no line at all; a known one gives either the warning or the
    // plain figure.
    if (BatteryLow())
        text += BatteryWarning() + "\n";
    else if (phone_ && phone_->batteryPercent)
        text += "手机电量：" + std::to_string(*phone_->batteryPercent) + "%\n";
    text += "刷机过程中请勿断开手机。";
    return text;
}

std::vector<std::string> FlashRequest::StepLines() const {
    std::vector<std::string> lines;
    // The number comes from the lines gathered so far, so the first one is step 1.
    const auto add = [&lines](const std::string& what) {
        lines.push_back("第 " + std::to_string(lines.size() + 1) + " 步：" + what);
    };
    if (Kind() == PackageKind::Card) {
        // These are the descriptions RunCardFlash gives its three steps, in the same order; a
        // change there has to be made here too.
        for (const char* step : {kCardPushStep, kCardSizeStep, kCardRecoveryStep}) add(step);
        return lines;
    }
    if (!mode_) return lines;
    const auto plan = package_.plans.find(*mode_);
    if (plan == package_.plans.end()) return lines;
    for (const FlashStep& step : plan->second.steps) add(step.Describe());
    return lines;
}

bool FlashRequest::BatteryLow() const {
    // The bound itself is not low: 29 warns, 30 does not. An unset phone or unknown level counts
    // as not low.
    return phone_ && phone_->batteryPercent && *phone_->batteryPercent < kLowBatteryPercent;
}

std::string FlashRequest::BatteryWarning() const {
    if (!BatteryLow()) return {};
    return "手机电量只有 " + std::to_string(*phone_->batteryPercent) + "%（低于 " +
           std::to_string(kLowBatteryPercent) + "%）：刷机中途没电会使手机无法启动，请先充电再刷机";
}

// Ready has to pass first, as the code below dereferences mode_ and phone_ without testing them.
// The battery is not looked at here; that decision stays with the caller.
FlashResult FlashRequest::Run(const FlashTools& tools, const FlashCallbacks& callbacks, const FlashStop& stop,
                              const FlashLimits& limits) const {
    if (FlashResult missing = CheckTools(tools); !missing.Ok()) return missing;
    if (FlashResult ready = Ready(); !ready.Ok()) return ready;
    const FlashResult result =
        Kind() == PackageKind::Line
            ? RunLineFlash(tools, package_, *mode_, phone_->serial, callbacks, stop, limits)
            : RunCardFlash(tools, package_, phone_->serial, callbacks, stop, limits);
    // The log says how it ended and how many steps ran, whoever reads the result.
    Log(result.Ok() ? LogLevel::Info : LogLevel::Warn,
        "flash ended after " + std::to_string(result.stepsDone) + " steps" +
            (result.stepBrokenOff ? " (the next one broken off)" : "") + ": " + result.message);
    return result;
}

}  // namespace lanyue
