// The software page: the notice and every entry's keyed values over arbitrary bytes.
#include "core/centre/software_page.h"
#include "fuzz_check.h"

using namespace lanyue;
using lanyue::fuzz::Check;
using lanyue::fuzz::Contains;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string page(lanyue::fuzz::Text(data, size));
    Check(Contains(page, CutSoftwareNotice(page)), "the notice comes from the page");
    for (const std::string& key : SoftwarePageKeys()) {
        const std::string value = SoftwarePageValue(page, key);
        Check(Contains(page, value), "a value comes from the page");
    }
    return 0;
}
