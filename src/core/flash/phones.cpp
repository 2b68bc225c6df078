#include "core/flash/phones.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include "core/config/endpoints.h"
#include "core/flash/logged_command.h"
#include "core/text/strings.h"

namespace lanyue {
namespace {

// A phone that is listed answers at once; these bound a phone that went away meanwhile
// (fastboot then waits for it for good).
constexpr int kAskSeconds = 15;
constexpr int kListSeconds = 20;

std::vector<std::string> Words(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (const auto& raw : SplitItems(text, "\n"))
        if (auto line = TrimBlanks(raw); !line.empty()) lines.push_back(line);
    return lines;
}

bool Contains(const std::vector<Phone>& phones, const std::string& serial, PhoneMode mode) {
    return std::any_of(phones.begin(), phones.end(),
                       [&](const Phone& p) { return p.serial == serial && p.mode == mode; });
}

}  // namespace

const char* ModeName(PhoneMode mode) {
    return mode == PhoneMode::Fastboot ? "fastboot" : "adb";
}

bool IsFastbootNetworkSerial(const std::string& serial) {
    static const std::regex& p = *new std::regex(R"((tcp|udp):[A-Za-z0-9.\-\[\]:]+:[0-9]{1,5})");
    return std::regex_match(serial, p);
}

bool IsAdbNetworkSerial(const std::string& serial) {
    static const std::regex& p = *new std::regex(R"([A-Za-z0-9.\-]+:[0-9]{1,5})");
    return std::regex_match(serial, p);
}

std::vector<std::string> ConfiguredNetworkPhones() {
    std::vector<std::string> serials;
    for (const auto& item : SplitItems(ActiveEndpoints().flashNetworkPhones, ","))
        if (auto serial = TrimBlanks(item); !serial.empty()) serials.push_back(serial);
    return serials;
}

std::string AskFastbootProduct(const FlashTools& tools, const std::string& serial, double boundSeconds) {
    if (tools.fastboot.empty()) return {};
    const ProcessResult result =
        RunLogged({tools.fastboot, "-s", serial, "getvar", "product"}, {}, nullptr, boundSeconds);
    if (!result.Succeeded()) return {};
    for (const auto& line : Lines(result.output))
        if (line.rfind("product:", 0) == 0) return TrimBlanks(line.substr(8));
    return {};
}

std::string AskAdbDevice(const FlashTools& tools, const std::string& serial, double boundSeconds) {
    if (tools.adb.empty()) return {};
    const ProcessResult result = RunLogged({tools.adb, "-s", serial, "shell", "getprop", "ro.product.device"},
                                           {}, nullptr, boundSeconds);
    if (!result.Succeeded()) return {};
    const auto lines = Lines(result.output);
    return lines.empty() ? std::string() : lines.back();
}

bool RebootToBootloader(const FlashTools& tools, const std::string& serial) {
    if (tools.adb.empty()) return false;
    return RunLogged({tools.adb, "-s", serial, "reboot", "bootloader"}, {}, nullptr, kAskSeconds).Succeeded();
}

void MarkSharedSerials(std::vector<Phone>& phones) {
    for (auto& phone : phones)
        phone.serialShared = std::count_if(phones.begin(), phones.end(), [&](const Phone& other) {
                                 return other.serial == phone.serial && other.mode == phone.mode;
                             }) > 1;
}

std::vector<Phone> FindPhones(const FlashTools& tools, const std::vector<std::string>& extraSerials,
                              const std::atomic<bool>* stop) {
    std::vector<std::string> network = ConfiguredNetworkPhones();
    for (const auto& serial : extraSerials)
        if (std::find(network.begin(), network.end(), serial) == network.end()) network.push_back(serial);
    const std::function<bool()> stopped = [stop] { return stop && stop->load(); };

    std::vector<Phone> phones;
    if (!tools.fastboot.empty()) {
        const ProcessResult listing = RunLogged({tools.fastboot, "devices"}, {}, stopped, kListSeconds);
        for (const auto& line : Lines(listing.output)) {
            const auto words = Words(line);
            if (words.size() >= 2 && words[1] == "fastboot")
                phones.push_back({words[0], PhoneMode::Fastboot, "fastboot", {}});
        }
        for (const auto& serial : network) {
            if (stopped()) break;
            if (!IsFastbootNetworkSerial(serial) || Contains(phones, serial, PhoneMode::Fastboot)) continue;
            // A network phone counts only when it answers.
            std::string product = AskFastbootProduct(tools, serial);
            if (!product.empty()) phones.push_back({serial, PhoneMode::Fastboot, "fastboot", product});
        }
    }
    if (!tools.adb.empty() && !stopped()) {
        for (const auto& serial : network)
            if (IsAdbNetworkSerial(serial) && !stopped())
                (void)RunLogged({tools.adb, "connect", serial}, {}, stopped, kAskSeconds);
        const ProcessResult listing = RunLogged({tools.adb, "devices", "-l"}, {}, stopped, kListSeconds);
        for (const auto& line : Lines(listing.output)) {
            const auto words = Words(line);
            if (words.size() < 2 || line.rfind("List of devices", 0) == 0 || line[0] == '*') continue;
            if (IsAdbNetworkSerial(words[0]) && words[1] == "offline")
                continue;  // a network phone not answering
            phones.push_back({words[0], PhoneMode::Adb, words[1], {}});
        }
    }
    MarkSharedSerials(phones);
    for (auto& phone : phones) {
        if (stopped()) break;
        if (phone.serialShared) continue;  // asking by -s would reach either of them
        if (!phone.product.empty() || !phone.Usable()) continue;
        phone.product = phone.mode == PhoneMode::Fastboot ? AskFastbootProduct(tools, phone.serial)
                                                          : AskAdbDevice(tools, phone.serial);
    }
    return phones;
}

}  // namespace lanyue
