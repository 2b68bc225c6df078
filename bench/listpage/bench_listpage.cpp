// The list-page benchmark: the walk of a ROM list page and the model window's fill, on a page
// of about 5 MB next to a page of the fixture's size and next to plain scans of the same bytes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/rom/phone_model.h"
#include "core/rom/rom_entry.h"
#include "core/text/gbk.h"
#include "list_page_maker.h"
#include "timing.h"
#ifdef LANYUE_BENCH_WINDOW
#include "window_fill.h"
#endif

namespace lanyue::bench {
namespace {

// Decimal megabytes, as the printed header says. It is a double, so dividing a byte count by it
// keeps the fraction.
constexpr double kMB = 1e6;
// No blank at the end here, because the generated development versions bring their own leading
// blank. The stable versions have none, so the marker below ends with one.
const char* const kDevelopmentMarker = "小米手机2/2S MIUI V5";
const char* const kRedmiStableMarker = "红米手机 MIUI V5稳定版 ";

// The peer: one removal pass done the plain way, std::string_view::find for the text and the
// pieces between its occurrences copied out. The walk makes about twenty such passes over
// the whole page by design, each also stepping over double-byte characters.
size_t PlainRemovalPass(std::string_view page, std::string_view text) {
    std::string out;
    // The result can't be longer than the page, so one reservation keeps reallocation out of the
    // measured time.
    out.reserve(page.size());
    size_t start = 0;
    // The text must not be empty: find would return start again and again, and the loop would not
    // end.
    for (size_t at = page.find(text); at != std::string_view::npos; at = page.find(text, start)) {
        out.append(page.substr(start, at - start));
        start = at + text.size();
    }
    // The tail after the last occurrence, or the whole page when the text does not occur.
    out.append(page.substr(start));
    return out.size();
}

// memchr over the page: how fast the machine reads these bytes at all.
size_t CountLines(std::string_view page) {
    size_t lines = 0;
    // The length handed to memchr shrinks as p moves on. After a newline in the last byte it is 0,
    // memchr returns null and the loop ends. A last line without a newline is not counted.
    for (const char* p = page.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', page.size() - (p - page.data())))) != nullptr;
         ++p)
        ++lines;
    return lines;
}

std::string Utf8(const std::string& gb) {
    return Gb18030ToUtf8(gb);
}

// The information page of the two 红米 models: the stable columns' versions and packages.
std::string RedmiInfoPage(const ListPageText& page) {
    const char* const columns[] = {"第一列", "第二列", "第三列", "第四列"};
    std::string info;
    // Reads the four newest versions, so the page needs at least four releases; the shapes used
    // here ask for five.
    for (int c = 0; c < 4; ++c) {
        const std::string v = Utf8(page.versions[static_cast<size_t>(c)]);
        const std::string key = std::string("红米稳") + columns[c];
        info += key + "周期和更新日期：" + v + "--" + key + "线刷下载地址：http://dl.example.com/images_" +
                v + ".exe-" + key + "线刷文件名：images_" + v + "-" + key +
                "卡刷下载地址：http://dl.example.com/miui_" + v + ".zip-" + key + "卡刷文件名：miui_" + v +
                "-";
    }
    // Converted in one go at the end, because the list page it is used with is GB18030 too.
    return Gbk(info);
}

// One further walk to time. The model and the page are borrowed and must outlive the case; the
// information page is held by value and stays empty where the walk has none.
struct WalkCase {
    const char* name;
    const PhoneModel* model;
    RomChannel channel;
    const std::string* page;
    std::string info;
};

// Times the development walk on growing pages, then the plain scans on the largest of them, then
// the two stable cases and, if built in, the window. Returns 1 when a larger page yields other
// releases than the small one, since the times would then compare different work.
int Run(int argc, char** argv) {
    int rounds = 5;
    double targetMB = 5.0;
    // Stops one short of the end, so an option always has a value behind it; an option given last
    // is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        // At least one round, because the median is read out of the list of rounds. A value that
        // is no number counts as 0 and becomes 1.
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--mb") == 0) targetMB = std::atof(argv[i + 1]);
    }
    const PhoneModel& mi2 = *FindPhoneModel("mi2");
    const PhoneModel& redmi = *FindPhoneModel("redmi-cm");
    PageShape shape{kDevelopmentMarker, false, "http://bigota.example.com", 0, 5};

    std::printf("list page benchmark, median of %d rounds (1 MB = 10^6 bytes)\n\n", rounds);
    std::printf(
        "the walk (FillChannelFromPage: latest line, first-release check, ListPageWalk), 小米2/2S "
        "development:\n");
    std::printf("  %-28s%12s%10s%12s%11s\n", "page", "size", "releases", "walk", "MB/s");
    // The last and largest page outlives the loop together with its walk time: the peers scan the
    // same bytes, and the fallback case below walks them again.
    ListPageText big;
    double bigWalk = 0;
    RomColumns small;
    std::vector<double> sizes{0.0};  // 0: five releases, the fixture page's size
    // Steps at or above the target are left out, so the target stays the last size. The default
    // gives 0, 0.5, 1 and 5 MB; --mb 0.8 gives 0, 0.5 and 0.8.
    for (double mb : {0.5, 1.0}) {
        if (mb < targetMB) sizes.push_back(mb);
    }
    sizes.push_back(targetMB);
    for (double mb : sizes) {
        shape.targetBytes = static_cast<size_t>(mb * kMB);
        ListPageText page = MakeListPage(shape);
        RomColumns got{};
        const double walk = SecondsPerCall(
            [&] { got = FillChannelFromPage(mi2, RomChannel::Development, page.text, {}).entries; }, rounds);
        char name[40];
        std::snprintf(name, sizeof name, mb == 0 ? "fixture-sized" : "%.1f MB", mb);
        std::printf("  %-28s%9.3f MB%10zu%9.3f ms%11.1f\n", name, page.text.size() / kMB, page.releases,
                    walk * 1e3, page.text.size() / kMB / walk);
        // The size 0 comes first and sets the reference. The larger pages start with the same
        // newest releases, because a release depends on its index and not on the page size, so
        // their columns must be equal.
        if (mb == 0) small = got;
        if (got != small) {
            std::printf("  the walk of the %s page picked other releases than the fixture-sized page's\n",
                        name);
            return 1;
        }
        // Moved only after the last use of page in this round.
        big = std::move(page);
        bigWalk = walk;
    }
    std::printf("  the four newest on every page:");
    for (const RomEntry& e : small) std::printf(" [%s %s]", Utf8(e.version).c_str(), Utf8(e.date).c_str());
    std::printf("\n\n");

    // A view into big, which must stay unchanged from here on.
    const std::string_view bytes = big.text;
    // Results go to a volatile, so that the compiler keeps the scans.
    volatile size_t sink = 0;
    // Searched in GB18030, the encoding of the page bytes; the UTF-8 text would not match them.
    const std::string dateKey = Gbk("发布日期：");
    const double plain = SecondsPerCall([&] { sink = PlainRemovalPass(bytes, dateKey); }, rounds);
    const double scan = SecondsPerCall([&] { sink = CountLines(bytes); }, rounds);
    std::printf("peers over the same %.2f MB:\n", bytes.size() / kMB);
    std::printf("  one plain removal pass (string_view::find + copy): %8.3f ms %9.1f MB/s\n", plain * 1e3,
                bytes.size() / kMB / plain);
    std::printf("  memchr scan:                                       %8.3f ms %9.1f MB/s\n", scan * 1e3,
                bytes.size() / kMB / scan);
    std::printf(
        "  walk / plain removal pass: %.1f (the walk removes about twenty texts from the whole page)\n\n",
        bigWalk / plain);

    // The shape keeps the target size from the last round of the loop above, so this page is about
    // as large as the development page.
    shape.marker = kRedmiStableMarker;
    shape.stableVersions = true;
    const ListPageText redmiPage = MakeListPage(shape);
    const WalkCase others[] = {
        {"红米 stable: entries from the information page, dates from the list page", &redmi,
         RomChannel::Stable, &redmiPage.text, RedmiInfoPage(redmiPage)},
        {"小米2/2S stable on a page without its marker: the fallback fill",
         &mi2,
         RomChannel::Stable,
         &big.text,
         {}},
    };
    for (const WalkCase& c : others) {
        // Declared outside the timed call, so that the entries of the last call can be printed.
        ChannelFill fill;
        const double t =
            SecondsPerCall([&] { fill = FillChannelFromPage(*c.model, c.channel, *c.page, c.info); }, rounds);
        std::printf("%s\n  %.2f MB: %.3f ms, %.1f MB/s; first column [%s %s]\n", c.name, c.page->size() / kMB,
                    t * 1e3, c.page->size() / kMB / t, Utf8(fill.entries[0].version).c_str(),
                    Utf8(fill.entries[0].date).c_str());
    }

#ifdef LANYUE_BENCH_WINDOW
    // Starts afresh with five releases and no target size. The package host stays empty because
    // MeasureWindowFills puts its own server there.
    shape = {kDevelopmentMarker, false, "", 0, 5};
    PageShape bigShape = shape;
    bigShape.targetBytes = static_cast<size_t>(targetMB * kMB);
    // The results come back in the order of the shapes, fixture-sized first, which the names and
    // the indexes below rely on.
    const auto fills = MeasureWindowFills(argc, argv, {shape, bigShape}, rounds);
    std::printf(
        "\nthe 小米2/2S window's fill, offscreen, page served from 127.0.0.1 (InitialFill to labels "
        "shown):\n");
    std::printf("  %-16s%12s%12s%14s%16s  %s\n", "page", "size", "fill", "page read", "after arrival",
                "first column");
    const char* names[] = {"fixture-sized", "large"};
    for (size_t i = 0; i < fills.size(); ++i) {
        const WindowFill& f = fills[i];
        // The time after arrival is the difference of two separately measured medians, not a time
        // taken inside one fill.
        std::printf("  %-16s%9.3f MB%9.3f ms%11.3f ms%13.3f ms  [%s %s]\n", names[i], f.pageBytes / kMB,
                    f.fillSeconds * 1e3, f.readSeconds * 1e3, (f.fillSeconds - f.readSeconds) * 1e3,
                    f.firstVersion.c_str(), f.firstDate.c_str());
    }
    std::printf(
        "  page read: FetchPageText of the same address alone (the window reads on a worker thread);\n"
        "  after arrival: fill - read, the walk and the labels on the UI thread\n");
    std::printf("  large / fixture-sized fill: %.1f\n", fills[1].fillSeconds / fills[0].fillSeconds);
    // Both pages begin with the same newest release. The empty case is asked for as well, because
    // two windows with blank labels would otherwise pass as equal.
    if (fills[0].firstVersion != fills[1].firstVersion || fills[1].firstVersion.empty()) {
        std::printf("  the large page's window shows another first release\n");
        return 1;
    }
#endif
    return 0;
}

}  // namespace
}  // namespace lanyue::bench

int main(int argc, char** argv) {
    return lanyue::bench::Run(argc, argv);
}
