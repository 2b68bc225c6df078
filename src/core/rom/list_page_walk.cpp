#include "core/rom/rom_entry.h"
#include "core/rom/rom_texts.h"
#include "core/text/cutters.h"

namespace lanyue {

// Every removal takes its text out of the whole working copy and every search finds
// the first occurrence still left, so each column consumes the first release left.
RomColumns ListPageWalk(const std::string& page, const std::string& marker) {
    using namespace walk;
    RomColumns columns;
    std::string w = page;
    for (int k = 1; k <= 4; ++k) {
        RomEntry& e = columns[k - 1];
        e.version = TextBetween(w, marker, kQuote);
        RemoveTextInPlace(w, marker + e.version);

        e.date = TextBetween(w, DateKey(), " ");
        RemoveTextInPlace(w, DateKey() + e.date);

        const std::string& lineEnd = k == 1 ? kQuote : k == 4 ? kLink : kBareLink;
        e.lineUrl = TextBetween(w, kParagraphLink, lineEnd);
        e.lineFile = TextBetween(e.lineUrl, "_", ".exe");
        RemoveTextInPlace(w, e.lineUrl);

        if (k == 1 || k == 3) {
            // With the line address gone, whatever still separates the paragraph link
            // from the next link goes everywhere, so that the two links meet.
            std::string gap = TextBetween(w, kParagraphLink, kLink);
            RemoveTextInPlace(w, gap);
        }

        e.cardUrl = TextBetween(w, kParagraphLink + kLink, kQuote);
        e.cardFile = TextBetween(e.cardUrl, "_", ".zip");
        RemoveTextInPlace(w, kParagraphLink + kLink + e.cardUrl);
    }
    return columns;
}

}  // namespace lanyue
