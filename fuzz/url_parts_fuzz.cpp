// Host, port and path of an arbitrary address.
#include "core/net/url_parts.h"
#include "fuzz_check.h"

using namespace lanyue;
using lanyue::fuzz::Check;

// Takes one input apart as an address, aborting on a port or path out of form; host and colon text
// run for crashes alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto address = lanyue::fuzz::Text(data, size);
    for (const bool lastTwo : {false, true})
        for (const bool keepPort : {false, true}) (void)UrlHost(address, lastTwo, keepPort);
    const int port = UrlPort(address);
    Check(port >= 0 && port <= 65535, "a port is a port number");
    const std::string path = UrlPath(address);
    // Emptiness is tested first: front() needs a character.
    Check(!path.empty() && path.front() == '/', "a path starts with a slash");
    (void)TextAfterColon(address);
    return 0;
}
