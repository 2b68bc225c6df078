/*
 * Turns the text of a flash script into a FlashPlan without running it, and tells what such a plan
 * does to the phone. ReadFlashPlan holds the lines against a few whole-line patterns, gathers the
 * steps that follow a product line, and hands back a plan only if nothing was refused on the way.
 * The remaining functions work on that plan: EffectsOf folds its steps into flags and lists,
 * DescribeEffects words them, and CheckModeKeepsItsWord compares the steps with the mode's
 * promise. The only shared state is constant tables and patterns built on first use.
 */
#include "core/flash/flash_plan.h"

#include <regex>

#include "core/text/strings.h"

namespace lanyue {
namespace {

// The rows must stay in the order of the FlashMode values, because InfoOf uses the enum value as
// the index into this table.
const std::array<FlashModeInfo, 3> kModes{{
    {FlashMode::All, "all", "flash_all.sh", "全部清除"},
    {FlashMode::KeepStorage, "keep-storage", "flash_all_except_storage.sh", "保留内部存储"},
    {FlashMode::KeepData, "keep-data", "flash_all_except_data_storage.sh", "保留数据和内部存储"},
}};

// Partition names as fastboot takes them; nothing a shell would read differently, and never a
// leading "-", which fastboot would take for an option.
constexpr const char* kName = R"([A-Za-z0-9_][A-Za-z0-9_.-]*)";

// The maker's scripts are a few kilobytes, their lines well under this.
constexpr size_t kLongestScript = 64 * 1024;
constexpr size_t kLongestLine = 400;

// The partitions a script may erase without writing them again.
constexpr std::array<std::string_view, 3> kErasable{"cache", "userdata", "storage"};

// Membership does not refuse a write; it only puts the partition into PlanEffects::bootChain, from
// which the warning not to interrupt is worded. Erasing one of these still needs a later write to
// pass CheckErases.
constexpr std::array<std::string_view, 22> kBootChain{
    "sbl1",   "sbl2",       "sbl3",          "sbl1bak",  "sbl2bak",   "sbl3bak", "rpm", "rpmbak",
    "tz",     "tzbak",      "aboot",         "abootbak", "dbi",       "dbibak",  "sdi", "hyp",
    "hypbak", "bootloader", "emmc_appsboot", "uboot",    "preloader", "lk"};

// Case is ignored so that a script writing "Userdata" cannot slip past the checks made for
// "userdata".
bool SamePartition(std::string_view a, std::string_view b) {
    return AsciiLower(a) == AsciiLower(b);
}

template <typename List>
bool Holds(const List& list, std::string_view partition) {
    for (const auto& item : list)
        if (SamePartition(item, partition)) return true;
    return false;
}

// Empty when every erase is of cache, userdata or storage, or of a partition written after it.
std::string CheckErases(const FlashPlan& plan) {
    // Order matters here: "erase boot" as step 3 passes if step 5 flashes boot, but is refused if
    // the only flash of boot was step 2, since the phone would end with an empty partition.
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        const FlashStep& erase = plan.steps[i];
        if (erase.kind != FlashStep::Kind::Erase || Holds(kErasable, erase.partition)) continue;
        bool writtenAfter = false;
        for (size_t j = i + 1; j < plan.steps.size() && !writtenAfter; ++j)
            writtenAfter = plan.steps[j].kind == FlashStep::Kind::Flash &&
                           SamePartition(plan.steps[j].partition, erase.partition);
        if (!writtenAfter)
            return "刷机脚本要清除 " + erase.partition +
                   " 分区而不重新写入（清除引导等分区会使手机无法启动），已拒绝此刷机包";
    }
    return {};
}

// Group 1 is the product name. The callers use regex_match, so the whole line has to fit and
// nothing can trail behind the accepted command.
const std::regex& ProductLine() {
    static const std::regex p(
        R"re(fastboot +\$\* +getvar +product +2>&1 *\| *grep +"\^product: \*([A-Za-z0-9_]+)\$?")re");
    return p;
}

// The echoed text may hold no quote, backtick, dollar sign or backslash, so a line with a command
// substitution inside the quotes does not match and is refused.
const std::regex& MismatchLine() {
    static const std::regex p(
        R"re(if +\[ +\$\? +-ne +0 +\] *; *then +echo +"[^"`$\\]*" *; *exit +1 *; *fi)re");
    return p;
}

const std::regex& FastbootLine() {
    static const std::regex p(R"(fastboot +\$\* +(.*))");
    return p;
}

// Group 1 is the partition, group 2 the image path. The path is matched loosely on purpose:
// SafeImagePath narrows it afterwards, which lets a bad path get its own refusal text.
const std::regex& FlashArguments() {
    static const std::regex p(std::string("flash +(") + kName + R"() +`dirname +\$0`/(images/[^ ]+))");
    return p;
}

const std::regex& EraseArguments() {
    static const std::regex p(std::string("erase +(") + kName + ")");
    return p;
}

// An image path: below images/, plain names, no "..", nothing a shell expands.
bool SafeImagePath(const std::string& path) {
    // Dots are legal in names, so "images/../boot.img" still matches this pattern; the loop below
    // is what turns it down, at the part "..".
    static const std::regex p(R"(images/[A-Za-z0-9_.+-]+(/[A-Za-z0-9_.+-]+)*)");
    if (!std::regex_match(path, p)) return false;
    for (const auto& part : SplitItems(path, "/"))
        if (part == "." || part == "..") return false;
    return true;
}

std::string Refused(const std::string& line) {
    return "刷机脚本含有不允许的命令，已拒绝此刷机包：" + line;
}

}  // namespace

const std::array<FlashModeInfo, 3>& FlashModes() {
    return kModes;
}

// The cast is the index into kModes, so `mode` must be one of the three declared values; there is
// no range check.
const FlashModeInfo& InfoOf(FlashMode mode) {
    return kModes[static_cast<size_t>(mode)];
}

std::optional<FlashMode> ParseFlashMode(std::string_view id) {
    for (const auto& info : kModes)
        if (id == info.id) return info.mode;
    return std::nullopt;
}

// Each argument is its own element, so no shell quoting is needed for a package root with spaces
// in it.
std::vector<std::string> FlashStep::Arguments(const std::string& packageRoot) const {
    switch (kind) {
        case Kind::Flash:
            return {"flash", partition, packageRoot + "/" + image};
        case Kind::Erase:
            return {"erase", partition};
        case Kind::Reboot:
            return {"reboot"};
        case Kind::RebootBootloader:
            return {"reboot-bootloader"};
    }
    return {};
}

std::string FlashStep::Describe() const {
    switch (kind) {
        case Kind::Flash:
            return "刷入 " + partition + "（" + image + "）";
        case Kind::Erase:
            return "清除 " + partition;
        case Kind::Reboot:
            return "重启手机";
        case Kind::RebootBootloader:
            return "重启到 fastboot 模式";
    }
    return {};
}

bool IsBootChainPartition(std::string_view partition) {
    return Holds(kBootChain, partition);
}

// Erases and flashes both set the userdata, storage and cache flags, as either one loses the old
// contents. The two lists take flashes only, and keep the spelling of the first write when a
// partition comes again in another case.
PlanEffects EffectsOf(const FlashPlan& plan) {
    PlanEffects effects;
    for (const FlashStep& step : plan.steps) {
        switch (step.kind) {
            case FlashStep::Kind::Reboot:
                effects.reboots = true;
                continue;
            case FlashStep::Kind::RebootBootloader:
                // Reboots name no partition, so they skip the partition tests after the switch.
                continue;
            case FlashStep::Kind::Flash:
                if (!Holds(effects.overwritten, step.partition))
                    effects.overwritten.push_back(step.partition);
                if (IsBootChainPartition(step.partition) && !Holds(effects.bootChain, step.partition))
                    effects.bootChain.push_back(step.partition);
                break;
            case FlashStep::Kind::Erase:
                break;
        }
        if (SamePartition(step.partition, "userdata")) effects.userdata = true;
        if (SamePartition(step.partition, "storage")) effects.storage = true;
        if (SamePartition(step.partition, "cache")) effects.cache = true;
    }
    return effects;
}

std::vector<std::string> DescribeEffects(const PlanEffects& effects) {
    std::vector<std::string> lines;
    if (effects.userdata) lines.emplace_back("清除应用和数据（userdata：联系人、短信、设置、应用）");
    if (effects.storage) lines.emplace_back("清除内部存储（storage：照片、音乐、下载的文件）");
    if (effects.cache) lines.emplace_back("清除缓存（cache）");
    // With userdata kept but storage lost, neither line is added, so the text never claims more
    // than the plan keeps.
    if (!effects.userdata && !effects.storage)
        lines.emplace_back("保留应用、数据和内部存储");
    else if (!effects.storage)
        lines.emplace_back("保留内部存储中的文件");
    if (!effects.overwritten.empty()) lines.push_back("覆盖分区：" + JoinItems(effects.overwritten, "、"));
    if (!effects.bootChain.empty())
        lines.push_back("写入引导分区 " + JoinItems(effects.bootChain, "、") +
                        "：这些步骤进行中切勿断开手机或关闭电脑，中断会使手机无法启动");
    return lines;
}

// KeepStorage lets userdata go but not storage; KeepData lets neither go. A flash counts like an
// erase, because overwriting loses the contents too.
std::string CheckModeKeepsItsWord(FlashMode mode, const FlashPlan& plan) {
    if (mode == FlashMode::All) return {};
    for (const FlashStep& step : plan.steps) {
        if (step.kind != FlashStep::Kind::Flash && step.kind != FlashStep::Kind::Erase) continue;
        const bool storage = SamePartition(step.partition, "storage");
        const bool userdata = SamePartition(step.partition, "userdata");
        if (storage || (mode == FlashMode::KeepData && userdata))
            return std::string("刷机脚本 ") + InfoOf(mode).script + " 名为“" + InfoOf(mode).title +
                   "”，却要" + step.Describe() + "，已拒绝此刷机包";
    }
    return {};
}

// The plan is built in a local and moved into the result at the very end, so each early return
// leaves `reading.plan` unset and only the refusal filled.
PlanReading ReadFlashPlan(std::string_view scriptText) {
    PlanReading reading;
    FlashPlan plan;
    bool productSeen = false;
    if (scriptText.size() > kLongestScript) {
        reading.refusal = "刷机脚本过大，不是厂商的刷机脚本，已拒绝此刷机包";
        return reading;
    }
    for (std::string raw : SplitItems(scriptText, "\n")) {
        const std::string line = TrimBlanks(raw);
        if (line.empty() || line[0] == '#') continue;
        // The maker's lines are short; a long one is none of them, and keeps the matcher's
        // recursion shallow (std::regex recurses once per character).
        if (line.size() > kLongestLine) {
            reading.refusal = "刷机脚本中有过长的行，已拒绝此刷机包";
            return reading;
        }
        std::smatch match;
        // This test has to come before FastbootLine: the product line also begins with "fastboot
        // $*" and would otherwise end up refused as an unknown command.
        if (std::regex_match(line, match, ProductLine())) {
            // A repeated product line is fine while it names the same product, ignoring case; a
            // second product refuses the script, as one plan is held against one model.
            if (productSeen && AsciiLower(match[1].str()) != AsciiLower(plan.product)) {
                reading.refusal = "刷机脚本中的机型不一致，已拒绝此刷机包：" + line;
                return reading;
            }
            plan.product = match[1].str();
            productSeen = true;
            continue;
        }
        // The line is skipped because its work is done elsewhere: CheckPhone compares the plan's
        // product with the phone's.
        if (std::regex_match(line, MismatchLine())) continue;
        if (!std::regex_match(line, match, FastbootLine())) {
            reading.refusal = Refused(line);
            return reading;
        }
        // `match` keeps iterators into the string it searched, so the rest of the line is copied
        // into a named string before `match` is used again on it.
        const std::string arguments = TrimBlanks(match[1].str());
        FlashStep step;
        if (std::regex_match(arguments, match, FlashArguments())) {
            if (!SafeImagePath(match[2].str())) {
                reading.refusal = "刷机脚本要刷入 images/ 以外的文件，已拒绝此刷机包：" + line;
                return reading;
            }
            step.kind = FlashStep::Kind::Flash;
            step.partition = match[1].str();
            step.image = match[2].str();
        } else if (std::regex_match(arguments, match, EraseArguments())) {
            step.kind = FlashStep::Kind::Erase;
            step.partition = match[1].str();
        } else if (arguments == "reboot") {
            step.kind = FlashStep::Kind::Reboot;
        } else if (arguments == "reboot-bootloader") {
            step.kind = FlashStep::Kind::RebootBootloader;
        } else {
            // This only picks the wording: "flash boot /tmp/boot.img" is told it lies outside
            // images/, while "flash --option boot" is told the command is not allowed.
            const std::string flashed =
                arguments.rfind("flash ", 0) == 0 ? TrimBlanks(arguments.substr(6)) : "";
            reading.refusal = !flashed.empty() && flashed[0] != '-'
                                  ? "刷机脚本要刷入 images/ 以外的文件，已拒绝此刷机包：" + line
                                  : Refused(line);
            return reading;
        }
        // Tested for each step, reboots included, so the product line must stand before the first
        // of them.
        if (!productSeen) {
            reading.refusal = "刷机脚本在核对机型之前就要写入手机，已拒绝此刷机包：" + line;
            return reading;
        }
        plan.steps.push_back(std::move(step));
    }
    if (!productSeen) {
        reading.refusal = "刷机脚本没有注明适用机型，已拒绝此刷机包";
        return reading;
    }
    if (plan.steps.empty()) {
        reading.refusal = "刷机脚本没有任何刷机步骤，已拒绝此刷机包";
        return reading;
    }
    // This waits until all lines are read, since an erase may be justified by a flash further
    // down.
    if (std::string why = CheckErases(plan); !why.empty()) {
        reading.refusal = std::move(why);
        return reading;
    }
    reading.plan = std::move(plan);
    return reading;
}

}  // namespace lanyue
