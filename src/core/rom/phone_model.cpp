/*
 * Holds the fixed table of phone models and the small text sets for channels and flash kinds.
 * MakeCatalogue builds the six records once, on the first call of PhoneModels, and the two Find
 * functions search that table and return pointers into it. The table is constant and lives until
 * the program ends, so those pointers can be kept. Other code recognises a catalogue model by its
 * address, so pass records by reference rather than copying them.
 */
#include "core/rom/phone_model.h"

#include "core/text/strings.h"

namespace lanyue {
namespace {

// The notice of the four 小米 windows is indented; the 红米 windows start at the edge.
constexpr const char* kIndent = "    ";
constexpr const char* kNoticeHead = "以上ROM 适合以下机型，请刷机前仔细核对";

// Returns the heading and the model lines, both indented. The indent goes in after each "\n",
// which leaves the "\r\n" pairs whole: "A\r\nB" becomes "    A\r\n    B" with kIndent.
std::array<std::string, 2> Notice(const char* indent, const std::string& modelLines) {
    std::string indented = indent;
    for (char c : modelLines) {
        indented += c;
        if (c == '\n') indented += indent;
    }
    return {std::string(indent) + kNoticeHead, indented};
}

// The position of a record matters: the converted texts in TextsOf are stored under the same
// index.
std::array<PhoneModel, 6> MakeCatalogue() {
    std::array<PhoneModel, 6> m;

    m[0].id = "mi1";
    m[0].name = "小米1";
    m[0].caption = "小米1/小米1S";
    m[0].width = 660;
    m[0].height = 383;
    // In the two-element arrays per channel, the development value comes first and the stable one
    // second, following the values of RomChannel.
    m[0].listPath = {"/list-169-1-1-1-1-1", "/list-169-1-1-1-1-2"};
    // The version is whatever follows the marker up to the next quote, so the blank that ends the
    // stable marker belongs to it; without it versions would start with a blank.
    m[0].titleMarker = {"小米手机1/1S MIUI V5", "小米手机1/1S固件更新MIUI M1稳定版 "};
    // First part of the information-page keys. With channel letter, column and field it gives, for
    // example, "小米1或1S开第一列线刷下载地址：".
    m[0].keyPrefix = "小米1或1S";
    // Ends the address and file name values of the stable channel; versions and the development
    // channel use "--" whatever stands here.
    m[0].stableFileKeyEnd = "-";
    m[0].notice = Notice(kIndent,
                         "适用机型：小米手机1S、小米手机标准版 MI-one Plus、小米手机联通版 MI-one\r\n"
                         "Plus CU、小米手机 电信版 MI-one Plus C1、小米手机电信定制版 MI-one\r\n"
                         "Plus C1 CDMA、小米手机青春版 MI-one");
    m[0].entrySource = EntrySource::ListPage;
    m[0].clearsMissing = {true, true};
    m[0].noRomMessage = {false, false};
    m[0].cardDeviceFields = {"MI1S"};
    m[0].deviceNames = {"mione_plus", "mione"};

    m[1].id = "mi2";
    m[1].name = "小米2";
    m[1].caption = "小米2/小米2S";
    m[1].width = 668;
    m[1].height = 388;
    m[1].listPath = {"/list-169-1-3-1-1-1", "/list-169-1-3-1-1-2"};
    m[1].titleMarker = {"小米手机2/2S MIUI V5", "小米手机2/2S MIUI V5稳定版 "};
    m[1].keyPrefix = "小米2或2S";
    m[1].stableFileKeyEnd = "--";
    m[1].notice = Notice(kIndent, "适用机型：小米手机2、小米手机2S");
    m[1].entrySource = EntrySource::ListPage;
    m[1].clearsMissing = {false, false};
    m[1].noRomMessage = {false, false};
    // Either field leads to this one record, so packages for both variants count as the same
    // model.
    m[1].cardDeviceFields = {"MI2", "MI2S"};
    m[1].deviceNames = {"aries"};

    m[2].id = "mi2a";
    m[2].name = "小米2A";
    m[2].caption = "小米2A";
    m[2].width = 659;
    m[2].height = 380;
    m[2].listPath = {"/list-169-1-5-1-1-1", "/list-169-1-5-1-1-2"};
    m[2].titleMarker = {"小米手机2A MIUI V5", "小米手机2A MIUI V5稳定版 "};
    m[2].keyPrefix = "小米2A";
    m[2].stableFileKeyEnd = "-";
    m[2].notice = Notice(kIndent, "适用机型：小米手机2A");
    m[2].entrySource = EntrySource::ListPage;
    m[2].clearsMissing = {false, false};
    m[2].noRomMessage = {false, false};
    m[2].cardDeviceFields = {"MI2A"};
    m[2].deviceNames = {"taurus"};

    m[3].id = "mi3";
    m[3].name = "小米3";
    m[3].caption = "小米3";
    m[3].width = 661;
    m[3].height = 380;
    m[3].listPath = {"/list-169-1-7-10-1-1", "/list-169-1-7-10-1-2"};
    m[3].titleMarker = {"小米手机3 MIUI V5", "小米手机3 MIUI V5稳定版 "};
    m[3].keyPrefix = "小米3";
    m[3].stableFileKeyEnd = "-";
    m[3].notice = Notice(kIndent, "适用机型：小米手机3");
    m[3].entrySource = EntrySource::ListPage;
    m[3].clearsMissing = {true, true};
    // Only the stable channel swaps its latest line for the no-ROM message, and only when the list
    // page yields no first release.
    m[3].noRomMessage = {false, true};
    m[3].emptiesDatesOnTabChange = true;
    m[3].shrinksAfter5s = true;
    m[3].cardDeviceFields = {"MI3"};
    m[3].deviceNames = {"cancro", "pisces"};

    m[4].id = "redmi-cm";
    m[4].name = "红米";
    m[4].caption = "红米手机（移动）";
    m[4].width = 657;
    m[4].height = 378;
    m[4].listPath = {"/list-169-1-6-1-1-1", "/list-169-1-6-1-1-2"};
    // The development marker can be empty because an InfoPage model takes its entries from keys,
    // and only its stable channel searches the page for titles.
    m[4].titleMarker = {"", "红米手机 MIUI V5稳定版 "};
    m[4].keyPrefix = "红米";
    m[4].stableFileKeyEnd = "-";
    m[4].notice = Notice("", "适用机型：红米手机");
    m[4].entrySource = EntrySource::InfoPage;
    m[4].clearsMissing = {true, true};
    // For an InfoPage model the message appears when none of the four columns has a version.
    m[4].noRomMessage = {true, false};
    m[4].redmi = true;
    // The 红米 packages carry the model number; its phones report the same as their device.
    m[4].cardDeviceFields = {"HM2013022"};
    m[4].deviceNames = {"hm2013022"};

    // Copies the finished record, so m[4] must be complete by now. Name, size, markers, notice and
    // flags carry over; a later change to one of those in m[4] changes this model too.
    m[5] = m[4];
    m[5].id = "redmi-cu";
    m[5].caption = "红米手机（联通）";
    m[5].listPath = {"/list-169-1-6-11-1-1", "/list-169-1-6-11-1-2"};
    m[5].keyPrefix = "红米联通";
    m[5].cardDeviceFields = {"HM2013023"};
    m[5].deviceNames = {"hm2013023"};
    return m;
}

}  // namespace

const std::array<PhoneModel, 6>& PhoneModels() {
    static const std::array<PhoneModel, 6> catalogue = MakeCatalogue();
    return catalogue;
}

// The id must match exactly, case included; an unknown id gives null.
const PhoneModel* FindPhoneModel(const std::string& id) {
    for (const auto& model : PhoneModels())
        if (model.id == id) return &model;
    return nullptr;
}

// Both sides are lower-cased and compared whole: "mi2s" finds the 小米2 record, while "MI2A" does
// not match its "MI2".
const PhoneModel* FindModelByCardDevice(const std::string& deviceField) {
    const std::string field = AsciiLower(deviceField);
    for (const auto& model : PhoneModels())
        for (const auto& known : model.cardDeviceFields)
            if (AsciiLower(known) == field) return &model;
    return nullptr;
}

const ChannelInfo& ChannelOf(RomChannel channel) {
    static const ChannelInfo development{"最新开发版：", "开", "开发", "开发版"};
    static const ChannelInfo stable{"最新稳定版：", "稳", "稳定", "稳定版"};
    // Any value other than Development gets the stable texts.
    return channel == RomChannel::Development ? development : stable;
}

const FlashKindInfo& KindOf(FlashKind kind) {
    static const FlashKindInfo line{".exe", "*.exe|*.*.exe", "exe", "线"};
    static const FlashKindInfo card{".zip", "*.zip|*.*.zip", "zip", "卡"};
    return kind == FlashKind::Line ? line : card;
}

}  // namespace lanyue
