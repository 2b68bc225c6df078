/*
 * Builds what a window shows for one channel: the latest-release line, four columns of entries and
 * whether dates were read. FillChannel fetches the list page and hands it to FillChannelFromPage,
 * which picks one of two ways by the model's entrySource. One walks the list page and turns to the
 * information page when no release is found; the other takes entries from the information page and
 * at most the dates from the list page.
 */
#include "core/config/endpoints.h"
#include "core/net/web_access.h"
#include "core/rom/rom_entry.h"
#include "core/rom/rom_texts.h"
#include "core/text/cutters.h"
#include "core/update/info_page.h"

namespace lanyue {
namespace {

bool NoVersions(const RomColumns& entries) {
    for (const auto& e : entries)
        if (!e.version.empty()) return false;
    return true;
}

// Page entries, or, when the page yields no first release, the information page's.
void FillFromListPage(ChannelFill& fill, const std::string& page, const std::string& infoText,
                      const PhoneModel& model, RomChannel channel) {
    const std::string& marker = TextsOf(model).titleMarker[static_cast<int>(channel)];
    // A first release counts as found when some text stands between the marker and the next quote;
    // the walk starts with the same search.
    bool firstFound = !TextBetween(page, marker, walk::kQuote).empty();
    if (firstFound) {
        fill.entries = ListPageWalk(page, marker);
        fill.datesRead = true;
    } else {
        // datesRead stays false on this path, so the window keeps its date labels.
        fill.entries = FallbackFill(infoText, model, channel);
    }
    if (!firstFound && model.noRomMessage[static_cast<int>(channel)]) fill.latest = NoRomMessage();
}

// Entries from the information page; the stable channel takes its dates from the page.
void FillFromInfoPage(ChannelFill& fill, const std::string& page, const std::string& infoText,
                      const PhoneModel& model, RomChannel channel) {
    fill.entries = FallbackFill(infoText, model, channel);
    if (model.noRomMessage[static_cast<int>(channel)] && NoVersions(fill.entries))
        fill.latest = NoRomMessage();
    if (channel != RomChannel::Stable) return;
    const std::string& marker = TextsOf(model).titleMarker[static_cast<int>(RomChannel::Stable)];
    // Working on a copy lets each column remove its title and date, so that the next column's
    // search meets the following date instead of the same one again.
    std::string w = page;
    for (auto& e : fill.entries) {
        RemoveTextInPlace(w, marker + e.version);
        e.date = TextBetween(w, DateKey(), " ");
        RemoveTextInPlace(w, DateKey() + e.date);
    }
    fill.datesRead = true;
}

}  // namespace

std::string ListPageAddress(const PhoneModel& model, RomChannel channel) {
    return ActiveEndpoints().romSite + model.listPath[static_cast<int>(channel)];
}

ChannelFill FillChannelFromPage(const PhoneModel& model, RomChannel channel, const std::string& page,
                                const std::string& infoText) {
    ChannelFill fill;
    // Set before the branches, because either of them may replace this line with the no-ROM
    // message.
    fill.latest = LatestPrefix(channel) + TextBetween(page, "<em>", "</em>");
    if (model.entrySource == EntrySource::ListPage)
        FillFromListPage(fill, page, infoText, model, channel);
    else
        FillFromInfoPage(fill, page, infoText, model, channel);
    return fill;
}

ChannelFill FillChannel(const PhoneModel& model, RomChannel channel, const std::string& infoText) {
    // A request that could not be made gives an empty page; a list-page model then gets its
    // entries from infoText, and the latest line is the bare prefix.
    return FillChannelFromPage(model, channel, FetchPageText(ListPageAddress(model, channel)), infoText);
}

}  // namespace lanyue
