#include "core/download/engine_task.h"

#include <algorithm>
#include <cstdio>

#include "core/download/download_address.h"
#include "core/download/engine_thread.h"

namespace lanyue {
namespace {

constexpr int kMaxAttempts = 5;  // consecutive failed attempts of one connection without a byte written
constexpr int kMaxRestarts = 3;  // times a download may start over because the file changed
constexpr int kMaxConnections = 64;

std::chrono::milliseconds Backoff(int failures) {
    return std::chrono::milliseconds(200) * (1 << std::min(failures - 1, 3));
}

// Failures that another attempt cannot mend.
bool Hopeless(CURLcode code) {
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_LOGIN_DENIED:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_FILESIZE_EXCEEDED:
        case CURLE_WRITE_ERROR:
        case CURLE_OUT_OF_MEMORY:
            return true;
        default:
            return false;
    }
}

}  // namespace

EngineTask::EngineTask(CURLM* multi, DownloadTask options, std::optional<ControlData> resume)
    : multi_(multi), options_(std::move(options)), resume_(std::move(resume)) {
    allowedConnections_ = std::clamp(options_.Connections, 1, kMaxConnections);
}

EngineTask::~EngineTask() = default;

void EngineTask::Start() {
    if (state_ != State::Idle) return;
    if (const auto bad = CheckDownloadAddress(options_.Url); !bad.empty()) {
        Fail(bad);
        return;
    }
    scheme_ = DownloadScheme(options_.Url);
    if (resume_) {
        const auto& r = *resume_;
        // Without validators only the same address vouches that the bytes on disk belong to this file.
        const bool sameSource = r.url == options_.Url || !r.etag.empty() || !r.lastModified.empty();
        if (!r.acceptsRanges || r.length <= 0 || !sameSource || scheme_ == "ftp") resume_.reset();
    }
    std::string error;
    if (resume_) {
        if (!file_.Open(options_.SavePath, false, error)) {
            Fail(error);
            return;
        }
        if (file_.Size() != resume_->length) resume_.reset();
    }
    if (!resume_) {
        const bool ok = file_.IsOpen() ? file_.Truncate(0, error) : file_.Open(options_.SavePath, true, error);
        if (!ok) {
            Fail(error);
            return;
        }
        freshFile_ = true;
        RemoveControlFile(ControlFilePath(options_.SavePath));
        StartProbe(0);
        return;
    }
    const auto gaps = RangesMissing(resume_->completed, resume_->length);
    done_ = resume_->length - TotalSize(gaps);
    if (gaps.empty()) {
        // Every byte was already on disk when it stopped.
        identity_ = *resume_;
        resume_.reset();
        state_ = State::Running;
        Emit(CallbackKind::SizeKnown, identity_.length, false, {});
        return;
    }
    StartProbe(gaps.front().begin);
}

void EngineTask::StartProbe(int64_t from) {
    auto c = std::make_unique<Connection>(*this, options_);
    c->probe = true;
    c->pos = from;
    c->end = kUnknownEnd;
    connections_.push_back(std::move(c));
    state_ = State::Probing;
    if (!Launch(*connections_.back())) Fail("cannot open a connection");
}

bool EngineTask::Launch(Connection& c) {
    const bool ranged = scheme_ != "ftp";
    return c.Begin(multi_, options_.Url, ranged, c.probe, c.probe && resume_ ? IfRangeValue() : std::string());
}

std::string EngineTask::IfRangeValue() const {
    // If-Range takes only a strong validator.
    if (!resume_->etag.empty() && resume_->etag.rfind("W/", 0) != 0) return resume_->etag;
    return resume_->lastModified;
}

Connection::Verdict EngineTask::CheckHead(Connection& c) {
    using V = Connection::Verdict;
    if (scheme_ == "ftp") return c.probe ? LearnFtp(c) : V::Accept;
    long status = 0;
    curl_easy_getinfo(c.Easy(), CURLINFO_RESPONSE_CODE, &status);
    const std::string code = "HTTP " + std::to_string(status);
    if (status >= 500) {
        c.reason = "the server answered " + code;
        return V::Retry;
    }
    if (status == 416 && c.probe) {
        if (c.pos > 0) {
            c.reason = "the file on the server is shorter than the partial download";
            return V::Restart;
        }
        if (c.Head().rangeTotal == 0) return SetUpFile(0, c);
    }
    if (status >= 400) {
        c.reason = "the server answered " + code;
        return V::Fatal;
    }
    if (status < 200 || status >= 300) {
        c.reason = "unexpected answer " + code;
        return V::Fatal;
    }
    if (c.probe) return LearnFromProbe(c, status);
    if (status != 206 || c.Head().rangeBegin != c.pos) {
        c.reason = "the server did not send the range asked for";
        return V::Retry;
    }
    if (c.Head().rangeTotal != identity_.length) {
        c.reason = "the file changed on the server during the download";
        return V::Restart;
    }
    return V::Accept;
}

Connection::Verdict EngineTask::LearnFromProbe(Connection& c, long status) {
    using V = Connection::Verdict;
    const auto& head = c.Head();
    if (status == 206) {
        if (head.rangeBegin != c.pos || head.rangeTotal < 0) {
            c.reason = "the server sent another range than asked for";
            return V::Retry;
        }
        if (resume_ && head.rangeTotal != resume_->length) {
            c.reason = "the file changed on the server";
            return V::Restart;
        }
        identity_.acceptsRanges = true;
        identity_.etag = head.etag;
        identity_.lastModified = head.lastModified;
        return SetUpFile(head.rangeTotal, c);
    }
    if (resume_) {
        // The whole file from byte 0: If-Range found it changed, or Range is no longer honoured.
        if (head.acceptsRanges && restarts_ < kMaxRestarts) {
            c.reason = "the file changed on the server";
            return V::Restart;
        }
        resume_.reset();
        RemoveControlFile(ControlFilePath(options_.SavePath));
        freshFile_ = true;
        c.pos = 0;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(c.Easy(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    identity_.acceptsRanges = false;
    identity_.etag = head.etag;
    identity_.lastModified = head.lastModified;
    return SetUpFile(length, c);
}

Connection::Verdict EngineTask::LearnFtp(Connection& c) {
    curl_off_t length = -1;
    curl_easy_getinfo(c.Easy(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    identity_.acceptsRanges = false;
    return SetUpFile(length, c);
}

Connection::Verdict EngineTask::SetUpFile(int64_t length, Connection& c) {
    identity_.url = options_.Url;
    identity_.length = length;
    std::string error;
    if (!(length >= 0 ? file_.Reserve(length, error) : file_.Truncate(0, error))) {
        c.reason = error;
        return Connection::Verdict::Fatal;
    }
    pending_.clear();
    if (identity_.acceptsRanges && length > 0) {
        const std::vector<ByteRange> gaps =
            resume_ ? RangesMissing(resume_->completed, length) : std::vector<ByteRange>{{0, length}};
        const auto pieces = PlanRanges(gaps, allowedConnections_);
        if (pieces.empty() || pieces.front().begin != c.pos) {
            c.reason = "the partial download does not match the server's file";
            return Connection::Verdict::Restart;
        }
        done_ = length - TotalSize(gaps);
        // The probe goes on with the piece it is already fetching.
        c.end = pieces.front().end;
        c.probe = false;
        pending_.assign(pieces.begin() + 1, pieces.end());
    } else {
        done_ = 0;
        c.end = length >= 0 ? length : kUnknownEnd;
    }
    resume_.reset();
    state_ = State::Running;
    if (length >= 0) Emit(CallbackKind::SizeKnown, length, false, {});
    return Connection::Verdict::Accept;
}

bool EngineTask::Store(const char* data, size_t size, int64_t offset, Connection& c) {
    std::string error;
    if (!file_.WriteAt(data, size, offset, error)) {
        c.reason = error;
        return false;
    }
    const auto n = static_cast<int64_t>(size);
    done_.fetch_add(n, std::memory_order_relaxed);
    speedBytes_.fetch_add(n, std::memory_order_relaxed);
    CountTransferred(n);
    return true;
}

void EngineTask::OnTransferDone(Connection& c, CURLcode result) {
    c.Detach(multi_);
    if (Over()) return;
    if (!c.headChecked && result == CURLE_OK) {
        // An answer without a body never reached the write callback.
        c.headChecked = true;
        c.verdict = CheckHead(c);
    }
    switch (c.verdict) {
        case Connection::Verdict::Fatal:
            Fail(c.reason);
            return;
        case Connection::Verdict::Restart:
            Restart(c.reason);
            return;
        case Connection::Verdict::Retry:
            Retry(c, c.reason);
            return;
        case Connection::Verdict::Accept:
            break;
    }
    if (c.reachedEnd || (result == CURLE_OK && c.pos >= c.end)) {
        RangeDone(c);
    } else if (result == CURLE_OK && c.end == kUnknownEnd) {
        streamLength_ = c.pos;  // a clean end of a stream without announced length
        Remove(c);
    } else if (result == CURLE_OK) {
        Retry(c, "the connection closed before its range was complete");
    } else if (Hopeless(result)) {
        Fail(c.CurlReason(result));
    } else {
        Retry(c, c.CurlReason(result));
    }
}

void EngineTask::RangeDone(Connection& c) {
    c.failures = 0;
    if (auto next = TakeWork(c)) {
        c.pos = next->begin;
        c.end = next->end;
        c.probe = false;
        if (!Launch(c)) Fail("cannot open a connection");
        return;
    }
    Remove(c);
}

std::optional<ByteRange> EngineTask::TakeWork(const Connection& taker) {
    if (!pending_.empty()) {
        const ByteRange next = pending_.front();
        pending_.pop_front();
        return next;
    }
    if (!identity_.acceptsRanges) return std::nullopt;
    // Half of the largest range still left, so a slow connection never holds up the end.
    Connection* victim = nullptr;
    for (auto& c : connections_) {
        if (c.get() == &taker || c->end == kUnknownEnd || !SplitPoint(c->pos, c->end)) continue;
        if (!victim || c->end - c->pos > victim->end - victim->pos) victim = c.get();
    }
    if (!victim) return std::nullopt;
    const int64_t mid = *SplitPoint(victim->pos, victim->end);
    const ByteRange upper{mid, victim->end};
    victim->end = mid;
    return upper;
}

void EngineTask::Retry(Connection& c, const std::string& reason) {
    lastError_ = reason;
    const auto now = EngineClock::now();
    if (c.wrote || c.failures == 0) {
        c.failures = 0;
        c.failingSince = now;
    }
    ++c.failures;
    const bool outOfTime = options_.Timeouts[2] > 0 &&
                           now - c.failingSince > std::chrono::milliseconds(options_.Timeouts[2]);
    if (c.failures >= kMaxAttempts || outOfTime) {
        GiveUp(c);
        return;
    }
    if (c.probe) {
        // Without ranges there is no byte to continue from: the next answer starts the file again.
        if (!resume_) {
            c.pos = 0;
            done_ = 0;
        }
        c.end = kUnknownEnd;
        state_ = State::Probing;
    }
    c.waiting = true;
    c.retryAt = now + Backoff(c.failures);
}

void EngineTask::GiveUp(Connection& c) {
    if (c.probe || state_ != State::Running) {
        Fail(lastError_);
        return;
    }
    if (c.pos < c.end) pending_.push_front({c.pos, c.end});
    Remove(c);
    // The server may allow fewer connections than asked for: the others take over the range.
    if (--allowedConnections_ <= 0) Fail(lastError_);
}

void EngineTask::Restart(const std::string& reason) {
    if (++restarts_ > kMaxRestarts) {
        Fail("the file keeps changing on the server (" + reason + ")");
        return;
    }
    CancelAll();
    pending_.clear();
    resume_.reset();
    identity_ = ControlData{};
    done_ = 0;
    RemoveControlFile(ControlFilePath(options_.SavePath));
    std::string error;
    if (!file_.Truncate(0, error)) {
        Fail(error);
        return;
    }
    freshFile_ = true;
    StartProbe(0);
}

void EngineTask::Service(EngineClock::time_point now) {
    if (state_ == State::Probing || state_ == State::Running) {
        for (size_t i = 0; i < connections_.size() && !Over(); ++i) {
            auto& c = *connections_[i];
            if (c.waiting && c.retryAt <= now && !Launch(c)) Fail("cannot open a connection");
        }
        if (state_ == State::Running) Spawn();
        if (state_ == State::Running && connections_.empty() && pending_.empty()) Finish();
    }
    FireEvents();
}

void EngineTask::Spawn() {
    while (!pending_.empty() && static_cast<int>(connections_.size()) < allowedConnections_) {
        auto c = std::make_unique<Connection>(*this, options_);
        c->pos = pending_.front().begin;
        c->end = pending_.front().end;
        pending_.pop_front();
        connections_.push_back(std::move(c));
        if (!Launch(*connections_.back())) {
            Fail("cannot open a connection");
            return;
        }
    }
}

std::optional<EngineClock::time_point> EngineTask::NextTimer() const {
    std::optional<EngineClock::time_point> next;
    for (const auto& c : connections_)
        if (c->waiting && (!next || c->retryAt < *next)) next = c->retryAt;
    return next;
}

void EngineTask::Finish() {
    std::string error;
    int64_t length = identity_.length;
    if (length < 0) {
        length = streamLength_;
        if (!file_.Truncate(length, error)) {
            Fail(error);
            return;
        }
    } else if (done_.load() != length) {
        Fail("the download lost track of its bytes (" + std::to_string(done_.load()) + " of " +
             std::to_string(length) + ")");
        return;
    }
    if (!file_.Flush(error) || !file_.Close(error)) {
        Fail(error);
        return;
    }
    RemoveControlFile(ControlFilePath(options_.SavePath));
    state_ = State::Ended;
    ended_ = true;
    if (identity_.length < 0) Emit(CallbackKind::SizeKnown, length, false, {});
    Emit(CallbackKind::Ended, length, true, {});
}

void EngineTask::Fail(const std::string& reason) {
    if (Over()) return;
    const ControlData control = BuildControl();
    const int64_t kept = TotalSize(control.completed);
    CancelAll();
    pending_.clear();
    std::string ignored;
    const std::string controlPath = ControlFilePath(options_.SavePath);
    if (control.acceptsRanges && kept > 0) {
        // What arrived stays for a later resume.
        file_.Flush(ignored);
        file_.Close(ignored);
        const std::string text = SerializeControl(control);
        WriteControlFile(controlPath, text);
        std::lock_guard lock(resumeMutex_);
        resumeBytes_ = text;
    } else {
        // Nothing a resume could use: no partial file is left to pass for the download.
        const bool removeFile = freshFile_ && file_.Size() >= 0;
        file_.Close(ignored);
        RemoveControlFile(controlPath);
        if (removeFile) std::remove(options_.SavePath.c_str());
    }
    state_ = State::Ended;
    ended_ = true;
    Emit(CallbackKind::Ended, kept, false, reason.empty() ? "the download failed" : reason);
}

void EngineTask::Stop() {
    if (Over()) return;
    const ControlData control = BuildControl();
    CancelAll();
    pending_.clear();
    std::string ignored;
    // The control file may claim only bytes that are really on the disk.
    file_.Flush(ignored);
    file_.Close(ignored);
    const std::string text = SerializeControl(control);
    WriteControlFile(ControlFilePath(options_.SavePath), text);
    {
        std::lock_guard lock(resumeMutex_);
        resumeBytes_ = text;
    }
    state_ = State::Stopped;
    ended_ = true;
    events_.clear();
}

ControlData EngineTask::BuildControl() const {
    if (state_ != State::Running) {
        if (resume_) return *resume_;
        ControlData unknown;
        unknown.url = options_.Url;
        return unknown;
    }
    ControlData control = identity_;
    control.url = options_.Url;
    control.completed.clear();
    if (control.acceptsRanges && control.length > 0) {
        std::vector<ByteRange> missing(pending_.begin(), pending_.end());
        for (const auto& c : connections_)
            if (c->pos < c->end) missing.push_back({c->pos, c->end});
        control.completed = RangesMissing(missing, control.length);
    }
    return control;
}

std::optional<std::string> EngineTask::Snapshot() const {
    if (Over()) {
        std::lock_guard lock(resumeMutex_);
        if (resumeBytes_.empty()) return std::nullopt;
        return resumeBytes_;
    }
    return SerializeControl(BuildControl());
}

std::string EngineTask::ResumeBytes() const {
    std::lock_guard lock(resumeMutex_);
    return resumeBytes_;
}

void EngineTask::Remove(Connection& c) {
    c.Detach(multi_);
    std::erase_if(connections_, [&c](const std::unique_ptr<Connection>& p) { return p.get() == &c; });
}

void EngineTask::CancelAll() {
    for (auto& c : connections_) c->Detach(multi_);
    connections_.clear();
}

void EngineTask::Emit(CallbackKind kind, int64_t value, bool complete, const std::string& error) {
    events_.push_back(EngineEvent{kind, value, complete, error});
}

void EngineTask::FireEvents() {
    if (events_.empty()) return;
    std::vector<EngineEvent> events;
    events.swap(events_);
    if (detached_.load() || !options_.Callback) return;
    for (const auto& e : events) options_.Callback(e);
}

}  // namespace lanyue
