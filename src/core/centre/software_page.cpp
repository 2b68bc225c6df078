/*
 * Looks up keyed values on the software page, with keys given in UTF-8 and searched for in
 * GB18030. SoftwarePageKeys gathers the keys from the board's entries, GbKeys keeps their
 * converted forms, and SoftwarePageValue cuts out the text behind one.
 */
#include "core/centre/software_page.h"

#include <map>

#include "core/centre/software_entries.h"
#include "core/text/cutters.h"
#include "core/text/gbk.h"

namespace lanyue {
namespace {

const char* const kNoticeKey = "公告栏：";
const char* const kValueEnd = "--";

// GB18030 forms of every key, converted once.
const std::map<std::string, std::string, std::less<>>& GbKeys() {
    // Built on the first lookup, once even with several threads, and only read afterwards. emplace
    // keeps one entry for a key that appears twice.
    static const std::map<std::string, std::string, std::less<>> keys([] {
        std::map<std::string, std::string, std::less<>> map;
        for (const std::string& key : SoftwarePageKeys()) map.emplace(key, Gbk(key));
        return map;
    }());
    return keys;
}

}  // namespace

std::string SoftwarePageValue(const std::string& pageText, std::string_view utf8Key) {
    if (utf8Key.empty()) return {};
    const auto& keys = GbKeys();
    const auto known = keys.find(utf8Key);
    // A key outside the map still works; it is converted on each call.
    return TextAfterMarker(pageText, known != keys.end() ? known->second : Gbk(utf8Key), kValueEnd);
}

std::string CutSoftwareNotice(const std::string& pageText) {
    return SoftwarePageValue(pageText, kNoticeKey);
}

std::vector<std::string> SoftwarePageKeys() {
    std::vector<std::string> keys{kNoticeKey};
    for (const SoftwareGroup& group : SoftwareGroups()) {
        for (const SoftwareEntry& entry : group.entries) {
            if (entry.kind != SoftwareEntryKind::Page) continue;
            keys.emplace_back(entry.addressKey);
            keys.emplace_back(entry.fileNameKey);
        }
    }
    return keys;
}

}  // namespace lanyue
