// The control file beside a download, read from whatever is on disk: a record the reader
// accepts writes back as a record that reads the same.
#include "core/download/control_file.h"
#include "fuzz_check.h"

using namespace lanyue;
using lanyue::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(lanyue::fuzz::Text(data, size));
    const auto parsed = ParseControl(text);
    if (!parsed) return 0;
    Check(!parsed->url.empty(), "a record names its address");
    int64_t end = 0;
    for (const ByteRange& r : parsed->completed) {
        Check(r.begin >= end && r.end > r.begin, "done ranges are in order and apart");
        Check(r.end <= parsed->length, "done ranges lie inside the file");
        end = r.end;
    }
    const auto again = ParseControl(SerializeControl(*parsed));
    Check(again && again->url == parsed->url && again->length == parsed->length &&
              again->acceptsRanges == parsed->acceptsRanges && again->etag == parsed->etag &&
              again->lastModified == parsed->lastModified && again->completed == parsed->completed,
          "a record writes back as itself");
    return 0;
}
