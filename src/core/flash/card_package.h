#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lanyue {

inline constexpr const char* kUpdateBinaryEntry = "META-INF/com/google/android/update-binary";
inline constexpr const char* kUpdaterScriptEntry = "META-INF/com/google/android/updater-script";

// What a recovery package holds, as far as the checks need it.
struct CardZip {
    std::string refusal;  // empty when it is a zip holding the update-binary; otherwise why not (Chinese)
    // The devices its updater-script asserts (getprop("ro.product.device") == "aries" || ...);
    // empty when it has no such assert.
    std::vector<std::string> assertedDevices;
};

// Reads the zip at `path`: whether it holds META-INF/com/google/android/update-binary, and the
// devices its updater-script allows.
[[nodiscard]] CardZip ReadCardZip(const std::string& path);

// The devices an updater-script asserts: every "X" of getprop("ro.product.device") == "X" and
// getprop("ro.build.product") == "X", once each, in order.
[[nodiscard]] std::vector<std::string> AssertedDevices(std::string_view updaterScript);

// Whether the zip at `path` is a recovery package (holds the update-binary); reads only the zip's
// directory, so it is quick on a package of hundreds of megabytes.
[[nodiscard]] bool IsCardZip(const std::string& path);

// Whether a phone reporting `phoneDevice` (ro.product.device) may take a recovery package whose
// name carries `deviceField` (MI2, MI2S, MI2A, MI3, MI1S, HM2013022, ...), through the model
// table. Case-insensitive. False for a field the table does not know.
[[nodiscard]] bool CardDeviceMatches(const std::string& deviceField, const std::string& phoneDevice);
[[nodiscard]] bool KnownCardDevice(const std::string& deviceField);

}  // namespace lanyue
