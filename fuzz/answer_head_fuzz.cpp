// Answer heads as the engine reads them: header lines fed one by one, and the verdicts on the
// first answer and on a range answer.
#include "core/download/answer_reading.h"
#include "core/download/response_head.h"
#include "fuzz_check.h"

using namespace lanyue;
using lanyue::fuzz::Check;

// Splits the input into lines and feeds them to the head, while picking status and length out of
// the same lines on its own. The facts gathered this way then go through both verdicts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto text = lanyue::fuzz::Text(data, size);
    ResponseHead head;
    long status = 0;
    int64_t contentLength = -1;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Without a newline the end is npos and the line is the whole rest. A carriage return
        // stays on the line.
        const std::string_view line = text.substr(0, end);
        head.Feed(line);
        // In "HTTP/1.1 206" the status is the three characters from index 9, hence the minimum of
        // 12.
        if (line.rfind("HTTP/", 0) == 0 && line.size() >= 12)
            status = std::atol(std::string(line.substr(9, 3)).c_str());
        if (line.rfind("Content-Length: ", 0) == 0)
            contentLength = std::atoll(std::string(line.substr(16)).c_str());
        // Adding 1 to npos would wrap to 0, remove nothing and loop forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    if (head.rangeBegin >= 0) {
        Check(head.rangeLast >= head.rangeBegin, "a range ends at or after its start");
        // A total of -1 stands for one that is not known.
        Check(head.rangeTotal == -1 || head.rangeLast < head.rangeTotal, "a range lies inside its total");
    }
    int64_t begin = 0, last = 0, total = 0;
    (void)ParseContentRange(lanyue::fuzz::Text(data, size), begin, last, total);

    AnswerFacts facts;
    facts.status = status;
    facts.head = head;
    facts.contentLength = contentLength;
    // Derived from the input size, so an input repeats its run: 7 bytes ask from 2000.
    facts.askedFrom = static_cast<int64_t>(size % 5) * 1000;
    for (const int64_t resume : {int64_t{-1}, int64_t{0}, int64_t{4096}}) {
        const AnswerReading first = ReadFirstAnswer(facts, resume, size % 2 == 0);
        Check(first.verdict != AnswerVerdict::Accept || first.length >= -1, "a length is -1 or known");
    }
    const AnswerReading range = ReadRangeAnswer(facts, 1 << 20);
    // The start can be compared only when the head carried a range.
    if (range.verdict == AnswerVerdict::Accept && head.rangeBegin >= 0)
        Check(head.rangeBegin == facts.askedFrom, "an accepted range starts where it was asked");
    return 0;
}
