/*
 * Finds the phones that the fastboot and adb tools can reach, and asks single phones for their
 * product and battery level or to reboot. Each question is a tool process run with a time limit,
 * whose text output is cut into trimmed lines and parsed. A full search reads both tools' listings
 * side by side, joins them into one list, marks serials that occur twice in a mode, and only then
 * questions the usable phones in parallel. The marking has to come before the questions, because a
 * shared serial does not select one phone.
 */
#include "core/flash/phones.h"

#include <algorithm>
#include <future>
#include <optional>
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
constexpr int kListSeconds = 10;
// Asking each listed phone while the list is made: a phone that is there answers at once.
constexpr int kListAskSeconds = 5;
// The connects run in parallel, so this bounds them roughly as a group: three absent phones cost
// about 5 seconds, not 15.
constexpr int kConnectSeconds = 5;

// Splits at any run of whitespace, so tab-separated and space-padded listings read alike.
std::vector<std::string> Words(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Blank lines are dropped and the rest trimmed, which lets callers test a prefix at position 0
// even when the tool indents its report.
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

// Longer than any serial or host:port; the matchers never see more.
constexpr size_t kLongestSerial = 300;

// The length is checked first because std::regex_match may recurse deeper the longer its input is.
// The host part admits colons and brackets, so IPv6 forms match; the port is checked for one to
// five digits, not for its value.
bool IsFastbootNetworkSerial(const std::string& serial) {
    if (serial.size() > kLongestSerial) return false;
    static const std::regex p(R"((tcp|udp):[A-Za-z0-9.\-\[\]:]+:[0-9]{1,5})");
    return std::regex_match(serial, p);
}

// The host part admits no colon here, so "tcp:host:5554" fails and no serial satisfies both
// matchers.
bool IsAdbNetworkSerial(const std::string& serial) {
    if (serial.size() > kLongestSerial) return false;
    static const std::regex p(R"([A-Za-z0-9.\-]+:[0-9]{1,5})");
    return std::regex_match(serial, p);
}

std::vector<std::string> ConfiguredNetworkPhones() {
    std::vector<std::string> serials;
    for (const auto& item : SplitItems(ActiveEndpoints().flashNetworkPhones, ","))
        if (auto serial = TrimBlanks(item); !serial.empty()) serials.push_back(serial);
    return serials;
}

// Keeps two outcomes apart that FindPhones relies on: nothing when the tool is missing or the
// command fails, an empty text when it succeeds without a "product:" line. From "product: abc" the
// 8 characters of the prefix are cut and "abc" remains.
std::optional<std::string> AskFastbootProduct(const FlashTools& tools, const std::string& serial,
                                              double boundSeconds) {
    if (tools.fastboot.empty()) return std::nullopt;
    const ProcessResult result =
        RunLogged({tools.fastboot, "-s", serial, "getvar", "product"}, {}, nullptr, boundSeconds);
    if (!result.Succeeded()) return std::nullopt;
    for (const auto& line : Lines(result.output))
        if (line.rfind("product:", 0) == 0) return TrimBlanks(line.substr(8));
    return std::string();
}

std::optional<std::string> AskAdbDevice(const FlashTools& tools, const std::string& serial,
                                        double boundSeconds) {
    if (tools.adb.empty()) return std::nullopt;
    const ProcessResult result = RunLogged({tools.adb, "-s", serial, "shell", "getprop", "ro.product.device"},
                                           {}, nullptr, boundSeconds);
    if (!result.Succeeded()) return std::nullopt;
    const auto lines = Lines(result.output);
    // The value is taken from the last non-blank line, so anything printed ahead of it is passed
    // over.
    return lines.empty() ? std::string() : lines.back();
}

// The first line starting with "level:" decides, and a bad value there ends the search. "  level:
// 85" gives 85; "level: 101" and "level: -1" give nothing.
std::optional<int> ReadBatteryLevel(const std::string& report) {
    for (const auto& line : Lines(report)) {
        if (line.rfind("level:", 0) != 0) continue;
        const std::string number = TrimBlanks(line.substr(6));
        // At most three characters, all digits, reach std::stoi, so it can neither throw nor
        // overflow; the largest value it sees is 999.
        if (number.empty() || number.size() > 3 ||
            number.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const int level = std::stoi(number);
        return level <= 100 ? std::optional(level) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> AskAdbBattery(const FlashTools& tools, const std::string& serial, double boundSeconds) {
    if (tools.adb.empty()) return std::nullopt;
    const ProcessResult result =
        RunLogged({tools.adb, "-s", serial, "shell", "dumpsys", "battery"}, {}, nullptr, boundSeconds);
    if (!result.Succeeded()) return std::nullopt;
    return ReadBatteryLevel(result.output);
}

// True means the adb command succeeded, not that the phone has already arrived in fastboot mode.
bool RebootToBootloader(const FlashTools& tools, const std::string& serial) {
    if (tools.adb.empty()) return false;
    return RunLogged({tools.adb, "-s", serial, "reboot", "bootloader"}, {}, nullptr, kAskSeconds).Succeeded();
}

// Each phone counts itself, hence more than 1. The flag is assigned both ways, so calling this
// again after the list has changed refreshes old marks.
void MarkSharedSerials(std::vector<Phone>& phones) {
    for (auto& phone : phones)
        phone.serialShared = std::count_if(phones.begin(), phones.end(), [&](const Phone& other) {
                                 return other.serial == phone.serial && other.mode == phone.mode;
                             }) > 1;
}

namespace {

// One listing line of `fastboot devices` or `adb devices -l`; nothing for headers and lines of
// no phone.
std::optional<Phone> ListedPhone(const std::string& line, PhoneMode mode) {
    const auto words = Words(line);
    // A phone's line needs a serial and a state. Lines starting with '*' are adb's messages about
    // its daemon. The permissions test that follows must precede the mode's own parsing, where the
    // second word would be just "no".
    if (words.size() < 2 || line.rfind("List of devices", 0) == 0 || line[0] == '*') return std::nullopt;
    // "0123456789ABCDEF	no permissions (user in plugdev group; are your udev rules wrong?); see […]"
    if (line.find("no permissions") != std::string::npos)
        return Phone{words[0], mode, kNoPermissionsState, {}};
    if (mode == PhoneMode::Fastboot) {
        if (words[1] != "fastboot") return std::nullopt;
        return Phone{words[0], mode, "fastboot", {}};
    }
    // A USB phone that is offline is kept and shown in that state; it is not usable, so it is not
    // questioned.
    if (IsAdbNetworkSerial(words[0]) && words[1] == "offline") return std::nullopt;  // a network phone gone
    return Phone{words[0], mode, words[1], {}};
}

}  // namespace

std::vector<Phone> ReadDeviceListing(const std::string& output, PhoneMode mode) {
    std::vector<Phone> phones;
    for (const auto& line : Lines(output))
        if (auto phone = ListedPhone(line, mode)) phones.push_back(std::move(*phone));
    MarkSharedSerials(phones);
    return phones;
}

std::vector<Phone> FindPhones(const FlashTools& tools, const std::vector<std::string>& extraSerials,
                              const std::atomic<bool>* stop) {
    // Extra serials already configured are skipped, so adb does not connect to them a second time.
    std::vector<std::string> network = ConfiguredNetworkPhones();
    for (const auto& serial : extraSerials)
        if (std::find(network.begin(), network.end(), serial) == network.end()) network.push_back(serial);
    // The tasks below hold references to this and to other locals, so each future must be finished
    // before the function returns. With a null `stop` it is always false.
    const std::function<bool()> stopped = [stop] { return stop && stop->load(); };

    // The two tools' listings side by side: neither waits for the other.
    auto fastbootSide = std::async(std::launch::async, [&] {
        if (tools.fastboot.empty()) return std::vector<Phone>();
        // The listing's success is not checked: if it fails, the named network phones are still
        // added.
        std::vector<Phone> found = ReadDeviceListing(
            RunLogged({tools.fastboot, "devices"}, {}, stopped, kListSeconds).output, PhoneMode::Fastboot);
        // Network phones in fastboot mode are not listed by fastboot: each one named is shown,
        // asked below like the others.
        for (const auto& serial : network)
            if (IsFastbootNetworkSerial(serial) && !Contains(found, serial, PhoneMode::Fastboot))
                found.push_back({serial, PhoneMode::Fastboot, "fastboot", {}});
        return found;
    });
    std::vector<Phone> phones;
    if (!tools.adb.empty() && !stopped()) {
        std::vector<std::future<void>> connects;
        for (const auto& serial : network)
            if (IsAdbNetworkSerial(serial))
                connects.push_back(std::async(std::launch::async, [&tools, &stopped, serial] {
                    (void)RunLogged({tools.adb, "connect", serial}, {}, stopped, kConnectSeconds);
                }));
        // Every connect has to end before the listing, since adb lists a network phone only once
        // it is connected. The connect results are dropped because the listing shows who is there.
        for (auto& connect : connects) connect.get();
        phones = ReadDeviceListing(RunLogged({tools.adb, "devices", "-l"}, {}, stopped, kListSeconds).output,
                                   PhoneMode::Adb);
    }
    std::vector<Phone> fastbootPhones = fastbootSide.get();
    phones.insert(phones.begin(), fastbootPhones.begin(), fastbootPhones.end());
    MarkSharedSerials(phones);

    // Every phone is asked at once, each with a short bound: one that does not answer is shown
    // as silent and holds up no other.
    std::vector<std::future<void>> asks;
    // The tasks keep references to elements, so the vector must not grow or be reordered until all
    // have finished. Each task writes only to its own phone. Skipped phones keep an empty product
    // with `silent` false.
    for (auto& phone : phones) {
        if (phone.serialShared || !phone.Usable()) continue;  // -s would reach either of two
        asks.push_back(std::async(std::launch::async, [&tools, &phone, &stopped] {
            // The stop is looked at only before a phone is asked; a question under way ends by its
            // own limit. An adb phone gets two in turn, so up to about 10 seconds.
            if (stopped()) return;
            const auto product = phone.mode == PhoneMode::Fastboot
                                     ? AskFastbootProduct(tools, phone.serial, kListAskSeconds)
                                     : AskAdbDevice(tools, phone.serial, kListAskSeconds);
            // An empty product alone does not mean silence: `silent` is set only when the question
            // itself failed.
            phone.product = product.value_or("");
            phone.silent = !product;
            if (product && phone.mode == PhoneMode::Adb)
                phone.batteryPercent = AskAdbBattery(tools, phone.serial, kListAskSeconds);
        }));
    }
    for (auto& ask : asks) ask.get();
    return phones;
}

}  // namespace lanyue
