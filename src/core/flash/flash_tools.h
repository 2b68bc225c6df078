#pragma once

#include <string>

#include "core/flash/flash_result.h"

namespace lanyue {

// Android's platform tools as Debian packages them (`fastboot`, `adb`), found in PATH.
struct FlashTools {
    std::string fastboot;  // full path; empty when not installed
    std::string adb;       // full path; empty when not installed
};

[[nodiscard]] FlashTools FindFlashTools();

// ToolMissing naming the package to install when `path` is empty; Done otherwise.
[[nodiscard]] FlashResult RequireTool(const std::string& path, const char* name);

}  // namespace lanyue
