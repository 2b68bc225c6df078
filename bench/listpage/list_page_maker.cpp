/*
 * Generates list pages from a shape alone, so the same shape gives the same bytes on each run.
 * MakeListPage writes a head naming the newest version, then appends releases by rising index
 * until both the minimum count and the target size are reached, then the foot. Date, version and
 * links of a release are computed from its index, so a larger page starts with the same releases
 * as a smaller one. Text is put together in UTF-8 and converted to GB18030 as it is appended, so
 * sizes are counted in the served bytes.
 */
#include "list_page_maker.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/text/gbk.h"

namespace lanyue::bench {
namespace {

using namespace std::chrono;

// Release i (0 = newest) is a day older than the one before it, except that every fourth
// release shares its day with the previous one, as two releases of one day do.
year_month_day DateOf(size_t i) {
    // Index 3 goes back 3 - 0 = 3 days and index 4 goes back 4 - 1 = 3 days, so both fall on
    // 2013-11-19.
    const sys_days newest = sys_days{year{2013} / November / 22};
    return year_month_day{newest - days{static_cast<int>(i - i / 4)}};
}

std::string Version(const PageShape& shape, size_t i) {
    char text[32];
    const year_month_day d = DateOf(i);
    if (shape.stableVersions) {
        // Counts down as the releases get older: JLB20000.0, then JLB19999.0.
        std::snprintf(text, sizeof text, "JLB%zu.0", 20000 - i);
    } else {
        // The development line numbers its releases by date (3.11.22 for 2013-11-22), with a
        // blank after the marker; the second release of a day carries one more number.
        const int major = ((static_cast<int>(d.year()) - 2010) % 100 + 100) % 100;
        // Adding 100 before the second remainder keeps the number from going negative on long
        // pages that reach back before 2010: 2009 gives 99.
        std::snprintf(text, sizeof text, " %d.%u.%u", major, static_cast<unsigned>(d.month()),
                      static_cast<unsigned>(d.day()));
        if (i % 4 == 0 && i > 0) std::snprintf(text + std::strlen(text), 8, ".%zu", 1 + i % 7);
    }
    return text;
}

std::string Release(const PageShape& shape, size_t i, const std::string& version) {
    const year_month_day d = DateOf(i);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    std::string v = version;
    // Addresses and file names take the version without its blank; the title below needs the blank
    // between marker and version.
    if (!v.empty() && v.front() == ' ') v.erase(0, 1);
    char digest[16];
    std::snprintf(digest, sizeof digest, "%010zx", (i * 2654435761u) & 0xffffffffffu);
    const std::string title = shape.marker + version;
    const std::string folder = shape.packageHost + "/" + v + "/";
    return "<li><h3><a title=\"" + title + "\" href=\"/thread-" + std::to_string(100 + i) + ".html\">" +
           title + "</a></h3>\n<span>发布日期：" + date + " </span><span>大小：" +
           std::to_string(400 + i % 250) + "M</span>\n<p><a href=\"" + folder + "aries_images_" + v +
           "_4.1_cn.exe\">线刷完整包</a> <a href=\"" + folder + "miui_MI2_" + v + "_" + digest +
           "_4.1.zip\">卡刷完整包</a></p></li>\n";
}

}  // namespace

ListPageText MakeListPage(const PageShape& shape) {
    ListPageText page;
    const std::string latest = Version(shape, 0);
    page.text =
        Gbk("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n"
            "<title>ROM 下载</title></head>\n<body>\n"
            "<div class=\"nav\"><a href=\"/\">首页</a> &gt; <a href=\"/list-169-1.html\">ROM下载</a></div>\n"
            "<div class=\"latest\">当前最新版本：<EM>" +
            (latest.front() == ' ' ? latest.substr(1) : latest) + "</EM></div>\n<ul class=\"romlist\">\n");
    // Made before the loop, because its length counts towards the target size.
    const std::string foot = Gbk("</ul>\n<div class=\"foot\">© 小米科技</div>\n</body></html>\n");
    // With a target of 0 this stops at the minimum count. Otherwise the page ends up at or above
    // the target, by less than one release.
    for (size_t i = 0; i < shape.minReleases || page.text.size() + foot.size() < shape.targetBytes; ++i) {
        const std::string version = Version(shape, i);
        page.text += Gbk(Release(shape, i, version));
        page.versions.push_back(Gbk(version));
        ++page.releases;
    }
    page.text += foot;
    return page;
}

}  // namespace lanyue::bench
