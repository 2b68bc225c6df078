/*
 * Finds both tools in PATH without failing: a missing one stays an empty path until RequireTool
 * turns it into a ToolMissing result with the install command.
 */
#include "core/flash/flash_tools.h"

#include "core/flash/process_runner.h"

namespace lanyue {

FlashTools FindFlashTools() {
    FlashTools tools;
    tools.fastboot = FindInPath("fastboot").value_or("");
    tools.adb = FindInPath("adb").value_or("");
    return tools;
}

FlashResult RequireTool(const std::string& path, const char* name) {
    if (!path.empty()) return {};
    return {FlashOutcome::ToolMissing,
            std::string("未找到 ") + name + "：请先安装 Debian 的 " + name + " 软件包（sudo apt install " +
                name + "）",
            {}};
}

}  // namespace lanyue
