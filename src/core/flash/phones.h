#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "core/flash/flash_tools.h"

namespace lanyue {

enum class PhoneMode { Fastboot, Adb };

struct Phone {
    std::string serial;  // as fastboot -s / adb -s take it: USB serial, tcp:HOST:PORT, HOST:PORT
    PhoneMode mode = PhoneMode::Fastboot;
    std::string state;    // adb's state word (device, unauthorized, offline, recovery); "fastboot"
    std::string product;  // getvar product / getprop ro.product.device; empty when it did not answer
    // Another phone in the same mode reports the same serial (cheap phones share one): `-s` cannot
    // tell them apart, so neither may be flashed.
    bool serialShared = false;
    // Listed, but it did not answer when asked its product (not the same as answering none).
    bool silent = false;
    // The battery level a phone in adb mode reports (dumpsys battery); nothing when unknown.
    std::optional<int> batteryPercent;
    [[nodiscard]] bool Usable() const { return state == "fastboot" || state == "device"; }
};

[[nodiscard]] const char* ModeName(PhoneMode mode);  // "fastboot" / "adb"

// The state of a phone the tools list without the right to open its USB device, and what the
// user does about it.
inline constexpr const char* kNoPermissionsState = "no permissions";
inline constexpr const char* kNoPermissionsFix =
    "没有权限访问这部手机的 USB 设备：请安装 android-sdk-platform-tools-common（其中有 Android 手机的 udev "
    "规则：sudo apt install android-sdk-platform-tools-common），把自己加入 plugdev 组（sudo usermod -aG "
    "plugdev $USER，然后注销并重新登录），再重新插拔手机";

// A serial of a phone reached over the network: "tcp:HOST:PORT" is a fastboot phone, "HOST:PORT"
// an adb phone. Anything else (a USB serial) is neither.
[[nodiscard]] bool IsFastbootNetworkSerial(const std::string& serial);
[[nodiscard]] bool IsAdbNetworkSerial(const std::string& serial);

// The phones in fastboot mode (`fastboot devices`) and in adb mode (`adb devices -l`), plus the
// network serials given (the Endpoints key flash_network_phones, then any the caller adds): adb
// ones are connected with `adb connect` first (all at once). Every line of a listing is a phone,
// so two phones with one serial are both shown, each marked `serialShared`; one listed with "no
// permissions" is shown in that state (kNoPermissionsFix says what to do). Every usable phone is
// asked its product at the same time, each with a short bound; one that does not answer is
// `silent`. A missing tool just finds no phones of its mode.
// Blocking; `stop` ends the listing early.
[[nodiscard]] std::vector<Phone> FindPhones(const FlashTools& tools,
                                            const std::vector<std::string>& extraSerials = {},
                                            const std::atomic<bool>* stop = nullptr);

// The phones of one `fastboot devices` or `adb devices -l` listing, shared serials marked.
[[nodiscard]] std::vector<Phone> ReadDeviceListing(const std::string& output, PhoneMode mode);

// The serials of flash_network_phones in the active Endpoints.
[[nodiscard]] std::vector<std::string> ConfiguredNetworkPhones();

// `fastboot -s SERIAL getvar product` / `adb -s SERIAL shell getprop ro.product.device`;
// nothing when the phone does not answer, an empty text when it answers without a product.
[[nodiscard]] std::optional<std::string> AskFastbootProduct(const FlashTools& tools,
                                                            const std::string& serial,
                                                            double boundSeconds = 15);
[[nodiscard]] std::optional<std::string> AskAdbDevice(const FlashTools& tools, const std::string& serial,
                                                      double boundSeconds = 15);

// Marks the phones whose serial another phone of the same mode also reports.
void MarkSharedSerials(std::vector<Phone>& phones);

// `adb -s SERIAL shell dumpsys battery`'s level (0-100); nothing when the phone does not tell.
[[nodiscard]] std::optional<int> AskAdbBattery(const FlashTools& tools, const std::string& serial,
                                               double boundSeconds = 15);
// The level in a `dumpsys battery` report.
[[nodiscard]] std::optional<int> ReadBatteryLevel(const std::string& report);

// `adb -s SERIAL reboot bootloader`: sends a phone in adb mode to fastboot mode.
[[nodiscard]] bool RebootToBootloader(const FlashTools& tools, const std::string& serial);

}  // namespace lanyue
