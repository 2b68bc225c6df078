#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lanyue {

// The software page: keyed text in the same format as the update page. Every value the
// centre reads ends at "--".

// The value of `utf8Key` on the page: the text after its first occurrence up to the next
// "--"; empty when either is missing.
[[nodiscard]] std::string SoftwarePageValue(const std::string& pageText, std::string_view utf8Key);

// The notice line at the foot of the centre: "公告栏：" up to "--".
[[nodiscard]] std::string CutSoftwareNotice(const std::string& pageText);

// Every key the centre reads from the page (UTF-8): the notice, then each page entry's
// address and file-name keys in board order.
[[nodiscard]] std::vector<std::string> SoftwarePageKeys();

}  // namespace lanyue
