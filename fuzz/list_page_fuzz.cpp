// The list-page walk over an arbitrary page, and the fallback fill from the same bytes read as
// an information page.
#include "core/rom/phone_model.h"
#include "core/rom/rom_entry.h"
#include "core/rom/rom_texts.h"
#include "fuzz_check.h"

using namespace lanyue;
using lanyue::fuzz::Check;
using lanyue::fuzz::Contains;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string page(lanyue::fuzz::Text(data, size));
    // One model and channel per input (by its size), so a run covers many pages.
    const PhoneModel& model = PhoneModels()[size % PhoneModels().size()];
    const auto channel = static_cast<RomChannel>(size / PhoneModels().size() % 2);
    const std::string& marker = TextsOf(model).titleMarker[static_cast<int>(channel)];
    if (!marker.empty()) {
        for (const RomEntry& e : ListPageWalk(page, marker)) {
            Check(Contains(e.lineUrl, e.lineFile), "a line file name comes from its address");
            Check(Contains(e.cardUrl, e.cardFile), "a card file name comes from its address");
        }
    }
    (void)FillChannelFromPage(model, channel, page, page);
    return 0;
}
