#include "core/download/answer_reading.h"

namespace lanyue {
namespace {

AnswerReading Verdict(AnswerVerdict verdict, std::string reason) {
    AnswerReading reading;
    reading.verdict = verdict;
    reading.reason = std::move(reason);
    return reading;
}

// Server errors pass, client errors stay: only the first kind is worth another attempt.
bool Unusable(const AnswerFacts& facts, AnswerReading& reading) {
    const std::string code = "HTTP " + std::to_string(facts.status);
    if (facts.status >= 500)
        reading = Verdict(AnswerVerdict::Retry, "the server answered " + code);
    else if (facts.status >= 400)
        reading = Verdict(AnswerVerdict::Fatal, "the server answered " + code);
    else if (facts.status < 200 || facts.status >= 300)
        reading = Verdict(AnswerVerdict::Fatal, "unexpected answer " + code);
    else
        return false;
    return true;
}

// A length below zero is no length at all, whatever the head claimed.
int64_t KnownOrUnknown(int64_t length) { return length < 0 ? -1 : length; }

}  // namespace

AnswerReading ReadFirstAnswer(const AnswerFacts& facts, int64_t resumeLength, bool mayRestart) {
    AnswerReading reading;
    if (facts.ftp) {
        reading.length = KnownOrUnknown(facts.contentLength);
        return reading;
    }
    const auto& head = facts.head;
    if (facts.status == 416) {
        if (facts.askedFrom > 0)
            return Verdict(AnswerVerdict::Restart,
                           "the file on the server is shorter than the partial download");
        if (head.rangeTotal == 0) {
            reading.length = 0;  // an empty file has no byte 0 to ask for
            return reading;
        }
    }
    if (Unusable(facts, reading)) return reading;
    if (facts.status == 206) {
        if (head.rangeBegin != facts.askedFrom || head.rangeTotal < 0)
            return Verdict(AnswerVerdict::Retry, "the server sent another range than asked for");
        if (resumeLength >= 0 && head.rangeTotal != resumeLength)
            return Verdict(AnswerVerdict::Restart, "the file changed on the server");
        reading.length = head.rangeTotal;
        reading.ranges = true;
        return reading;
    }
    // The whole file from byte 0. On a resume, If-Range found the file changed, or Range is no
    // longer honoured; a server that still offers ranges is asked again from the start.
    if (resumeLength >= 0 && head.acceptsRanges && mayRestart)
        return Verdict(AnswerVerdict::Restart, "the file changed on the server");
    reading.length = KnownOrUnknown(facts.contentLength);
    return reading;
}

AnswerReading ReadRangeAnswer(const AnswerFacts& facts, int64_t fileLength) {
    AnswerReading reading;
    if (facts.ftp || Unusable(facts, reading)) return reading;
    if (facts.status != 206 || facts.head.rangeBegin != facts.askedFrom)
        return Verdict(AnswerVerdict::Retry, "the server did not send the range asked for");
    if (facts.head.rangeTotal != fileLength)
        return Verdict(AnswerVerdict::Restart, "the file changed on the server during the download");
    reading.length = fileLength;
    reading.ranges = true;
    return reading;
}

}  // namespace lanyue
