// Cookie texts merged from an answer, and the jar file's lines: every record the parser
// accepts is written back as a line that reads as the same record.
#include "core/net/cookie_jar.h"
#include "core/net/cookie_text.h"
#include "fuzz_check.h"

using namespace lanyue;
using lanyue::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = lanyue::fuzz::Text(data, size);
    auto parts = lanyue::fuzz::Parts(text, 2);
    std::string cookies = parts[0], incoming = parts[1];
    const std::string merged = MergeCookies(cookies, incoming);
    Check(merged == cookies, "the merge is what the caller's text becomes");
    (void)CookieName(parts[0]);

    for (const CookieRecord& record : ParseCookieLines(text)) {
        const std::string line = CookieLine(record);
        const auto again = ParseCookieLines(line);
        Check(again.size() == 1 && again.front() == record, "a parsed cookie writes back as itself");
    }
    return 0;
}
