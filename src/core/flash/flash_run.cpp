/*
 * Carries out a checked package on one phone, as a series of fastboot steps or as the three adb
 * steps of a card flash. RunLineFlash and RunCardFlash ask the phone for its model again, pass the
 * answer through CheckPhone, and only then give their steps to a StepRunner one by one.
 * StepRunner::Run starts the tool, feeds its output lines to the step's reader, which updates the
 * StepProgress, and returns a result only if the flash has to end there. The steps depend on each
 * other, so their order must not change.
 */
#include "core/flash/flash_run.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "core/flash/card_package.h"
#include "core/flash/logged_command.h"
#include "core/log/log.h"
#include "core/text/strings.h"

namespace lanyue {
namespace {

// 0 also stands for a file that cannot be read by stat; the progress then has no total to count
// towards.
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
        // Tools redraw a line with a carriage return, so one output line can hold several;
        // splitting them keeps an error from being glued to old progress text.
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
    // A tool that never started has printed nothing, so the reason comes from the process result
    // instead.
    if (message.empty() && !result.started) message = result.error;
    return message;
}

// Follows fastboot's words while one step runs: "Sending 'boot' (4 KB)", "OKAY [ 0.001s]",
// "Writing 'boot'", and for an image sent in pieces "Sending sparse 'system' 2/5 (262140 KB)",
// each piece then written. The figure counts what the phone has: a plain image is sent once its
// sending is OKAY; a sparse one a share per piece, half when the piece is sent, the rest once it
// is written. "Writing" itself never counts as done.
class FastbootProgress {
public:
    // Keeps a reference to the progress, which lives inside StepRunner::Run, so an object of this
    // class serves one step and must not be used after it.
    explicit FastbootProgress(StepProgress& progress) : progress_(progress) {}

    void Read(std::string_view rawLine) {
        // Groups 2 and 3 are the piece and the number of pieces, unmatched for an image sent
        // whole; group 4 is the size in KB.
        static const std::regex sending(
            R"(Sending (sparse )?'[^']*'(?: ([0-9]+)/([0-9]+))? \(([0-9]+) KB\).*)");
        const std::string line = TrimBlanks(rawLine);
        // fastboot's own progress lines are short; a long line (a phone's message) is not one,
        // and would take the matcher's recursion deep.
        if (line.size() > 200) return;
        std::smatch match;
        if (std::regex_match(line, match, sending)) {
            phase_ = Phase::Sending;
            // 0 marks an image sent whole, which sends Okay down its second branch.
            piece_ = match[2].matched ? std::stoi(match[2].str()) : 0;
            pieces_ = match[3].matched ? std::stoi(match[3].str()) : 0;
            pendingBytes_ = std::stoll(match[4].str()) * 1024;
            // OKAY may stand at the end of the same line or on a line of its own; both ways lead
            // to Okay.
            if (line.find("OKAY") != std::string::npos) Okay();
        } else if (line.rfind("Writing", 0) == 0) {
            phase_ = Phase::Writing;
            if (line.find("OKAY") != std::string::npos) Okay();
        } else if (line.rfind("OKAY", 0) == 0) {
            Okay();
        }
    }

private:
    enum class Phase { None, Sending, Writing };

    void Okay() {
        const int64_t total = progress_.bytesTotal;
        if (pieces_ > 0 && piece_ > 0 && piece_ <= pieces_) {
            // Piece i of n: (2i - 1) / 2n once sent, i / n once written.
            const int64_t halves = 2 * piece_ - (phase_ == Phase::Sending ? 1 : 0);
            // The larger value is kept so that the figure never runs backwards.
            progress_.bytesSent = std::max(progress_.bytesSent, total * halves / (2 * pieces_));
        } else if (phase_ == Phase::Sending) {
            // The size is told in whole KB and can exceed the file: "(4 KB)" is 4096 bytes, which
            // for an image of 3500 bytes is cut to 3500.
            progress_.bytesSent = std::min(total, progress_.bytesSent + pendingBytes_);
        }
        // Clearing both means that a further OKAY adds nothing for an image sent whole.
        pendingBytes_ = 0;
        phase_ = Phase::None;
    }

    StepProgress& progress_;
    Phase phase_ = Phase::None;
    int piece_ = 0;
    int pieces_ = 0;
    int64_t pendingBytes_ = 0;
};

// The text without the terminal's escape sequences (ESC [ parameters final-byte, or a lone ESC).
std::string WithoutEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\x1b') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '[') {
            // For "\x1b[K" this lands on K, which is already a final byte, so the loop stops at
            // once and the outer ++i steps over it. A sequence cut off by the end of the text is
            // dropped.
            i += 2;
            while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7e)) ++i;
        }
    }
    return out;
}

// The percentage of adb's progress line "[ 42%] /sdcard/update.zip"; -1 for any other line.
int PercentOf(std::string_view line) {
    const std::string text = TrimBlanks(line);
    const auto percent = text.find("%]");
    // In "[ 42%]" and "[100%]" the percent sign is at index 4. The limit of 5 leaves at most four
    // characters for the number, so std::stoi below cannot overflow.
    if (text.empty() || text[0] != '[' || percent == std::string::npos || percent > 5) return -1;
    // For "[ 42%]" this takes the three characters " 42", trimmed to "42".
    const std::string number = TrimBlanks(text.substr(1, percent - 1));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return -1;
    const int value = std::stoi(number);
    return value <= 100 ? value : -1;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Say(const FlashCallbacks& callbacks, const std::string& line) {
    if (callbacks.output) callbacks.output(line);
}

std::string Mismatch(const std::string& packageFor, const std::string& phone, const std::string& serial) {
    return "刷机包适用于 " + packageFor + "，而手机 " + serial + " 是 " +
           (phone.empty() ? "（未知）" : phone) + "：已拒绝刷机，手机上没有写入任何内容";
}

// Rounds to the nearest whole second, so 12.5 becomes 13; meant for values that are not negative.
std::string Seconds(double seconds) {
    return std::to_string(static_cast<long long>(seconds + 0.5));
}

// Runs the steps of one flash in order and words how the run ended: which steps ran, which one
// was broken off, and what that leaves on the phone.
class StepRunner {
public:
    // `line`: a line flash, where a run ended after its first write leaves a system that is not whole.
    StepRunner(int count, const FlashCallbacks& callbacks, const FlashStop& stop, bool line)
        : count_(count), callbacks_(callbacks), stop_(stop), line_(line) {}

    using Reader = std::function<void(std::string_view line, StepProgress& progress)>;

    struct Step {
        std::string description;
        std::string partition;
        std::vector<std::string> argv;
        // 0 for steps that send no file.
        int64_t bytesTotal = 0;
        // Passed on as the process timeout; when it runs out, the step is broken off and TimedOut
        // words the result.
        double boundSeconds = 0;
        // May be empty; otherwise it gets each output line that is not empty and may change the
        // progress before it is reported.
        Reader reader;
        bool terminal = false;  // the tool shows its progress only to a terminal
    };

    // Runs step `index` (from 1); nothing when it ended well, otherwise how the run ended.
    std::optional<FlashResult> Run(int index, const Step& step) {
        while (stop_.Held() && !stop_.Before()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The wait above ends when the hold is lifted or a stop is asked for, so the stop is
        // tested once more. Nothing of this step has begun, hence it is not marked as broken off.
        if (stop_.Before()) return Stopped(index, false);
        StepProgress progress;
        progress.index = index;
        progress.count = count_;
        progress.partition = step.partition;
        progress.description = step.description;
        progress.bytesTotal = step.bytesTotal;
        Say(callbacks_, "$ " + CommandText(step.argv));
        const auto started = std::chrono::steady_clock::now();
        // Reported once before the tool starts, so a listener can show the step even while the
        // tool is still silent.
        if (callbacks_.progress) callbacks_.progress(progress);
        ProcessOptions options;
        // Only Now ends a running command; Before is looked at between steps, so that kind of stop
        // lets the current step finish.
        options.shouldEnd = [this] { return stop_.Now(); };
        options.timeoutSeconds = step.boundSeconds;
        options.terminal = step.terminal;
        if (step.terminal) options.extraEnvironment["TERM"] = "xterm";
        const ProcessResult result = RunLogged(
            step.argv,
            [&](std::string_view raw) {
                // On a terminal a tool draws with escape sequences ("\x1b[K" clears the line).
                const std::string line = step.terminal ? WithoutEscapes(raw) : std::string(raw);
                // A line made of nothing but escape sequences is empty by now and would only add a
                // blank line to the log.
                if (line.empty()) return;
                if (step.reader) step.reader(line, progress);
                progress.elapsedSeconds = SecondsSince(started);
                // A terminal's progress line is redrawn in place: it moves the figures, not the log.
                if (!step.terminal || PercentOf(line) < 0) Say(callbacks_, line);
                if (callbacks_.progress) callbacks_.progress(progress);
            },
            options);
        progress.elapsedSeconds = SecondsSince(started);
        // A stop and a timeout are tested before success, as a command ended early would otherwise
        // be worded as a failure of the tool.
        if (result.stopped) return Stopped(index, true, step.description);
        if (result.timedOut) return TimedOut(index, step);
        if (!result.Succeeded()) return Failed(index, step.description, result);
        // Whatever the reader managed to count, a step that ended well is shown as complete.
        progress.bytesSent = progress.bytesTotal;
        progress.finished = true;
        if (callbacks_.progress) callbacks_.progress(progress);
        return std::nullopt;
    }

    // Reports all count_ steps as done, so it may be called only after the last one.
    [[nodiscard]] FlashResult Done(std::string message) const {
        FlashResult done{FlashOutcome::Done, std::move(message), {}};
        done.stepsDone = count_;
        return done;
    }

    // Stopped before step `index`, or (`brokenOff`) in it.
    [[nodiscard]] FlashResult Stopped(int index, bool brokenOff, const std::string& description = {}) const {
        FlashResult stopped;
        stopped.outcome = FlashOutcome::Stopped;
        // Steps count from 1, so with index 3 two steps had run, whether the stop came before step
        // 3 or in the middle of it.
        stopped.stepsDone = index - 1;
        stopped.stepBrokenOff = brokenOff;
        stopped.message = brokenOff ? "刷机已中断：第 " + std::to_string(index) + " 步（" + description +
                                          "）进行中被中止，没有完成；"
                                    : std::string("刷机已停止：");
        stopped.message += Ran(index, brokenOff);
        return stopped;
    }

    [[nodiscard]] FlashResult Failed(int index, const std::string& description,
                                     const ProcessResult& result) const {
        FlashResult failed;
        failed.outcome = FlashOutcome::StepFailed;
        failed.stepsDone = index - 1;
        failed.toolMessage = ToolMessage(result);
        failed.message = "第 " + std::to_string(index) + " 步（" + description + "）失败，刷机已停止，" +
                         Ran(index, false) + "：" + failed.toolMessage;
        return failed;
    }

private:
    // "前 2 步已完成，其余 3 步没有执行" and what that leaves on the phone.
    [[nodiscard]] std::string Ran(int index, bool brokenOff) const {
        // With 5 steps, a stop before step 3 leaves 5 - 3 + 1 = 3 not run; a stop in the middle of
        // step 3 leaves 2, since that step is told separately as broken off.
        const int notRun = count_ - index + (brokenOff ? 0 : 1);
        std::string text =
            index > 1 ? "前 " + std::to_string(index - 1) + " 步已完成" : std::string("没有一步完成");
        if (notRun > 0) text += "，其余 " + std::to_string(notRun) + " 步没有执行";
        // This warning is for a line flash alone: once a step is complete or broken off, old and
        // new partitions may be mixed on the phone.
        if (line_ && (index > 1 || brokenOff))
            text += "。手机上的系统可能不完整、无法正常启动：请重新完整刷机";
        else if (!brokenOff && index == 1)
            text += "，手机上没有写入任何内容";
        return text;
    }

    [[nodiscard]] FlashResult TimedOut(int index, const Step& step) const {
        FlashResult failed;
        failed.outcome = FlashOutcome::StepFailed;
        failed.stepsDone = index - 1;
        // The tool was ended midway, so this counts as broken off, unlike a step that failed by
        // itself.
        failed.stepBrokenOff = true;
        failed.toolMessage = "no answer within " + Seconds(step.boundSeconds) + " s";
        failed.message = "第 " + std::to_string(index) + " 步（" + step.description + "）在 " +
                         Seconds(step.boundSeconds) + " 秒内没有完成，手机没有应答，已中止这一步；" +
                         Ran(index, true);
        return failed;
    }

    int count_;
    // The callbacks and the stop are borrowed, not copied, so they have to outlive the runner; in
    // both run functions they are the caller's arguments.
    const FlashCallbacks& callbacks_;
    const FlashStop& stop_;
    bool line_;
};

}  // namespace

// The first objection wins, and an empty result means Done. The connection is judged before the
// model, because a phone in the wrong mode or without an answer gives no model worth comparing.
FlashResult CheckPhone(const PreparedPackage& package, const Phone& phone) {
    if (!package.verdict.Ok()) return package.verdict;
    if (phone.state == kNoPermissionsState) return {FlashOutcome::NoPhone, kNoPermissionsFix, {}};
    if (phone.serialShared)
        return {FlashOutcome::NoPhone,
                "有多部手机的序列号都是 " + phone.serial + "，无法确定要刷哪一部：请只连接要刷机的那一部",
                {}};
    const bool line = package.name.kind == PackageKind::Line;
    if (line && phone.mode != PhoneMode::Fastboot)
        return {FlashOutcome::NoPhone,
                "手机 " + phone.serial + " 处于 adb 模式：线刷需要先重启到 fastboot 模式",
                {}};
    if (!line && (phone.mode != PhoneMode::Adb || !phone.Usable()))
        return {FlashOutcome::NoPhone,
                "手机 " + phone.serial + " 不在 adb 模式：卡刷需要开机并打开 USB 调试",
                {}};
    if (phone.silent)
        return {FlashOutcome::NoPhone, "手机 " + phone.serial + " 没有应答，请重新连接后点“刷新”", {}};
    // Without a model nothing can be compared, so the phone is turned down rather than taken on
    // trust.
    if (phone.product.empty())
        return {FlashOutcome::NoPhone, "手机 " + phone.serial + " 没有报告机型，无法核对刷机包是否适用", {}};
    if (line) {
        if (AsciiLower(phone.product) != AsciiLower(package.product))
            return Refusal(Mismatch(package.product, phone.product, phone.serial));
        return {};
    }
    // A device list carried by the package settles the matter alone; the device in the package
    // name is used only when that list is empty.
    if (!package.cardDevices.empty()) {
        for (const auto& device : package.cardDevices)
            if (AsciiLower(device) == AsciiLower(TrimBlanks(phone.product))) return {};
        return Refusal(Mismatch(JoinItems(package.cardDevices, "/"), phone.product, phone.serial));
    }
    // Asked first so that a device the table does not know is told apart from a phone of another
    // model.
    if (!KnownCardDevice(package.name.device))
        return Refusal("机型表中没有卡刷包的机型 " + package.name.device + "（手机 " + phone.serial + " 是 " +
                       phone.product + "）：已拒绝刷机");
    if (!CardDeviceMatches(package.name.device, phone.product))
        return Refusal(Mismatch(package.name.device, phone.product, phone.serial));
    return {};
}

FlashResult RunLineFlash(const FlashTools& tools, const PreparedPackage& package, FlashMode mode,
                         const std::string& serial, const FlashCallbacks& callbacks, const FlashStop& stop,
                         const FlashLimits& limits) {
    if (FlashResult missing = RequireTool(tools.fastboot, "fastboot"); !missing.Ok()) return missing;
    if (!package.verdict.Ok()) return package.verdict;
    const auto planAt = package.plans.find(mode);
    if (package.name.kind != PackageKind::Line || planAt == package.plans.end())
        return Refusal(std::string("此刷机包没有“") + InfoOf(mode).title + "”的刷机脚本（" +
                       InfoOf(mode).script + "）");
    const FlashPlan& plan = planAt->second;
    Log(LogLevel::Info, "line flash of " + package.path + " (" + InfoOf(mode).id + ") onto " + serial);

    // The model is asked again here because another phone may have been connected, or this one
    // changed mode, since the user picked it.
    const auto product = AskFastbootProduct(tools, serial, limits.askSeconds);
    if (!product)
        return {
            FlashOutcome::NoPhone, "手机 " + serial + " 没有应答（请确认它处于 fastboot 模式并已连接）", {}};
    const Phone phone{serial, PhoneMode::Fastboot, "fastboot", *product};
    if (FlashResult check = CheckPhone(package, phone); !check.Ok()) return check;

    const int count = static_cast<int>(plan.steps.size());
    StepRunner runner(count, callbacks, stop, true);
    for (int i = 0; i < count; ++i) {
        const FlashStep& step = plan.steps[i];
        StepRunner::Step run;
        run.description = step.Describe();
        run.partition = step.partition;
        // The serial goes into every command, so that a second connected phone is not written to.
        run.argv = {tools.fastboot, "-s", serial};
        for (auto& a : step.Arguments(package.root)) run.argv.push_back(std::move(a));
        switch (step.kind) {
            case FlashStep::Kind::Flash:
                // The size serves twice: as the total for the progress and as the base for the
                // time allowed. Erases and reboots have no file and take fixed bounds.
                run.bytesTotal = FileSize(package.root + "/" + step.image);
                run.boundSeconds = limits.Bound(run.bytesTotal);
                break;
            case FlashStep::Kind::Erase:
                run.boundSeconds = limits.eraseSeconds;
                break;
            default:
                run.boundSeconds = limits.baseSeconds;
        }
        // The progress to follow exists only once Run has started, so the follower is created at
        // the first output line. It sits behind a shared pointer because std::function copies its
        // target, and copies must share one state. Each step gets a new one, so no piece count
        // carries over.
        auto reader = std::make_shared<std::optional<FastbootProgress>>();
        run.reader = [reader](std::string_view line, StepProgress& progress) {
            if (!*reader) reader->emplace(progress);
            (*reader)->Read(line);
        };
        // The first result ends the whole flash; later steps are not tried, since they may depend
        // on the one that failed.
        if (auto end = runner.Run(i + 1, run)) return *end;
    }
    // Only a reboot as the last step leaves the phone restarting; an earlier one is followed by
    // more work. The test for an empty plan guards back().
    const bool reboots = !plan.steps.empty() && plan.steps.back().kind == FlashStep::Kind::Reboot;
    return runner.Done(reboots ? "刷机完成，手机正在重启" : "刷机完成");
}

FlashResult RunCardFlash(const FlashTools& tools, const PreparedPackage& package, const std::string& serial,
                         const FlashCallbacks& callbacks, const FlashStop& stop, const FlashLimits& limits) {
    if (FlashResult missing = RequireTool(tools.adb, "adb"); !missing.Ok()) return missing;
    if (!package.verdict.Ok()) return package.verdict;
    if (package.name.kind != PackageKind::Card || package.pushFile.empty())
        return Refusal("这不是卡刷包：" + FileName(package.path));
    Log(LogLevel::Info, "card flash of " + package.path + " onto " + serial);

    if (IsAdbNetworkSerial(serial))
        (void)RunLogged(
            {tools.adb, "connect", serial}, {}, [&stop] { return stop.Now(); }, limits.askSeconds);
    const auto device = AskAdbDevice(tools, serial, limits.askSeconds);
    if (!device)
        return {FlashOutcome::NoPhone,
                "手机 " + serial + " 没有应答（请确认它已开机、已连接并打开了 USB 调试）",
                {}};
    const Phone phone{serial, PhoneMode::Adb, "device", *device};
    if (FlashResult check = CheckPhone(package, phone); !check.Ok()) return check;

    // Must agree with the indices 1 to 3 given to Run below, as the counts in the messages are
    // worked out from it.
    constexpr int kCount = 3;
    StepRunner runner(kCount, callbacks, stop, false);
    const int64_t size = FileSize(package.pushFile);
    StepRunner::Step push;
    push.description = kCardPushStep;
    push.argv = {tools.adb, "-s", serial, "push", package.pushFile, kCardDestination};
    push.bytesTotal = size;
    push.boundSeconds = limits.Bound(size);
    // adb shows "[ 42%] /sdcard/update.zip" only to a terminal: it runs on one.
    push.terminal = true;
    push.reader = [size](std::string_view line, StepProgress& progress) {
        // 42 percent of 1000 bytes gives 420. Other lines give -1 and leave the figure alone, and
        // a size of 0 is not counted.
        if (const int percent = PercentOf(line); percent >= 0 && size > 0)
            progress.bytesSent = std::min<int64_t>(size, size * percent / 100);
    };
    if (auto end = runner.Run(1, push)) return *end;

    // Step 2: the size the phone reports, where its shell can tell; a phone that cannot is not
    // held against the push, which adb already confirmed.
    std::string reported;
    StepRunner::Step sizeCheck;
    sizeCheck.description = kCardSizeStep;
    sizeCheck.argv = {tools.adb, "-s", serial, "shell", "stat", "-c", "%s", kCardDestination};
    sizeCheck.boundSeconds = limits.askSeconds;
    // Writes to the variable outside the step, so the value is still there after Run; with several
    // lines the last one stays.
    sizeCheck.reader = [&reported](std::string_view line, StepProgress&) { reported = TrimBlanks(line); };
    // Only the user's stop ends the flash here; a failure or a timeout of this query is passed
    // over, as some phones have no such command.
    if (auto end = runner.Run(2, sizeCheck); end && end->outcome == FlashOutcome::Stopped) return *end;
    // Text such as "stat: not found" is no number and is skipped. Fewer than 19 digits always fit
    // into 64 bits, so std::stoll, reached last, cannot throw.
    if (!reported.empty() && reported.size() < 19 &&
        reported.find_first_not_of("0123456789") == std::string::npos && std::stoll(reported) != size) {
        // Built by hand because the command itself succeeded and the runner saw no failure; what
        // is wrong is the number it printed.
        FlashResult failed{FlashOutcome::StepFailed,
                           "手机上的 update.zip 大小（" + reported + " 字节）与刷机包（" +
                               std::to_string(size) + " 字节）不同：传送不完整，没有重启到 Recovery",
                           reported};
        // Only the push counts as done; the size check did not pass.
        failed.stepsDone = 1;
        return failed;
    }

    // Comes last so that the phone does not enter Recovery with an update.zip whose reported size
    // differs from the package.
    StepRunner::Step reboot;
    reboot.description = kCardRecoveryStep;
    reboot.argv = {tools.adb, "-s", serial, "reboot", "recovery"};
    reboot.boundSeconds = limits.baseSeconds;
    if (auto end = runner.Run(3, reboot)) return *end;
    return runner.Done(kRecoveryInstruction);
}

}  // namespace lanyue
