#pragma once

#include <array>
#include <string>
#include <vector>

namespace lanyue {

enum class RomChannel { Development = 0, Stable = 1 };  // value = tab index
enum class FlashKind { Line = 0, Card = 1 };
enum class EntrySource { ListPage, InfoPage };

// All texts are UTF-8 here (they are converted where they meet page text).
struct PhoneModel {
    std::string id;       // command-line id: mi1 mi2 mi2a mi3 redmi-cm redmi-cu
    std::string name;     // used in control names: 小米1, 小米2, 小米2A, 小米3, 红米
    std::string caption;  // window caption
    int width = 0;
    int height = 0;
    std::array<std::string, 2> listPath;     // per RomChannel
    std::array<std::string, 2> titleMarker;  // per RomChannel; empty where the page is never walked
    std::string keyPrefix;
    std::string stableFileKeyEnd;
    std::array<std::string, 2> notice;  // the first line, then the model line(s) joined by "\r\n"
    EntrySource entrySource = EntrySource::ListPage;
    std::array<bool, 2> clearsMissing{};
    std::array<bool, 2> noRomMessage{};
    // How its window differs from the others: a 红米 window stays in view while a package
    // downloads (the 小米 ones step aside); the 小米3 window empties its date labels when the
    // tab changes and shrinks five seconds after it opens.
    bool redmi = false;
    bool emptiesDatesOnTabChange = false;
    bool shrinksAfter5s = false;
    // Flashing: the DEVICE fields of the model's recovery package names (miui_<DEVICE>_...) and
    // the names its phones report as ro.product.device / fastboot's product (lower case).
    std::vector<std::string> cardDeviceFields;
    std::vector<std::string> deviceNames;
};

// The six models, in main-window order: 小米1/1S, 小米2/2S, 小米2A, 小米3, 红米（移动）, 红米（联通）.
[[nodiscard]] const std::array<PhoneModel, 6>& PhoneModels();
[[nodiscard]] const PhoneModel* FindPhoneModel(const std::string& id);
// The model whose recovery packages carry `deviceField` (case-insensitive); null when none does.
[[nodiscard]] const PhoneModel* FindModelByCardDevice(const std::string& deviceField);

struct ChannelInfo {
    std::string latestPrefix;  // "最新开发版：" / "最新稳定版："
    std::string keyLetter;     // 开 / 稳
    std::string word;          // 开发 / 稳定 (control names)
    std::string tabCaption;    // 开发版 / 稳定版
};
[[nodiscard]] const ChannelInfo& ChannelOf(RomChannel channel);

struct FlashKindInfo {
    std::string fileEnd;  // ".exe" / ".zip"
    std::string filter;   // "*.exe|*.*.exe" / "*.zip|*.*.zip"
    std::string suffix;   // "exe" / "zip"
    std::string word;     // 线 / 卡 (control names)
};
[[nodiscard]] const FlashKindInfo& KindOf(FlashKind kind);

}  // namespace lanyue
