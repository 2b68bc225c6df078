#pragma once

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "core/rom/rom_entry.h"
#include "core/text/gbk.h"

namespace lanyue {

// Failure output in readable UTF-8.
inline void PrintTo(const RomEntry& e, std::ostream* os) {
    *os << "{" << Gb18030ToUtf8(e.version) << " | " << Gb18030ToUtf8(e.date) << " | "
        << Gb18030ToUtf8(e.lineUrl) << " | " << Gb18030ToUtf8(e.lineFile) << " | " << Gb18030ToUtf8(e.cardUrl)
        << " | " << Gb18030ToUtf8(e.cardFile) << "}";
}

namespace test {

// An entry from UTF-8 texts.
inline RomEntry Entry(const std::string& version, const std::string& date, const std::string& lineUrl,
                      const std::string& lineFile, const std::string& cardUrl, const std::string& cardFile) {
    return {Gbk(version), Gbk(date), Gbk(lineUrl), Gbk(lineFile), Gbk(cardUrl), Gbk(cardFile)};
}

// One release as the official list pages lay it out (UTF-8).
inline std::string Release(const std::string& marker, const std::string& version, const std::string& date,
                           const std::string& exe, const std::string& zip) {
    return "<li><h3><a title=\"" + marker + version + "\" href=\"/t.html\">" + marker + version +
           "</a></h3>\n<span>发布日期：" + date + " </span>\n<p><a href=\"" + exe +
           "\">线刷完整包</a> <a href=\"" + zip + "\">卡刷完整包</a></p></li>\n";
}

// A list page (UTF-8) around the given releases, with the latest version in <em>.
inline std::string ListPage(const std::string& latest, const std::string& releases) {
    return "<html><body><div class=\"latest\">当前最新版本：<em>" + latest + "</em></div>\n<ul>\n" +
           releases + "</ul>\n<div class=\"foot\">小米科技</div></body></html>\n";
}

inline std::string FixturePage(const std::string& name) {
    auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "rom" / name;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace test
}  // namespace lanyue
