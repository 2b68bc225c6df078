/*
 * Builds the date tag for a new program's name and the path it is saved under.
 */
#include "core/update/version_tag.h"

#include <ctime>

namespace lanyue {
namespace {

// `text` without its last `count` UTF-8 code points.
std::string DropLastCharacters(std::string text, int count) {
    // Each round strips continuation bytes (10xxxxxx), then the lead byte: "月" is E6 9C 88, so 88
    // and 9C go first, then E6. Text that runs out early ends up empty.
    for (int i = 0; i < count && !text.empty(); ++i) {
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
        if (!text.empty()) text.pop_back();  // the character's first byte
    }
    return text;
}

}  // namespace

std::string VersionTag(int month, int day) {
    return std::to_string(month) + "月" + std::to_string(day) + "日版本";
}

std::string TodayVersionTag() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0, so November is 10.
    return VersionTag(local.tm_mon + 1, local.tm_mday);
}

std::string NewProgramPath(const std::string& chosenPath, const std::string& versionTag,
                           const std::function<bool(const std::string&)>& fileExists) {
    // "/d/new.exe" becomes "/d/new" plus the tag.
    const std::string stem = DropLastCharacters(chosenPath, 4) + versionTag;
    const std::string first = stem + ".exe";
    return fileExists(first) ? stem + "1.exe" : first;
}

}  // namespace lanyue
