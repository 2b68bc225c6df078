#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "core/download/answer_reading.h"
#include "core/download/piece_size.h"
#include "core/download/response_head.h"
#include "core/download/retry_policy.h"

namespace lanyue {

class EngineTask;
struct DownloadTask;

// The end of a range while the file's length is unknown.
inline constexpr int64_t kUnknownEnd = std::numeric_limits<int64_t>::max();

// One transfer slot of a task: a libcurl easy handle that fetches [pos, end) of the file, attempt
// after attempt, each attempt asking for [pos, askEnd) — the whole rest or one piece of it. `end`
// may shrink while it runs (a free connection took the upper half); the write callback stops at it.
class Connection {
public:
    Connection(EngineTask& owner, const DownloadTask& options);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Starts an attempt that asks for [pos, askEnd), or without a Range header at all (`ranged`
    // false). `ifRange` is sent as If-Range when not empty.
    bool Begin(CURLM* multi, const std::string& url, bool ranged, int64_t askEnd, const std::string& ifRange);
    // The answer ended cleanly where the server said its range ends, short of `end`: the next
    // attempt goes on from there.
    [[nodiscard]] bool AnswerEndedBeforeRange() const;
    // Takes the attempt off the multi handle, finished or not.
    void Detach(CURLM* multi);
    // The attempt brought every byte it asked for: hands its pace to the piece sizer.
    void MeasurePiece();
    // The attempt had to open a new connection (the server did not keep the last one).
    [[nodiscard]] bool Reconnected() const;

    [[nodiscard]] CURL* Easy() const { return easy_; }
    [[nodiscard]] bool Running() const { return running_; }
    [[nodiscard]] EngineTask& Owner() const { return owner_; }
    [[nodiscard]] const ResponseHead& Head() const { return head_; }
    [[nodiscard]] std::string CurlReason(CURLcode code) const;

    int64_t pos = 0;
    int64_t end = kUnknownEnd;
    int64_t askEnd = kUnknownEnd;  // where the current attempt's request ends
    bool probe = false;            // its answer decides length and Range support
    bool follows = false;          // the attempt follows a complete answer on the same connection
    int answersOnLink = 0;         // answers the current network connection has carried
    PieceSizer pieces;

    // The outcome of the current attempt.
    bool headChecked = false;
    AnswerVerdict verdict = AnswerVerdict::Accept;
    std::string reason;       // for Retry, Fatal and Restart
    bool reachedEnd = false;  // cut off at `end`
    bool wrote = false;

    // Between attempts.
    RetryPolicy retry;
    int64_t furthest = 0;  // the furthest byte an attempt that starts at byte 0 reached
    bool waiting = false;
    EngineClock::time_point retryAt{};

private:
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);

    EngineTask& owner_;
    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    bool running_ = false;
    ResponseHead head_;
    // The pace of the current attempt: where it started, when its first byte and its middle came.
    int64_t askFrom_ = 0;
    EngineClock::time_point firstByteAt_{};
    EngineClock::time_point middleAt_{};
    std::string url_;
    std::string range_;
    char errorText_[CURL_ERROR_SIZE] = {};
};

}  // namespace lanyue
