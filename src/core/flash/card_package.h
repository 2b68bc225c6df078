#pragma once

#include <string>

namespace lanyue {

inline constexpr const char* kUpdateBinaryEntry = "META-INF/com/google/android/update-binary";

// Empty when `path` is a zip holding META-INF/com/google/android/update-binary; otherwise why
// it is not a recovery package (Chinese).
[[nodiscard]] std::string CheckCardZip(const std::string& path);

// Whether a phone reporting `phoneDevice` (ro.product.device) may take a recovery package whose
// name carries `deviceField` (MI2, MI2S, MI2A, MI3, MI1S, HM2013022, ...), through the model
// table. Case-insensitive. False for a field the table does not know.
[[nodiscard]] bool CardDeviceMatches(const std::string& deviceField, const std::string& phoneDevice);
[[nodiscard]] bool KnownCardDevice(const std::string& deviceField);

}  // namespace lanyue
