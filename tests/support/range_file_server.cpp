/*
 * Serves one in-memory file over HTTP with ranges, and misbehaves on demand: busy answers, ignored
 * ranges, missing lengths, slow sending and dropped connections. Serve decides the status and
 * range under the mutex, records the request, then releases the lock and leaves the sending to a
 * callback run by cpp-httplib. The body, its ETag, the faults and the counters share that mutex,
 * so a test can change or read them while transfers run.
 */
#include "support/range_file_server.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace lanyue::test {
namespace {

// Pacing, byte counting and breaking off happen per slice, so this sets how finely they work.
constexpr size_t kSliceBytes = 16 * 1024;

// "bytes=a-b" or "bytes=a-"; false for anything else (several ranges are not served).
bool ParseRange(const std::string& header, int64_t& begin, int64_t& last) {
    if (header.rfind("bytes=", 0) != 0 || header.find(',') != std::string::npos) return false;
    const auto dash = header.find('-');
    // A dash at index 6 is the suffix form, such as "bytes=-500", which is not served as a range.
    if (dash == std::string::npos || dash == 6) return false;
    begin = std::stoll(header.substr(6, dash - 6));
    // -1 marks an open end: "bytes=100-199" gives 100 and 199, "bytes=100-" gives 100 and -1.
    last = dash + 1 < header.size() ? std::stoll(header.substr(dash + 1)) : -1;
    return true;
}

}  // namespace

// The standard fixes the output of mt19937, so a seed gives the same bytes on each platform.
std::string RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(random() & 0xff);
    return bytes;
}

RangeFileServer::RangeFileServer(std::string body, ServerFaults faults)
    : body_(std::make_shared<const std::string>(std::move(body))),
      etag_("\"v1\""),
      faults_(std::move(faults)) {
    // Each open connection occupies a pool thread while it is served, so slow parallel downloads
    // need a pool large enough for them.
    server_.http.new_task_queue = [] { return new httplib::ThreadPool(24); };
    // An idle kept-alive connection holds a server thread for a whole second at Stop(): unless asked
    // to keep them, close each one.
    server_.http.set_keep_alive_max_count(static_cast<size_t>(std::max(1, faults_.answersPerConnection)));
    server_.http.set_keep_alive_timeout(1);
    server_.http.Get("/file.bin",
                     [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
    server_.Start();
}

RangeFileServer::~RangeFileServer() {
    server_.Stop();
}

// Swaps in a new string rather than changing the old one, which answers in progress still hold.
// The new ETag makes an If-Range with the old one fail, so the client gets the whole new file.
void RangeFileServer::ReplaceFile(std::string body) {
    std::lock_guard lock(mutex_);
    body_ = std::make_shared<const std::string>(std::move(body));
    etag_ = "\"v" + std::to_string(++version_) + "\"";
}

// Applies to requests that arrive later. The keep-alive count was taken from the faults in the
// constructor and does not change here.
void RangeFileServer::SetFaults(ServerFaults faults) {
    std::lock_guard lock(mutex_);
    faults_ = std::move(faults);
}

std::vector<SeenRequest> RangeFileServer::Requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

int64_t RangeFileServer::BytesSent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

// A transfer still running goes on adding to the sent bytes after this reset.
void RangeFileServer::ClearCounts() {
    std::lock_guard lock(mutex_);
    seen_.clear();
    sent_ = 0;
}

void RangeFileServer::Serve(const httplib::Request& req, httplib::Response& res) {
    // cpp-httplib would cut the body to the Range itself; this server decides on its own.
    const_cast<httplib::Request&>(req).ranges.clear();

    std::unique_lock lock(mutex_);
    // These copies give the answer one consistent file, ETag and set of faults, even if the test
    // replaces them during sending.
    const auto body = body_;
    const std::string etag = etag_;
    const ServerFaults faults = faults_;
    SeenRequest seen;
    int64_t begin = 0, last = -1;
    const bool hasRange = ParseRange(req.get_header_value("Range"), begin, last);
    seen.rangeBegin = hasRange ? begin : -1;
    seen.rangeLast = hasRange ? last : -1;
    seen.clientPort = req.remote_port;
    seen.ifRange = req.has_header("If-Range");
    // Works on the shared member, not the copy, so that the countdown carries over to the next
    // request.
    if (faults_.busyAnswers > 0) {
        --faults_.busyAnswers;
        seen.status = 503;
        seen_.push_back(seen);
        res.status = 503;
        res.set_content("busy", "text/plain");
        return;
    }
    const int64_t size = static_cast<int64_t>(body->size());
    // A range is honoured when there is no If-Range or it equals the current ETag; otherwise the
    // whole file goes out with 200.
    const bool useRange =
        hasRange && faults.honourRange && (!seen.ifRange || req.get_header_value("If-Range") == etag);
    int64_t from = 0, to = size;
    if (useRange) {
        // For 1000 bytes, a start of 999 still gets one byte, while 1000 gets 416 along with the
        // real size.
        if (begin >= size) {
            seen.status = 416;
            seen_.push_back(seen);
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            return;
        }
        from = begin;
        // `to` is exclusive and cut to the file's size. Of 1000 bytes, "bytes=100-199" gives from
        // 100 and to 200, announced as "bytes 100-199/1000".
        to = last < 0 || last >= size ? size : last + 1;
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(to - 1) + "/" +
                                            std::to_string(size));
    } else {
        res.status = 200;
    }
    seen.status = res.status;
    seen_.push_back(seen);
    int64_t dropAt = -1;
    if (faults_.dropAnswers > 0 && to > from) {
        --faults_.dropAnswers;
        // Lands in [from, to), so a dropped answer lacks at least its last byte and may send none.
        // Empty answers do not use up a drop.
        dropAt = from + static_cast<int64_t>(random_() % static_cast<uint64_t>(to - from));
    }
    // Released before sending: the callback takes this mutex for its counts, and other requests
    // must not wait for a slow transfer.
    lock.unlock();

    if (faults.honourRange) res.set_header("Accept-Ranges", "bytes");
    res.set_header("ETag", etag);
    // The rate is chosen once, from the offset where the answer starts; 0 means unpaced.
    const int64_t rate = faults.throttle ? faults.throttle(from) : 0;
    const auto started = std::chrono::steady_clock::now();

    // Sends [at, to) in slices, pacing and breaking off as the faults say; false drops the connection.
    auto sendFrom = [this, body, to, dropAt, rate, started, from](int64_t at, httplib::DataSink& sink) {
        const int64_t stop = dropAt >= 0 ? dropAt : to;
        while (at < stop) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(kSliceBytes, stop - at));
            if (!sink.write(body->data() + at, n)) return false;
            at += static_cast<int64_t>(n);
            {
                std::lock_guard count(mutex_);
                sent_ += static_cast<int64_t>(n);
            }
            // The deadline is computed from the start of the answer, so delays do not add up. At
            // 65536 bytes per second, the first 16384 bytes are due after 250000 microseconds.
            if (rate > 0)
                std::this_thread::sleep_until(started +
                                              std::chrono::microseconds((at - from) * 1000000 / rate));
        }
        // Returning false makes cpp-httplib close the connection, leaving the client with less
        // than the full answer.
        return dropAt < 0;
    };
    if (faults.sendLength && to == from) {
        // cpp-httplib never ends an answer whose content provider has length 0.
        res.set_content(std::string(), "application/octet-stream");
    } else if (faults.sendLength) {
        // The library counts offsets from the start of the answer, so `from` is added to get the
        // position in the file.
        res.set_content_provider(static_cast<size_t>(to - from), "application/octet-stream",
                                 [from, sendFrom](size_t offset, size_t, httplib::DataSink& sink) {
                                     return sendFrom(from + static_cast<int64_t>(offset), sink);
                                 });
    } else {
        res.set_chunked_content_provider("application/octet-stream",
                                         [from, sendFrom](size_t offset, httplib::DataSink& sink) {
                                             if (!sendFrom(from + static_cast<int64_t>(offset), sink))
                                                 return false;
                                             // Writes the closing chunk. A dropped answer returns
                                             // before this, which is how the client can tell it
                                             // was cut short without a length.
                                             sink.done();
                                             return true;
                                         });
    }
}

}  // namespace lanyue::test
