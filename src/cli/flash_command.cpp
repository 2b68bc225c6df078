/*
 * Lists connected phones and flashes a package onto one of them. A flash takes one FlashRequest
 * through a fixed order: prepare the package, check the tools, settle the mode, find and choose
 * the phone, check readiness and battery, ask the user, run the steps. A stage that fails ends the
 * command with an exit code, passing through Finish so that unpacked files are removed. The
 * interrupted flag of one WakePipe is shared by the digest, the phone search, the question and the
 * run.
 */
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "cli/wake_pipe.h"
#include "core/flash/flash_request.h"
#include "core/flash/package_unpack.h"
#include "core/flash/phones.h"

namespace lanyue::cli {
namespace {

// The help text of the flash command promises these numbers to scripts, so both must change
// together. 2 is also kBadInput, so a script cannot tell a missing phone from a bad argument by
// the code alone.
constexpr int kFlashed = 0;
constexpr int kNotConfirmed = 1;
constexpr int kNoPhone = 2;
constexpr int kDigestMismatch = 4;
constexpr int kRefused = 5;
constexpr int kStepFailed = 6;

int ExitCodeOf(FlashOutcome outcome) {
    switch (outcome) {
        case FlashOutcome::Done:
            return kFlashed;
        case FlashOutcome::NoPhone:
        case FlashOutcome::ToolMissing:
            return kNoPhone;
        case FlashOutcome::DigestMismatch:
            return kDigestMismatch;
        case FlashOutcome::Refused:
            return kRefused;
        case FlashOutcome::StepFailed:
            return kStepFailed;
        case FlashOutcome::Stopped:
            return kInterrupted;
        // A flash with no mode chosen shares code 1 with a declined one: in both cases the user
        // still has a decision to make.
        case FlashOutcome::NotChosen:
            return kNotConfirmed;
    }
    // Reached by a value that none of the cases names; it counts as a refusal, not as success.
    return kRefused;
}

// Success goes to stdout and everything else to stderr. The code is returned, not acted on, so
// that callers can hand it to Finish.
int Report(const FlashResult& result) {
    (result.Ok() ? std::cout : std::cerr) << TerminalText(result.message) << "\n";
    return ExitCodeOf(result.outcome);
}

std::string PhoneLine(const Phone& phone) {
    // Without a product name the third column says why: no answer from a silent phone, otherwise
    // the state in parentheses, so a state of "offline" shows as "(offline)".
    const std::string what = !phone.product.empty() ? phone.product
                             : phone.silent         ? std::string("（无应答）")
                                                    : "(" + phone.state + ")";
    return TerminalLine(phone.serial) + "\t" + ModeName(phone.mode) + "\t" + TerminalLine(what) +
           (phone.serialShared ? "\t（序列号重复）" : "");
}

// Each call prints a whole new line, which also reads well in a log. Step 2 of 5 after 1.5 seconds
// starts with "[2/5]" and ends with "1.5 秒"; the byte counts appear only for a step with a known
// total.
void ShowProgress(const StepProgress& p) {
    std::string line = "[" + std::to_string(p.index) + "/" + std::to_string(p.count) + "] " + p.description;
    if (p.bytesTotal > 0) line += "  " + MegabytesText(p.bytesSent) + " / " + MegabytesText(p.bytesTotal);
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "  %.1f 秒", p.elapsedSeconds);
    line += elapsed;
    if (p.finished) line += "  完成";
    std::cout << TerminalLine(line) << "\n" << std::flush;
}

enum class Answer { Yes, No, Interrupted };

// Without --yes the user answers on the terminal; with no terminal the answer is no. Ctrl-C or a
// closed terminal while the question waits is an interruption: the caller ends as after any
// other, so nothing unpacked stays behind.
Answer Confirmed(const std::string& text, bool yes, const WakePipe& wake) {
    // Printed even with --yes, so the output still records what was about to be flashed.
    std::cout << TerminalText(text) << "\n" << std::flush;
    if (yes) return Answer::Yes;
    if (::isatty(STDIN_FILENO) != 1) {
        std::cerr << "没有终端可以确认：未刷机（确认无误后可加 --yes）\n";
        return Answer::No;
    }
    std::cout << "确认刷机？输入 y 继续，其他任意键取消 [y/N]: " << std::flush;
    std::string answer;
    while (true) {
        // Waits on the pipe and the keyboard together and then takes a single byte, so an
        // interruption is noticed between keystrokes. A blocking line read would not see the pipe.
        const char woke = wake.WaitOrReadable(STDIN_FILENO, -1);
        // The flag is looked at as well as the wake reason, so an interruption wins even when a
        // typed byte is ready at the same moment.
        if (wake.Interrupted().load() || woke == kWakeInterrupt) return Answer::Interrupted;
        if (woke != kWakeReadable) continue;
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // End of input or a read error counts as no, unless the interruption itself closed the
        // terminal.
        if (n <= 0) return wake.Interrupted().load() ? Answer::Interrupted : Answer::No;
        if (c == '\n') break;
        // Characters past the sixteenth are dropped to bound the memory. A line that long can no
        // longer equal an accepted answer, so the result stays no.
        if (answer.size() < 16) answer += c;
    }
    // The match is exact: "y" continues, while "y " with a trailing space or an empty line
    // cancels.
    return answer == "y" || answer == "Y" || answer == "yes" ? Answer::Yes : Answer::No;
}

struct FlashOptions {
    std::string package;
    std::string device;
    std::string mode;
    bool yes = false;
    bool dryRun = false;
    bool lowBatteryOk = false;
};

// Removes what the flash unpacked or copied now, saying so when it cannot.
int Finish(int code, const PreparedPackage& package) {
    if (package.unpacked)
        if (std::string why = package.unpacked->Remove(); !why.empty())
            std::cerr << TerminalLine(why) << "\n";
    // A failed removal is reported but leaves the exit code alone, so the caller still learns how
    // the flash itself ended.
    return code;
}

int RunFlash(const FlashOptions& options) {
    // Ctrl-C, SIGTERM or a closed terminal from here on: whatever runs is ended at once (the
    // running step's tool with its whole process group), and every end removes what was unpacked.
    WakePipe interrupts;
    static_cast<void>(interrupts.Open());
    const std::atomic<bool>& interrupted = interrupts.Interrupted();

    const FlashTools tools = FindFlashTools();
    PrepareOptions prepare;
    // Called while the package is being digested; false asks it to stop, so Ctrl-C need not wait
    // for a large file to be read through.
    prepare.digestProgress = [&interrupted](int64_t, int64_t) { return !interrupted.load(); };
    FlashRequest request(PreparePackage(options.package, prepare));
    const PreparedPackage& package = request.Package();
    if (!package.verdict.Ok()) return Finish(Report(package.verdict), package);
    if (!package.digestText.empty()) std::cout << package.digestText << "\n";
    if (FlashResult missing = request.CheckTools(tools); !missing.Ok())
        return Finish(Report(missing), package);

    if (!options.mode.empty()) {
        const auto chosen = ParseFlashMode(options.mode);
        // The option parser already limits the words, so what usually fails here is the package
        // kind: a recovery package has no modes.
        if (request.Kind() != PackageKind::Line || !chosen) {
            std::cerr << "--mode 只用于线刷包：all、keep-storage 或 keep-data\n";
            return Finish(kBadInput, package);
        }
        if (FlashResult why = request.ChooseMode(*chosen); !why.Ok()) return Finish(Report(why), package);
    } else if (request.Kind() == PackageKind::Line && !request.Mode()) {
        FlashResult ready = request.Ready();
        ready.message += "（--mode all）";
        return Finish(Report(ready), package);
    }

    std::vector<std::string> extra;
    // A --device in the form of a network serial is given to the search explicitly, in addition to
    // the phones the search finds by itself.
    if (!options.device.empty() &&
        (IsFastbootNetworkSerial(options.device) || IsAdbNetworkSerial(options.device)))
        extra.push_back(options.device);
    const std::vector<Phone> phones = FindPhones(tools, extra, &interrupted);
    // Checked before a phone is chosen: a search cut short may have missed phones, and the user
    // would get a misleading reason such as no phone found.
    if (interrupted) return Finish(kInterrupted, package);
    const PhoneChoice choice = request.ChoosePhone(phones, options.device);
    // Set before the plan is printed, so that the confirmation text and the step lines can take
    // the chosen phone into account.
    if (choice.phone) request.SetPhone(*choice.phone);
    if (options.dryRun) {
        // The plan as the run would take it; nothing is written, nothing is asked.
        std::cout << "刷机计划（--dry-run：不写入任何内容）\n"
                  << TerminalText(request.Confirmation()) << "\n";
        // The plan is shown even when no phone could be chosen; the exit code then tells why a
        // real run would not start. A low battery is only a warning here, while the real run below
        // refuses it without --low-battery-ok.
        for (const auto& line : request.StepLines()) std::cout << "  " << TerminalLine(line) << "\n";
        if (!choice.phone) return Finish(Report(choice.why), package);
        if (FlashResult ready = request.Ready(); !ready.Ok()) return Finish(Report(ready), package);
        if (request.BatteryLow()) std::cerr << TerminalLine(request.BatteryWarning()) << "\n";
        return Finish(kFlashed, package);
    }
    if (!choice.phone) return Finish(Report(choice.why), package);
    if (FlashResult ready = request.Ready(); !ready.Ok()) return Finish(Report(ready), package);
    // Tested before the question, so nobody is asked to confirm a flash that would then be
    // refused.
    if (request.BatteryLow() && !options.lowBatteryOk)
        return Finish(Report(Refusal(request.BatteryWarning() + "（确认无误后可加 --low-battery-ok）")),
                      package);

    switch (Confirmed(request.Confirmation(), options.yes, interrupts)) {
        case Answer::Yes:
            break;
        case Answer::No:
            return Finish(kNotConfirmed, package);
        case Answer::Interrupted:
            std::cerr << "\n已取消，手机上没有写入任何内容\n";
            return Finish(kInterrupted, package);
    }

    FlashCallbacks callbacks;
    callbacks.progress = ShowProgress;
    callbacks.output = [](std::string_view text) {
        std::cout << "    " << TerminalLine(text) << "\n" << std::flush;
    };
    FlashStop stop;
    // The run watches the same flag as the earlier stages, so one Ctrl-C handler serves the whole
    // command.
    stop.now = &interrupted;
    return Finish(Report(request.Run(tools, callbacks, stop)), package);
}

int RunDevices(bool json) {
    const FlashTools tools = FindFlashTools();
    // An empty path stands for a tool that was not found. One tool is enough to list phones, so
    // only the lack of both ends the command here.
    if (tools.fastboot.empty() && tools.adb.empty()) return Report(RequireTool("", "fastboot"));
    const std::vector<Phone> phones = FindPhones(tools);
    if (json) {
        // No phones gives "[]", and this branch returns before the hints below, so JSON readers
        // get the bare array.
        std::cout << "[";
        for (size_t i = 0; i < phones.size(); ++i) {
            const Phone& p = phones[i];
            std::cout << (i ? ",\n " : "") << "{\"serial\": " << JsonString(p.serial)
                      << ", \"mode\": " << JsonString(ModeName(p.mode))
                      << ", \"state\": " << JsonString(p.state) << ", \"product\": " << JsonString(p.product)
                      << "}";
        }
        std::cout << "]\n";
        return 0;
    }
    if (phones.empty()) std::cerr << "没有找到手机\n";
    for (const auto& phone : phones) std::cout << PhoneLine(phone) << "\n";
    // The hint is the same for every phone, so it is printed once, at the first phone that lacks
    // permissions.
    for (const auto& phone : phones)
        if (phone.state == kNoPermissionsState) {
            std::cerr << kNoPermissionsFix << "\n";
            break;
        }
    if (tools.fastboot.empty()) std::cerr << TerminalLine(RequireTool("", "fastboot").message) << "\n";
    if (tools.adb.empty()) std::cerr << TerminalLine(RequireTool("", "adb").message) << "\n";
    return 0;
}

}  // namespace

Command AddDevicesCommand(CLI::App& app) {
    // The parser keeps a reference to this value and writes it after this function has returned;
    // the copy of the pointer inside the run function keeps it alive until then.
    auto json = std::make_shared<bool>(false);
    CLI::App* sub = app.add_subcommand("devices", "list the phones in fastboot and adb mode");
    sub->add_flag("--json", *json, "print a JSON array");
    return {sub, [json] { return RunDevices(*json); }};
}

Command AddFlashCommand(CLI::App& app) {
    auto options = std::make_shared<FlashOptions>();
    CLI::App* sub = app.add_subcommand(
        "flash",
        "flash a fastboot package (.tgz) or a recovery package (.zip) onto a phone; exit codes: 0 flashed, "
        "1 not confirmed (or only flash_all.sh and no --mode all), 2 no phone or fastboot/adb missing, "
        "4 MD5 mismatch, 5 refused, 6 a step failed or did not end in time, 130 stopped");
    sub->add_option("package", options->package, "the package file")->required();
    sub->add_option("--device", options->device, "the phone's serial (required when several are connected)");
    sub->add_option("--mode", options->mode,
                    "line flash: all, keep-storage or keep-data (default: the one keeping most; all is never "
                    "chosen for you)")
        ->check(CLI::IsMember({"all", "keep-storage", "keep-data"}));
    sub->add_flag("--yes", options->yes, "flash without asking");
    sub->add_flag(
        "--dry-run", options->dryRun,
        "check the package and the phone and print the plan (every step, what it erases); write nothing");
    sub->add_flag("--low-battery-ok", options->lowBatteryOk,
                  "flash a phone whose battery is below 30 % (refused otherwise)");
    return {sub, [options] { return RunFlash(*options); }};
}

}  // namespace lanyue::cli
