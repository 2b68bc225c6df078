// The assistant's share page: the size listed beside the file name.
#include "core/download/share_size.h"
#include "fuzz_check.h"

using namespace lanyue;
using lanyue::fuzz::Check;
using lanyue::fuzz::Contains;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = lanyue::fuzz::Text(data, size);
    const std::string listed = ShareListedSize(text);
    Check(listed.size() <= text.size() && Contains(text, listed), "the size is cut from the page");
    return 0;
}
