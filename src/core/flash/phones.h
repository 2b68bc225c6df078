#pragma once

#include <atomic>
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
    [[nodiscard]] bool Usable() const { return state == "fastboot" || state == "device"; }
};

[[nodiscard]] const char* ModeName(PhoneMode mode);  // "fastboot" / "adb"

// A serial of a phone reached over the network: "tcp:HOST:PORT" is a fastboot phone, "HOST:PORT"
// an adb phone. Anything else (a USB serial) is neither.
[[nodiscard]] bool IsFastbootNetworkSerial(const std::string& serial);
[[nodiscard]] bool IsAdbNetworkSerial(const std::string& serial);

// The phones in fastboot mode (`fastboot devices`) and in adb mode (`adb devices -l`), plus the
// network serials given (the Endpoints key flash_network_phones, then any the caller adds): adb
// ones are connected with `adb connect` first; a network phone that does not answer is left out.
// Every line of a listing is a phone, so two phones with one serial are both shown, each marked
// `serialShared`. Each usable phone is asked its product. A missing tool just finds no phones of
// its mode.
// Blocking; `stop` ends the listing early.
[[nodiscard]] std::vector<Phone> FindPhones(const FlashTools& tools,
                                            const std::vector<std::string>& extraSerials = {},
                                            const std::atomic<bool>* stop = nullptr);

// The serials of flash_network_phones in the active Endpoints.
[[nodiscard]] std::vector<std::string> ConfiguredNetworkPhones();

// `fastboot -s SERIAL getvar product` / `adb -s SERIAL shell getprop ro.product.device`;
// empty when the phone does not answer.
[[nodiscard]] std::string AskFastbootProduct(const FlashTools& tools, const std::string& serial,
                                             double boundSeconds = 15);
[[nodiscard]] std::string AskAdbDevice(const FlashTools& tools, const std::string& serial,
                                       double boundSeconds = 15);

// Marks the phones whose serial another phone of the same mode also reports.
void MarkSharedSerials(std::vector<Phone>& phones);

// `adb -s SERIAL reboot bootloader`: sends a phone in adb mode to fastboot mode.
[[nodiscard]] bool RebootToBootloader(const FlashTools& tools, const std::string& serial);

}  // namespace lanyue
