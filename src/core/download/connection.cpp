/*
 * Runs the attempts of one transfer slot on a libcurl easy handle that is reused, so network
 * connections can be kept between requests. Begin resets the attempt's state and adds the handle
 * to the multi handle; libcurl then calls OnHeader for the head and OnWrite for the body. OnWrite
 * has the owning task judge the head, stores the bytes and advances pos. Detach must come before
 * the next Begin, and pos carries over, so a new attempt continues where the last one stopped.
 */
#include "core/download/connection.h"

#include <algorithm>

#include "core/download/download_address.h"
#include "core/download/download_engine.h"
#include "core/download/engine_task.h"

namespace lanyue {
namespace {

constexpr long kMinBufferBytes = 1024;
constexpr long kMaxBufferBytes = 512 * 1024;  // libcurl's own ceiling
// What the receive buffers of one task's connections may take together: many connections get
// smaller buffers rather than more memory.
constexpr long kBufferBudgetBytes = 4 << 20;

long BufferBytes(const DownloadTask& options) {
    // With 32 connections each may take 128 KiB at most; the max avoids a division by zero.
    const long share = kBufferBudgetBytes / std::max(1, options.connections);
    return std::clamp(std::min(static_cast<long>(options.readChunkBytes), share), kMinBufferBytes, kMaxBufferBytes);
}

}  // namespace

Connection::Connection(EngineTask& owner, const DownloadTask& options)
    : retry(std::chrono::milliseconds(options.timeouts[2])), owner_(owner), easy_(curl_easy_init()) {
    // Without a handle the object still exists, but each Begin returns false.
    if (!easy_) return;
    // Leads from the easy handle back to this object. libcurl keeps the bare pointer, so the
    // object must stay at its address.
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
    ApplyDownloadDefaults(easy_);
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPALIVE, 1L);
    // Throttles are per connection: HTTP/2 would fold every range into one of them.
    curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, BufferBytes(options));
    if (options.timeouts[0] > 0)
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, long{options.timeouts[0]});
    if (options.timeouts[1] > 0) {
        // A connection that brings nothing for this long is dropped and retried.
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // libcurl counts whole seconds here, so the time is rounded up: 1500 ms becomes 2 s, and
        // 500 ms becomes 1 rather than 0, which would switch the check off.
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME,
                         std::max(1L, (long{options.timeouts[1]} + 999) / 1000));
    }
}

Connection::~Connection() {
    // The handle goes before the header list, because libcurl does not copy the list.
    if (easy_) curl_easy_cleanup(easy_);
    curl_slist_free_all(headers_);
}

bool Connection::Begin(CURLM* multi, const std::string& url, bool ranged, int64_t askEnd,
                       const std::string& ifRange) {
    if (!easy_) return false;
    headChecked = false;
    verdict = AnswerVerdict::Accept;
    reason.clear();
    reachedEnd = false;
    wrote = false;
    waiting = false;
    head_ = ResponseHead{};
    errorText_[0] = '\0';
    this->askEnd = ranged ? askEnd : kUnknownEnd;
    askFrom_ = pos;
    firstByteAt_ = middleAt_ = EngineClock::time_point{};

    if (url_ != url) {
        url_ = url;
        curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    }
    if (ranged) {
        range_ = std::to_string(pos) + "-";
        // The last byte in a Range header is inclusive: pos 0 with askEnd 1048576 asks for
        // "0-1048575". An unknown end leaves the range open, as in "0-".
        if (askEnd != kUnknownEnd) range_ += std::to_string(askEnd - 1);
        curl_easy_setopt(easy_, CURLOPT_RANGE, range_.c_str());
    } else {
        // The easy handle keeps its options between attempts, so an earlier range has to be
        // cleared.
        curl_easy_setopt(easy_, CURLOPT_RANGE, nullptr);
    }
    curl_slist_free_all(headers_);
    headers_ = nullptr;
    if (!ifRange.empty()) headers_ = curl_slist_append(nullptr, ("If-Range: " + ifRange).c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);

    running_ = curl_multi_add_handle(multi, easy_) == CURLM_OK;
    return running_;
}

void Connection::Detach(CURLM* multi) {
    if (running_) curl_multi_remove_handle(multi, easy_);
    running_ = false;
}

void Connection::MeasurePiece() {
    // Only a piece that arrived in full and has a recorded middle is measured; the two halves are
    // timed separately.
    if (askEnd == kUnknownEnd || pos != askEnd || middleAt_ == EngineClock::time_point{}) return;
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    const auto now = EngineClock::now();
    pieces.Finished(askEnd - askFrom_, duration_cast<microseconds>(middleAt_ - firstByteAt_),
                    duration_cast<microseconds>(now - middleAt_));
}

bool Connection::Reconnected() const {
    long connects = 0;
    // Counts connections opened for the last transfer; 0 means an existing one was reused.
    return curl_easy_getinfo(easy_, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK && connects > 0;
}

bool Connection::AnswerEndedBeforeRange() const {
    // rangeLast is inclusive: with rangeLast 999, pos 1000 and end 5000 the answer is complete but
    // the range is not.
    return headChecked && head_.rangeLast >= 0 && pos == head_.rangeLast + 1 && pos < end;
}

std::string Connection::CurlReason(CURLcode code) const {
    return errorText_[0] ? std::string(errorText_) : std::string(curl_easy_strerror(code));
}

size_t Connection::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto& c = *static_cast<Connection*>(self);
    c.head_.Feed(std::string_view(data, size * count));
    return size * count;
}

size_t Connection::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto& c = *static_cast<Connection*>(self);
    const size_t n = size * count;
    // Judged before any byte is stored, so the body of an error page does not end up in the file.
    if (!c.headChecked) {
        c.headChecked = true;
        c.verdict = c.owner_.CheckHead(c);
        if (c.verdict != AnswerVerdict::Accept) return 0;  // ends the attempt
    }
    // Zero when end has been moved to or below pos.
    const int64_t room = std::max<int64_t>(c.end - c.pos, 0);
    const size_t take = static_cast<int64_t>(n) > room ? static_cast<size_t>(room) : n;
    if (take > 0) {
        // pos moves only after the bytes are stored, so it never counts data that Store refused.
        if (!c.owner_.Store(data, take, c.pos, c)) {
            c.verdict = AnswerVerdict::Fatal;
            return 0;
        }
        if (!c.wrote) c.firstByteAt_ = EngineClock::now();
        c.pos += static_cast<int64_t>(take);
        c.wrote = true;
        // Stamped once, by the write that reaches half of the request: for [0, 4 MiB) that is the
        // one bringing pos to 2 MiB or beyond.
        if (c.middleAt_ == EngineClock::time_point{} && c.askEnd != kUnknownEnd &&
            c.pos - c.askFrom_ >= (c.askEnd - c.askFrom_) / 2)
            c.middleAt_ = EngineClock::now();
    }
    // Anything past `end` belongs to another connection: end this attempt here.
    if (take < n) c.reachedEnd = true;
    // Returning less than n makes libcurl end the transfer with a write error; reachedEnd tells
    // this cut from a real failure. With 16384 bytes delivered and room for 4096, 4096 are stored
    // and returned.
    return take;
}

}  // namespace lanyue
