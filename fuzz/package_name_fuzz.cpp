// The MD5 fragment read from a package's address or file name.
#include "core/download/package_digest.h"
#include "fuzz_check.h"

using namespace lanyue;
using lanyue::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto fragment = PackageMd5Fragment(lanyue::fuzz::Text(data, size));
    if (!fragment) return 0;
    Check(fragment->size() == 10, "a fragment is ten digits");
    for (const char c : *fragment) Check((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'), "lower-case hex");
    return 0;
}
