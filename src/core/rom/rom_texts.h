#pragma once

#include <array>
#include <string>

#include "core/rom/phone_model.h"

namespace lanyue {

// GB18030 forms of the texts the walk and the fallback search in page text.
namespace walk {
inline const std::string kQuote = "\"";
inline const std::string kLink = "<a href=\"";
inline const std::string kBareLink = "<a href=";
inline const std::string kParagraphLink = "<p><a href=\"";
}  // namespace walk

[[nodiscard]] const std::string& DateKey();                         // 发布日期：
[[nodiscard]] const std::string& LatestPrefix(RomChannel channel);  // 最新开发版： / 最新稳定版：
[[nodiscard]] const std::string& NoRomMessage();  // 抱歉，没有符合条件的ROM包下载

enum class EntryField { Version, LineUrl, LineFile, CardUrl, CardFile };

// One information-page key of a model with the end marker of its value.
struct InfoKey {
    std::string key;
    std::string end;
};

// The model's texts in GB18030, converted once for each catalogue model.
struct ModelTexts {
    std::array<std::string, 2> titleMarker;                     // per RomChannel
    std::array<std::array<std::array<InfoKey, 5>, 4>, 2> keys;  // [channel][column][EntryField]
};
[[nodiscard]] const ModelTexts& TextsOf(const PhoneModel& model);

}  // namespace lanyue
