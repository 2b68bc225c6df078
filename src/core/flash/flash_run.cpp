#include "core/flash/flash_run.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "core/flash/card_package.h"
#include "core/flash/logged_command.h"
#include "core/log/log.h"
#include "core/text/strings.h"

namespace lanyue {
namespace {

constexpr int kAskSeconds = 15;

int64_t FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The tool's own words for a failure: its FAILED / error lines, or its last line.
std::string ToolMessage(const ProcessResult& result) {
    std::string message;
    std::string last;
    for (const auto& raw : SplitItems(result.output, "\n")) {
        for (const auto& piece : SplitItems(raw, "\r")) {
            const std::string line = TrimBlanks(piece);
            if (line.empty()) continue;
            last = line;
            const std::string lower = AsciiLower(line);
            if (lower.find("failed") != std::string::npos || lower.find("error") != std::string::npos) {
                if (!message.empty()) message += "\n";
                message += line;
            }
        }
    }
    if (message.empty()) message = last;
    if (message.empty() && !result.started) message = result.error;
    return message;
}

// Follows fastboot's words while one step runs: "Sending 'boot' (4 KB)", "OKAY [ 0.001s]",
// "Sending sparse 'system' 1/3 (393215 KB)", "Writing 'boot'".
class FastbootProgress {
public:
    explicit FastbootProgress(StepProgress& progress) : progress_(progress) {}

    void Read(std::string_view rawLine) {
        static const std::regex& sending =
            *new std::regex(R"(Sending (?:sparse )?'[^']*'(?: [0-9]+/[0-9]+)? \(([0-9]+) KB\).*)");
        const std::string line = TrimBlanks(rawLine);
        std::smatch match;
        if (std::regex_match(line, match, sending)) {
            pendingBytes_ = std::stoll(match[1].str()) * 1024;
            if (line.find("OKAY") != std::string::npos) Sent();
        } else if (line.rfind("OKAY", 0) == 0) {
            Sent();
        } else if (line.rfind("Writing", 0) == 0 && progress_.bytesTotal > 0 &&
                   line.find("sparse") == std::string::npos) {
            progress_.bytesSent = progress_.bytesTotal;
        }
    }

private:
    void Sent() {
        progress_.bytesSent = std::min(progress_.bytesTotal, progress_.bytesSent + pendingBytes_);
        pendingBytes_ = 0;
    }

    StepProgress& progress_;
    int64_t pendingBytes_ = 0;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Say(const FlashCallbacks& callbacks, const std::string& line) {
    if (callbacks.output) callbacks.output(line);
}

FlashResult Failed(const StepProgress& progress, const ProcessResult& result) {
    FlashResult failed;
    failed.outcome = FlashOutcome::StepFailed;
    failed.toolMessage = ToolMessage(result);
    failed.message = "第 " + std::to_string(progress.index) + " 步（" + progress.description +
                     "）失败，刷机已停止，后面的步骤没有执行：" + failed.toolMessage;
    return failed;
}

FlashResult StoppedBefore(int index, int count) {
    return {FlashOutcome::Stopped,
            "刷机已停止：前 " + std::to_string(index - 1) + " 步已完成，其余 " +
                std::to_string(count - index + 1) + " 步没有执行",
            {}};
}

std::string Mismatch(const std::string& packageFor, const std::string& phone, const std::string& serial) {
    return "刷机包适用于 " + packageFor + "，而手机 " + serial + " 是 " +
           (phone.empty() ? "（未知）" : phone) + "：已拒绝刷机，手机上没有写入任何内容";
}

}  // namespace

FlashResult CheckPhone(const PreparedPackage& package, const Phone& phone) {
    if (!package.verdict.Ok()) return package.verdict;
    if (package.name.kind == PackageKind::Line) {
        if (phone.mode != PhoneMode::Fastboot)
            return {FlashOutcome::NoPhone,
                    "手机 " + phone.serial + " 处于 adb 模式：线刷需要先重启到 fastboot 模式",
                    {}};
        if (AsciiLower(phone.product) != AsciiLower(package.product))
            return Refusal(Mismatch(package.product, phone.product, phone.serial));
        return {};
    }
    if (phone.mode != PhoneMode::Adb || !phone.Usable())
        return {FlashOutcome::NoPhone,
                "手机 " + phone.serial + " 不在 adb 模式：卡刷需要开机并打开 USB 调试",
                {}};
    if (!KnownCardDevice(package.name.device))
        return Refusal("机型表中没有卡刷包的机型 " + package.name.device + "（手机 " + phone.serial + " 是 " +
                       phone.product + "）：已拒绝刷机");
    if (!CardDeviceMatches(package.name.device, phone.product))
        return Refusal(Mismatch(package.name.device, phone.product, phone.serial));
    return {};
}

std::string ConfirmationText(const PreparedPackage& package, FlashMode mode, const Phone& phone) {
    const FlashModeInfo& info = InfoOf(mode);
    return "即将把 " + FileName(package.path) + " 线刷到手机 " + phone.serial + "（" + phone.product +
           "）。\n" + "刷机模式：" + info.title + "\n" + "将会：" + info.erases + "\n" +
           "刷机过程中请勿断开手机。";
}

std::string CardConfirmationText(const PreparedPackage& package, const Phone& phone) {
    return "即将把 " + FileName(package.path) + " 传送到手机 " + phone.serial + "（" + phone.product +
           "）的 " + kCardDestination +
           "，然后重启到 Recovery。\n手机上原有的 update.zip 会被替换；刷机时请保持电量充足。";
}

FlashResult RunLineFlash(const FlashTools& tools, const PreparedPackage& package, FlashMode mode,
                         const std::string& serial, const FlashCallbacks& callbacks,
                         const std::atomic<bool>* stop) {
    if (FlashResult missing = RequireTool(tools.fastboot, "fastboot"); !missing.Ok()) return missing;
    if (!package.verdict.Ok()) return package.verdict;
    const auto planAt = package.plans.find(mode);
    if (package.name.kind != PackageKind::Line || planAt == package.plans.end())
        return Refusal(std::string("此刷机包没有“") + InfoOf(mode).title + "”的刷机脚本（" +
                       InfoOf(mode).script + "）");
    const FlashPlan& plan = planAt->second;
    Log(LogLevel::Info, "line flash of " + package.path + " (" + InfoOf(mode).id + ") onto " + serial);

    Phone phone{serial, PhoneMode::Fastboot, "fastboot", AskFastbootProduct(tools, serial)};
    if (phone.product.empty())
        return {
            FlashOutcome::NoPhone, "手机 " + serial + " 没有应答（请确认它处于 fastboot 模式并已连接）", {}};
    if (FlashResult check = CheckPhone(package, phone); !check.Ok()) return check;

    const int count = static_cast<int>(plan.steps.size());
    for (int i = 0; i < count; ++i) {
        const FlashStep& step = plan.steps[i];
        if (stop && stop->load()) return StoppedBefore(i + 1, count);
        StepProgress progress;
        progress.index = i + 1;
        progress.count = count;
        progress.partition = step.partition;
        progress.description = step.Describe();
        if (step.kind == FlashStep::Kind::Flash)
            progress.bytesTotal = FileSize(package.root + "/" + step.image);
        std::vector<std::string> argv{tools.fastboot, "-s", serial};
        for (auto& a : step.Arguments(package.root)) argv.push_back(std::move(a));
        Say(callbacks, "$ " + CommandText(argv));
        const auto started = std::chrono::steady_clock::now();
        if (callbacks.progress) callbacks.progress(progress);

        FastbootProgress reader(progress);
        // fastboot waits for a phone that went away; nothing is being written then, so a stop
        // may end that wait. Once the phone answered, the step runs to its end.
        std::atomic<bool> waiting{false};
        const ProcessResult result = RunLogged(
            argv,
            [&](std::string_view line) {
                if (line.find("< waiting for") != std::string_view::npos)
                    waiting = true;
                else
                    waiting = false;
                reader.Read(line);
                progress.elapsedSeconds = SecondsSince(started);
                Say(callbacks, std::string(line));
                if (callbacks.progress) callbacks.progress(progress);
            },
            [&] { return waiting.load() && stop && stop->load(); });
        progress.elapsedSeconds = SecondsSince(started);
        if (result.stopped) return StoppedBefore(i + 1, count);
        if (!result.Succeeded()) return Failed(progress, result);
        progress.bytesSent = progress.bytesTotal;
        progress.finished = true;
        if (callbacks.progress) callbacks.progress(progress);
    }
    const bool reboots = !plan.steps.empty() && plan.steps.back().kind == FlashStep::Kind::Reboot;
    return {FlashOutcome::Done, reboots ? "刷机完成，手机正在重启" : "刷机完成", {}};
}

FlashResult RunCardFlash(const FlashTools& tools, const PreparedPackage& package, const std::string& serial,
                         const FlashCallbacks& callbacks, const std::atomic<bool>* stop) {
    if (FlashResult missing = RequireTool(tools.adb, "adb"); !missing.Ok()) return missing;
    if (!package.verdict.Ok()) return package.verdict;
    if (package.name.kind != PackageKind::Card) return Refusal("这不是卡刷包：" + FileName(package.path));
    Log(LogLevel::Info, "card flash of " + package.path + " onto " + serial);

    if (IsAdbNetworkSerial(serial)) (void)RunLogged({tools.adb, "connect", serial}, {}, {}, kAskSeconds);
    Phone phone{serial, PhoneMode::Adb, "device", AskAdbDevice(tools, serial)};
    if (phone.product.empty())
        return {FlashOutcome::NoPhone,
                "手机 " + serial + " 没有应答（请确认它已开机、已连接并打开了 USB 调试）",
                {}};
    if (FlashResult check = CheckPhone(package, phone); !check.Ok()) return check;

    constexpr int kCount = 3;
    const int64_t size = FileSize(package.path);
    auto run = [&](int index, const std::string& description, std::vector<std::string> argv,
                   int64_t total) -> std::optional<FlashResult> {
        if (stop && stop->load()) return StoppedBefore(index, kCount);
        StepProgress progress;
        progress.index = index;
        progress.count = kCount;
        progress.description = description;
        progress.bytesTotal = total;
        Say(callbacks, "$ " + CommandText(argv));
        const auto started = std::chrono::steady_clock::now();
        if (callbacks.progress) callbacks.progress(progress);
        static const std::regex& percent = *new std::regex(R"(\[ *([0-9]{1,3})%\].*)");
        const ProcessResult result = RunLogged(argv, [&](std::string_view line) {
            std::smatch match;
            const std::string text(line);
            if (total > 0 && std::regex_match(text, match, percent))
                progress.bytesSent = std::min<int64_t>(total, total * std::stoi(match[1].str()) / 100);
            progress.elapsedSeconds = SecondsSince(started);
            Say(callbacks, text);
            if (callbacks.progress) callbacks.progress(progress);
        });
        progress.elapsedSeconds = SecondsSince(started);
        if (!result.Succeeded()) return Failed(progress, result);
        progress.bytesSent = total;
        progress.finished = true;
        if (callbacks.progress) callbacks.progress(progress);
        return std::nullopt;
    };

    if (auto end = run(1, "传送 update.zip 到手机",
                       {tools.adb, "-s", serial, "push", package.path, kCardDestination}, size))
        return *end;
    // Step 2: the size the phone reports, where its shell can tell; a phone that cannot is not
    // held against the push, which adb already confirmed.
    if (stop && stop->load()) return StoppedBefore(2, kCount);
    StepProgress sizeStep;
    sizeStep.index = 2;
    sizeStep.count = kCount;
    sizeStep.description = "核对手机上的文件大小";
    if (callbacks.progress) callbacks.progress(sizeStep);
    const std::vector<std::string> statArgv{tools.adb, "-s", serial, "shell",
                                            "stat",    "-c", "%s",   kCardDestination};
    Say(callbacks, "$ " + CommandText(statArgv));
    const ProcessResult stat = RunLogged(
        statArgv, [&](std::string_view line) { Say(callbacks, std::string(line)); }, {}, kAskSeconds);
    const std::string reported = TrimBlanks(stat.output);
    if (stat.Succeeded() && !reported.empty() && reported.size() < 19 &&
        reported.find_first_not_of("0123456789") == std::string::npos && std::stoll(reported) != size) {
        return {FlashOutcome::StepFailed,
                "手机上的 update.zip 大小（" + reported + " 字节）与刷机包（" + std::to_string(size) +
                    " 字节）不同：传送不完整，没有重启到 Recovery",
                reported};
    }
    sizeStep.finished = true;
    if (callbacks.progress) callbacks.progress(sizeStep);
    if (auto end = run(3, "重启到 Recovery", {tools.adb, "-s", serial, "reboot", "recovery"}, 0)) return *end;
    return {FlashOutcome::Done, kRecoveryInstruction, {}};
}

}  // namespace lanyue
