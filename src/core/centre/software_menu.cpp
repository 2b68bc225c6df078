/*
 * Keeps the two-group software menu as constant data and hands it out as a span that stays valid
 * for the whole run.
 */
#include "core/centre/software_menu.h"

namespace lanyue {
namespace {

constexpr int kError = 16;  // OK with the error icon
constexpr int kInformation = 64;

// Installer rows carry the numbers 1 to 4. Message rows put 0 there and add a text, a title and an
// icon value.
constexpr SoftwareMenuItem kPcItems[] = {
    {"解压与压缩软件", MenuAction::Installer, 1},
    {"看图工具", MenuAction::Installer, 2},
    {"加速浏览器", MenuAction::Installer, 3},
    {"QQ电脑管家", MenuAction::Installer, 4},
    {"卡巴斯基反病毒软件", MenuAction::Message, 0, "该软件已下架，不再提供下载", "错误", kError},
};

constexpr SoftwareMenuItem kPhoneItems[] = {
    {"2345手机浏览器", MenuAction::Apk},
    {"PPVT影院", MenuAction::Message, 0, "正在开发中......", "墨川     提示你", kInformation},
};

constexpr SoftwareMenuGroup kGroups[] = {
    {"电脑必备软件", kPcItems},
    {"手机必备软件", kPhoneItems},
};

}  // namespace

std::span<const SoftwareMenuGroup> SoftwareMenuGroups() {
    return kGroups;
}

}  // namespace lanyue
