#include "core/download/engine_task.h"

#include <algorithm>

#include "core/download/download_address.h"
#include "core/download/engine_thread.h"
#include "core/download/work_sharing.h"
#include "core/log/log.h"

namespace lanyue {
namespace {

constexpr int kMaxRestarts = 3;  // times a download may start over because the file changed
constexpr int kMaxConnections = 64;
constexpr int64_t kProbeBytes = kMinRangeBytes;

std::string TooLargeReason(int64_t maxBytes) {
    return "the file is longer than the " + std::to_string(maxBytes) + " bytes allowed";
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

EngineTask::EngineTask(CURLM* multi, DiskFlusher& flusher, DownloadTask options,
                       std::optional<ControlData> resume)
    : multi_(multi),
      options_(std::move(options)),
      resume_(std::move(resume)),
      file_(options_.savePath, flusher) {
    allowedConnections_ = std::clamp(options_.connections, 1, kMaxConnections);
}

EngineTask::~EngineTask() = default;

void EngineTask::Start() {
    if (state_ != State::Idle) return;
    if (const auto bad = CheckDownloadAddress(options_.url); !bad.empty()) {
        Fail(bad);
        return;
    }
    scheme_ = DownloadScheme(options_.url);
    lastCheckpoint_ = EngineClock::now();
    Log(LogLevel::Info, "download " + std::string(resume_ ? "resumes " : "starts ") +
                            LoggableAddress(options_.url) + " into " + options_.savePath + " with " +
                            std::to_string(allowedConnections_) + " connections");
    if (resume_) {
        const auto& r = *resume_;
        // Without validators only the same address vouches that the bytes on disk belong to this file.
        const bool sameSource = r.url == options_.url || !r.etag.empty() || !r.lastModified.empty();
        if (!r.acceptsRanges || r.length <= 0 || !sameSource || scheme_ == "ftp") resume_.reset();
    }
    if (resume_ && !file_.OpenForResume(resume_->length)) {
        if (file_.Busy()) {
            RefuseBusyFile();
            return;
        }
        resume_.reset();
    }
    if (!resume_) {
        std::string error;
        if (!file_.OpenFresh(error)) {
            if (file_.Busy())
                RefuseBusyFile();
            else
                Fail(error);
            return;
        }
        StartProbe(0);
        return;
    }
    const auto gaps = RangesMissing(resume_->completed, resume_->length);
    done_ = resume_->length - TotalSize(gaps);
    if (!Allows(resume_->length)) {
        FailTooLarge();
        return;
    }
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
    // The first answer only has to tell length and Range support; asking for a bounded range
    // keeps its connection reusable and never fetches past the piece this connection will own.
    int64_t askEnd = c.probe ? c.pos + kProbeBytes : c.end;
    if (!c.probe && pieceRequests_ && c.end != kUnknownEnd) {
        // One piece of the range; a rest shorter than half a piece comes along with it.
        const int64_t piece = c.pieces.Next();
        if (c.end - c.pos > piece + piece / 2) askEnd = c.pos + piece;
    }
    return c.Begin(multi_, options_.url, ranged, askEnd, c.probe && resume_ ? IfRangeValue() : std::string());
}

void EngineTask::NextPiece(Connection& c) {
    c.retry.Reset();
    c.MeasurePiece();
    c.follows = true;
    if (!Launch(c)) Fail("cannot open a connection");
}

std::string EngineTask::IfRangeValue() const {
    // If-Range takes only a strong validator.
    if (!resume_->etag.empty() && resume_->etag.rfind("W/", 0) != 0) return resume_->etag;
    return resume_->lastModified;
}

AnswerVerdict EngineTask::CheckHead(Connection& c) {
    const bool fresh = c.Reconnected();
    if (fresh && c.follows && c.answersOnLink == 1 && pieceRequests_) {
        // The server closed the connection after a single answer: each piece would pay for a
        // new connection, so every connection asks for its whole range from now on. A server
        // that closes after several answers only limits them, and pieces go on.
        pieceRequests_ = false;
        Log(LogLevel::Info, "download " + LoggableAddress(options_.url) +
                                ": the server does not keep connections open, ranges are asked for whole");
    }
    c.answersOnLink = fresh ? 1 : c.answersOnLink + 1;
    c.follows = false;
    AnswerFacts facts;
    facts.ftp = scheme_ == "ftp";
    facts.head = c.Head();
    facts.askedFrom = c.pos;
    curl_easy_getinfo(c.Easy(), CURLINFO_RESPONSE_CODE, &facts.status);
    curl_off_t length = -1;
    curl_easy_getinfo(c.Easy(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    facts.contentLength = length;
    if (!c.probe) {
        const auto reading = ReadRangeAnswer(facts, identity_.length);
        c.reason = reading.reason;
        return reading.verdict;
    }
    const auto reading = ReadFirstAnswer(facts, resume_ ? resume_->length : -1, restarts_ < kMaxRestarts);
    if (reading.verdict != AnswerVerdict::Accept) {
        c.reason = reading.reason;
        return reading.verdict;
    }
    if (resume_ && !reading.ranges) {
        // What is on disk cannot be continued: this answer starts the file again from byte 0.
        resume_.reset();
        c.pos = 0;
        std::string error;
        if (!file_.StartAgain(error)) {
            c.reason = error;
            return AnswerVerdict::Fatal;
        }
    }
    identity_.acceptsRanges = reading.ranges;
    identity_.etag = facts.head.etag;
    identity_.lastModified = facts.head.lastModified;
    return SetUpFile(reading.length, c);
}

AnswerVerdict EngineTask::SetUpFile(int64_t length, Connection& c) {
    identity_.url = options_.url;
    identity_.length = length;
    if (!Allows(length)) {
        tooLarge_ = true;
        c.reason = TooLargeReason(options_.maxBytes);
        return AnswerVerdict::Fatal;
    }
    std::string error;
    if (length >= 0 && !file_.Reserve(length, error)) {
        c.reason = error;
        return AnswerVerdict::Fatal;
    }
    pending_.clear();
    if (identity_.acceptsRanges && length > 0) {
        const std::vector<ByteRange> gaps =
            resume_ ? RangesMissing(resume_->completed, length) : std::vector<ByteRange>{{0, length}};
        const auto pieces = PlanRanges(gaps, allowedConnections_);
        if (pieces.empty() || pieces.front().begin != c.pos) {
            c.reason = "the partial download does not match the server's file";
            return AnswerVerdict::Restart;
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
    return AnswerVerdict::Accept;
}

bool EngineTask::Store(const char* data, size_t size, int64_t offset, Connection& c) {
    const auto n = static_cast<int64_t>(size);
    // Only an answer without announced length can get here past the limit.
    if (!Allows(offset + n)) {
        tooLarge_ = true;
        c.reason = TooLargeReason(options_.maxBytes);
        return false;
    }
    std::string error;
    if (!file_.WriteAt(data, size, offset, error)) {
        c.reason = error;
        return false;
    }
    uncheckedBytes_ += n;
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
        case AnswerVerdict::Fatal:
            Fail(c.reason);
            return;
        case AnswerVerdict::Restart:
            Restart(c.reason);
            return;
        case AnswerVerdict::Retry:
            Retry(c, c.reason);
            return;
        case AnswerVerdict::Accept:
            break;
    }
    if (c.reachedEnd || (result == CURLE_OK && c.pos >= c.end)) {
        RangeDone(c);
    } else if (result == CURLE_OK && c.end == kUnknownEnd) {
        streamLength_ = c.pos;  // a clean end of a stream without announced length
        Remove(c);
    } else if (result == CURLE_OK && c.AnswerEndedBeforeRange()) {
        NextPiece(c);
    } else if (result == CURLE_OK) {
        Retry(c, "the connection closed before its range was complete");
    } else if (Hopeless(result)) {
        Fail(c.CurlReason(result));
    } else {
        Retry(c, c.CurlReason(result));
    }
}

void EngineTask::RangeDone(Connection& c) {
    c.retry.Reset();
    if (auto next = TakeWork(c)) {
        if (!c.reachedEnd) c.MeasurePiece();
        // A connection cut off inside an answer is closed; one whose answer ended is kept.
        c.follows = !c.reachedEnd;
        c.pos = next->begin;
        c.end = next->end;
        c.probe = false;
        if (!Launch(c)) Fail("cannot open a connection");
        return;
    }
    Remove(c);
}

std::optional<ByteRange> EngineTask::TakeWork(Connection& taker) {
    if (!pending_.empty()) {
        const ByteRange next = pending_.front();
        pending_.pop_front();
        return next;
    }
    if (!identity_.acceptsRanges) return std::nullopt;
    return TakeOverHalf(connections_, taker);
}

void EngineTask::Retry(Connection& c, std::string reason) {
    Log(LogLevel::Info, "download " + LoggableAddress(options_.url) + " retries a connection: " + reason);
    lastError_ = std::move(reason);
    c.follows = false;  // a failed attempt leaves no connection worth judging the server by
    const auto now = EngineClock::now();
    bool progressed = c.wrote;
    if (c.probe && !resume_) {
        // The next attempt starts the file again: bytes up to where an earlier attempt got are no
        // progress, or a server that always breaks off at the same byte would be asked forever.
        progressed = c.pos > c.furthest;
        c.furthest = std::max(c.furthest, c.pos);
    }
    const auto next = c.retry.AfterFailure(progressed, now);
    if (!next) {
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
    c.retryAt = *next;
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

void EngineTask::Restart(std::string reason) {
    if (++restarts_ > kMaxRestarts) {
        Fail("the file keeps changing on the server (" + reason + ")");
        return;
    }
    CancelAll();
    pending_.clear();
    resume_.reset();
    identity_ = ControlData{};
    done_ = 0;
    std::string error;
    if (!file_.StartAgain(error)) {
        Fail(error);
        return;
    }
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
        if (state_ == State::Running) Checkpoint(now);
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

void EngineTask::Checkpoint(EngineClock::time_point now) {
    if (uncheckedBytes_ == 0) return;
    const auto interval = std::chrono::milliseconds(std::max(options_.checkpointMs, 1));
    if (uncheckedBytes_ < options_.checkpointBytes && now - lastCheckpoint_ < interval) return;
    // The record is taken before the flush starts, so it claims only bytes the flush covers.
    // Without Range support or a length there is nothing a resume could use: the flush alone keeps
    // the final wait for the disk short.
    std::optional<std::string> record;
    if (identity_.acceptsRanges && identity_.length > 0) record = SerializeControl(BuildControl());
    if (!file_.Checkpoint(std::move(record))) return;  // the previous one is still on its way
    uncheckedBytes_ = 0;
    lastCheckpoint_ = now;
}

std::optional<EngineClock::time_point> EngineTask::NextTimer() const {
    std::optional<EngineClock::time_point> next;
    for (const auto& c : connections_)
        if (c->waiting && (!next || c->retryAt < *next)) next = c->retryAt;
    return next;
}

void EngineTask::Finish() {
    const bool announced = identity_.length >= 0;
    const int64_t length = announced ? identity_.length : streamLength_;
    if (announced && done_.load() != length) {
        Fail("the download lost track of its bytes (" + std::to_string(done_.load()) + " of " +
             std::to_string(length) + ")");
        return;
    }
    std::string error;
    if (!file_.Complete(length, !announced, error)) {
        Fail(error);
        return;
    }
    state_ = State::Ended;
    ended_ = true;
    Log(LogLevel::Info,
        "download complete " + LoggableAddress(options_.url) + ": " + std::to_string(length) + " bytes");
    if (!announced) Emit(CallbackKind::SizeKnown, length, false, {});
    Emit(CallbackKind::Ended, length, true, {});
}

void EngineTask::Fail(std::string reason) {
    if (Over()) return;
    const ControlData control = BuildControl();
    const int64_t kept = TotalSize(control.completed);
    CancelAll();
    pending_.clear();
    if (control.acceptsRanges && kept > 0 && !tooLarge_) {
        // What arrived stays for a later resume.
        KeepForResume(control);
    } else {
        // Nothing a resume could use: no partial file is left to pass for the download.
        file_.Discard();
    }
    state_ = State::Ended;
    ended_ = true;
    if (reason.empty()) reason = "the download failed";
    Log(LogLevel::Warn, "download " + LoggableAddress(options_.url) + " ended without the whole file (" +
                            std::to_string(kept) + " bytes kept): " + reason);
    Emit(CallbackKind::Ended, tooLarge_ ? 0 : kept, false, reason, false, tooLarge_);
}

void EngineTask::FailTooLarge() {
    tooLarge_ = true;
    Fail(TooLargeReason(options_.maxBytes));
}

void EngineTask::RefuseBusyFile() {
    // The other task's partial file and control file are its own: nothing here touches them.
    const std::string reason = options_.savePath + " is being downloaded by another task";
    state_ = State::Ended;
    ended_ = true;
    Log(LogLevel::Warn, "download " + LoggableAddress(options_.url) + " refused: " + reason);
    Emit(CallbackKind::Ended, 0, false, reason, true);
}

void EngineTask::Stop() {
    if (Over()) return;
    const ControlData control = BuildControl();
    CancelAll();
    pending_.clear();
    KeepForResume(control);
    Log(LogLevel::Info, "download " + LoggableAddress(options_.url) + " stopped with " +
                            std::to_string(TotalSize(control.completed)) + " bytes kept");
    state_ = State::Stopped;
    ended_ = true;
    events_.clear();
}

void EngineTask::KeepForResume(const ControlData& control) {
    const std::string text = SerializeControl(control);
    file_.KeepForResume(text);
    std::lock_guard lock(resumeMutex_);
    resumeBytes_ = text;
}

ControlData EngineTask::BuildControl() const {
    if (state_ != State::Running) {
        if (resume_) return *resume_;
        ControlData unknown;
        unknown.url = options_.url;
        return unknown;
    }
    ControlData control = identity_;
    control.url = options_.url;
    control.completed.clear();
    if (control.acceptsRanges && control.length > 0) {
        control.completed = RangesMissing(RangesStillOpen(pending_, connections_), control.length);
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

void EngineTask::Emit(CallbackKind kind, int64_t value, bool complete, const std::string& error,
                      bool fileBusy, bool tooLarge) {
    events_.push_back(EngineEvent{kind, value, complete, error, fileBusy, tooLarge});
}

void EngineTask::FireEvents() {
    if (events_.empty()) return;
    std::vector<EngineEvent> events;
    events.swap(events_);
    if (detached_.load() || !options_.callback) return;
    for (const auto& e : events) options_.callback(e);
}

}  // namespace lanyue
