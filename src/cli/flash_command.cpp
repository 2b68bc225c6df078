#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "cli/wake_pipe.h"
#include "core/flash/flash_run.h"
#include "core/flash/phones.h"

namespace lanyue::cli {
namespace {

constexpr int kFlashed = 0;
constexpr int kNotConfirmed = 1;
constexpr int kNoPhone = 2;
constexpr int kDigestMismatch = 4;
constexpr int kRefused = 5;
constexpr int kStepFailed = 6;
constexpr int kInterrupted = 130;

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
    }
    return kRefused;
}

int Report(const FlashResult& result) {
    (result.Ok() ? std::cout : std::cerr) << TerminalLine(result.message) << "\n";
    return ExitCodeOf(result.outcome);
}

std::string PhoneLine(const Phone& phone) {
    return TerminalLine(phone.serial) + "\t" + ModeName(phone.mode) + "\t" +
           TerminalLine(phone.product.empty() ? "(" + phone.state + ")" : phone.product);
}

std::string Size(int64_t bytes) {
    char text[32];
    if (bytes >= (1 << 20))
        std::snprintf(text, sizeof text, "%.1f MB", bytes / 1048576.0);
    else
        std::snprintf(text, sizeof text, "%.1f KB", bytes / 1024.0);
    return text;
}

void ShowProgress(const StepProgress& p) {
    std::string line = "[" + std::to_string(p.index) + "/" + std::to_string(p.count) + "] " + p.description;
    if (p.bytesTotal > 0) line += "  " + Size(p.bytesSent) + " / " + Size(p.bytesTotal);
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "  %.1f 秒", p.elapsedSeconds);
    line += elapsed;
    if (p.finished) line += "  完成";
    std::cout << TerminalLine(line) << "\n" << std::flush;
}

// Without --yes the user answers on the terminal; with no terminal the answer is no.
bool Confirmed(const std::string& text, bool yes) {
    std::cout << TerminalLine(text) << "\n" << std::flush;
    if (yes) return true;
    if (::isatty(STDIN_FILENO) != 1) {
        std::cerr << "没有终端可以确认：未刷机（确认无误后可加 --yes）\n";
        return false;
    }
    std::cout << "确认刷机？输入 y 继续，其他任意键取消 [y/N]: " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    return answer == "y" || answer == "Y" || answer == "yes";
}

struct FlashOptions {
    std::string package;
    std::string device;
    std::string mode;
    bool yes = false;
};

// The phone to flash among those found: the one named, or the only one in the mode needed.
std::optional<Phone> ChoosePhone(const std::vector<Phone>& phones, PhoneMode mode, const std::string& device,
                                 FlashResult& why) {
    if (!device.empty()) {
        for (const auto& phone : phones)
            if (phone.serial == device) return phone;
        why = {FlashOutcome::NoPhone, "找不到手机 " + device + "（lanyue-cli devices 列出已连接的手机）", {}};
        return std::nullopt;
    }
    std::vector<Phone> fitting;
    for (const auto& phone : phones)
        if (phone.mode == mode && phone.Usable()) fitting.push_back(phone);
    if (fitting.size() == 1) return fitting.front();
    if (fitting.empty()) {
        std::string message = mode == PhoneMode::Fastboot ? "没有找到处于 fastboot 模式的手机"
                                                          : "没有找到处于 adb 模式（已打开 USB 调试）的手机";
        for (const auto& phone : phones)
            if (mode == PhoneMode::Fastboot && phone.mode == PhoneMode::Adb && phone.Usable())
                message += "\n手机 " + phone.serial + " 处于 adb 模式，可先用 adb -s " + phone.serial +
                           " reboot bootloader 重启到 fastboot 模式";
        why = {FlashOutcome::NoPhone, message, {}};
        return std::nullopt;
    }
    std::string message = "找到多部手机，请用 --device 指定其中一部：";
    for (const auto& phone : fitting) message += "\n  " + PhoneLine(phone);
    why = {FlashOutcome::NoPhone, message, {}};
    return std::nullopt;
}

int RunFlash(const FlashOptions& options) {
    const FlashTools tools = FindFlashTools();
    const PreparedPackage package = PreparePackage(options.package);
    if (!package.verdict.Ok()) return Report(package.verdict);
    if (!package.digestText.empty()) std::cout << package.digestText << "\n";
    const bool line = package.name.kind == PackageKind::Line;
    if (FlashResult missing = RequireTool(line ? tools.fastboot : tools.adb, line ? "fastboot" : "adb");
        !missing.Ok())
        return Report(missing);

    FlashMode mode = package.defaultMode.value_or(FlashMode::KeepData);
    if (!options.mode.empty()) {
        const auto chosen = ParseFlashMode(options.mode);
        if (!line || !chosen) {
            std::cerr << "--mode 只用于线刷包：all、keep-storage 或 keep-data\n";
            return kBadInput;
        }
        if (!package.plans.count(*chosen))
            return Report(Refusal(std::string("此刷机包没有“") + InfoOf(*chosen).title + "”的刷机脚本（" +
                                  InfoOf(*chosen).script + "）"));
        mode = *chosen;
    }

    std::vector<std::string> extra;
    if (!options.device.empty() &&
        (IsFastbootNetworkSerial(options.device) || IsAdbNetworkSerial(options.device)))
        extra.push_back(options.device);
    const std::vector<Phone> phones = FindPhones(tools, extra);
    FlashResult why;
    const auto phone = ChoosePhone(phones, line ? PhoneMode::Fastboot : PhoneMode::Adb, options.device, why);
    if (!phone) return Report(why);
    if (FlashResult check = CheckPhone(package, *phone); !check.Ok()) return Report(check);

    if (!Confirmed(line ? ConfirmationText(package, mode, *phone) : CardConfirmationText(package, *phone),
                   options.yes))
        return kNotConfirmed;

    // Ctrl+C asks for a stop; the step that is running ends first (a phone is never left
    // mid-write). Only the flag is read here, so a pipe that could not be made changes nothing.
    WakePipe interrupts;
    static_cast<void>(interrupts.Open());
    FlashCallbacks callbacks;
    callbacks.progress = ShowProgress;
    callbacks.output = [](std::string_view text) {
        std::cout << "    " << TerminalLine(text) << "\n" << std::flush;
    };
    const FlashResult result =
        line ? RunLineFlash(tools, package, mode, phone->serial, callbacks, &interrupts.Interrupted())
             : RunCardFlash(tools, package, phone->serial, callbacks, &interrupts.Interrupted());
    return Report(result);
}

int RunDevices(bool json) {
    const FlashTools tools = FindFlashTools();
    if (tools.fastboot.empty() && tools.adb.empty()) return Report(RequireTool("", "fastboot"));
    const std::vector<Phone> phones = FindPhones(tools);
    if (json) {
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
    if (tools.fastboot.empty()) std::cerr << TerminalLine(RequireTool("", "fastboot").message) << "\n";
    if (tools.adb.empty()) std::cerr << TerminalLine(RequireTool("", "adb").message) << "\n";
    return 0;
}

}  // namespace

Command AddDevicesCommand(CLI::App& app) {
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
        "2 no phone or fastboot/adb missing, 4 MD5 mismatch, 5 refused, 6 a step failed on the phone");
    sub->add_option("package", options->package, "the package file")->required();
    sub->add_option("--device", options->device, "the phone's serial (required when several are connected)");
    sub->add_option("--mode", options->mode,
                    "line flash: all, keep-storage or keep-data (default: the one keeping most)")
        ->check(CLI::IsMember({"all", "keep-storage", "keep-data"}));
    sub->add_flag("--yes", options->yes, "flash without asking");
    return {sub, [options] { return RunFlash(*options); }};
}

}  // namespace lanyue::cli
