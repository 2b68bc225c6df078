#pragma once

#include <cstdint>
#include <string>

#include "core/download/response_head.h"

namespace lanyue {

// What an answer's head says, gathered when its first body byte (or its end) arrives.
struct AnswerFacts {
    bool ftp = false;
    long status = 0;
    ResponseHead head;
    int64_t contentLength = -1;  // -1 when none was announced
    int64_t askedFrom = 0;       // first byte asked for
};

// How a download goes on after an answer.
enum class AnswerVerdict {
    Accept,   // write the body
    Retry,    // try again after a pause
    Fatal,    // end the download with an error
    Restart,  // the file is not the one on disk: start again from byte 0
};

struct AnswerReading {
    AnswerVerdict verdict = AnswerVerdict::Accept;
    std::string reason;   // unless Accept
    int64_t length = -1;  // first answer: the file's length, -1 unknown
    bool ranges = false;  // first answer: the body is the range asked for and others may be asked
};

// The first answer of a download, which learns the length and Range support. `resumeLength` is
// the length the partial file was made for (-1 for a fresh download).
[[nodiscard]] AnswerReading ReadFirstAnswer(const AnswerFacts& facts, int64_t resumeLength, bool mayRestart);

// An answer to a range of a file whose length is known.
[[nodiscard]] AnswerReading ReadRangeAnswer(const AnswerFacts& facts, int64_t fileLength);

}  // namespace lanyue
