// The information page's values cut from arbitrary bytes.
#include "core/update/info_page.h"
#include "fuzz_check.h"

using namespace lanyue;
using lanyue::fuzz::Check;
using lanyue::fuzz::Contains;

// Runs the cutters over one input and aborts when a cut value is neither empty nor a substring of
// the page; the permanent link is held to its prefix instead.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string page(lanyue::fuzz::Text(data, size));
    Check(Contains(page, CutMarquee(page)), "the marquee comes from the page");
    Check(Contains(page, CutOnlineVersion(page)), "the version comes from the page");
    for (int line = 1; line <= 10; ++line)
        Check(Contains(page, CutUpdateLine(page, line)), "an update line comes from the page");
    const std::string link = CutPermanentLink(page);
    // Position 0 limits rfind to the start, and an empty link fails.
    Check(link.rfind("http://", 0) == 0, "the permanent link starts with http://");
    Check(Contains(page, CutChecksum(page)), "the checksum comes from the page");
    return 0;
}
