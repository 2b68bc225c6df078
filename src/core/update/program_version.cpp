#include "core/update/program_version.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/version.h"

namespace lanyue {
namespace {

constexpr std::string_view kFullWidthBlank = "\u3000";

// Drops spaces, ASCII and full-width (U+3000), from both ends; a tab or a line break stays, and
// makes another version.
std::string_view TrimSpacesAnyWidth(std::string_view text) {
    while (true) {
        if (text.starts_with(' '))
            text.remove_prefix(1);
        else if (text.starts_with(kFullWidthBlank))
            text.remove_prefix(kFullWidthBlank.size());
        else if (text.ends_with(' '))
            text.remove_suffix(1);
        else if (text.ends_with(kFullWidthBlank))
            text.remove_suffix(kFullWidthBlank.size());
        else
            return text;
    }
}

// The numbers of a version, each without its leading zeros (so that digit strings of any length
// compare by length, then digit by digit); nothing for a text that is not digits and single dots.
std::optional<std::vector<std::string_view>> VersionNumbers(std::string_view text) {
    std::vector<std::string_view> numbers;
    while (true) {
        const size_t dot = text.find('.');
        std::string_view number = text.substr(0, dot);
        if (number.empty()) return std::nullopt;
        for (char c : number)
            if (c < '0' || c > '9') return std::nullopt;
        while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
        numbers.push_back(number);
        if (dot == std::string_view::npos) return numbers;
        text.remove_prefix(dot + 1);
    }
}

// <0, 0 or >0 as `a` is lower than, equal to or higher than `b`.
int CompareNumbers(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string_view x = i < a.size() ? a[i] : "0";
        const std::string_view y = i < b.size() ? b[i] : "0";
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        if (const int order = x.compare(y); order != 0) return order;
    }
    return 0;
}

}  // namespace

std::string ProgramVersion() {
    return kProgramVersion;
}

bool SameVersion(std::string_view installedUtf8, std::string_view onlineUtf8) {
    return TrimSpacesAnyWidth(installedUtf8) == TrimSpacesAnyWidth(onlineUtf8);
}

UpdateStanding CompareWithOnline(std::string_view installedUtf8, std::string_view onlineUtf8) {
    if (TrimSpacesAnyWidth(onlineUtf8).empty()) return UpdateStanding::Offline;
    if (SameVersion(installedUtf8, onlineUtf8)) return UpdateStanding::UpToDate;
    const auto installed = VersionNumbers(TrimSpacesAnyWidth(installedUtf8));
    const auto online = VersionNumbers(TrimSpacesAnyWidth(onlineUtf8));
    if (installed && online && CompareNumbers(*online, *installed) > 0) return UpdateStanding::Newer;
    return UpdateStanding::Older;
}

}  // namespace lanyue
