#pragma once

#include <span>

namespace lanyue {

enum class MenuAction {
    Installer,  // downloads and runs installer `installer` (1..4)
    Apk,        // downloads and opens the Android browser package
    Message,    // a message box only
};

// One item of the main window's roll-down software menu. Texts are UTF-8.
struct SoftwareMenuItem {
    const char* caption;
    MenuAction action;
    int installer = 0;
    const char* message = "";  // Message: text, title and the message-box flags
    const char* messageTitle = "";
    int messageFlags = 0;
};

struct SoftwareMenuGroup {
    const char* title;
    std::span<const SoftwareMenuItem> items;
};

// "电脑必备软件" (four installers and the withdrawn antivirus), then "手机必备软件".
[[nodiscard]] std::span<const SoftwareMenuGroup> SoftwareMenuGroups();

}  // namespace lanyue
