#pragma once

#include <curl/curl.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/download/connection.h"
#include "core/download/control_file.h"
#include "core/download/download_engine.h"
#include "core/download/download_file.h"

namespace lanyue {

// The engine-thread side of one download: its connections, the ranges still to fetch, the file and
// the figures a handle reads. Only DoneLength, TakeSpeed, Detach and ResumeBytes are called from
// other threads; everything else runs on the engine thread.
class EngineTask {
public:
    // Runs on `multi` and flushes through `flusher`, both the engine thread's.
    EngineTask(CURLM* multi, DiskFlusher& flusher, DownloadTask options, std::optional<ControlData> resume);
    ~EngineTask();
    EngineTask(const EngineTask&) = delete;
    EngineTask& operator=(const EngineTask&) = delete;

    // Engine thread.
    void Start();
    void Service(EngineClock::time_point now);
    [[nodiscard]] std::optional<EngineClock::time_point> NextTimer() const;
    void OnTransferDone(Connection& connection, CURLcode result);
    // Leaves the partial file and its control file; no Ended follows.
    void Stop();
    // The control record as it stands; nothing once the task has ended.
    [[nodiscard]] std::optional<std::string> Snapshot() const;
    [[nodiscard]] bool Over() const { return state_ == State::Ended || state_ == State::Stopped; }

    // From a connection, inside libcurl callbacks.
    AnswerVerdict CheckHead(Connection& connection);
    bool Store(const char* data, size_t size, int64_t offset, Connection& connection);

    // Any thread.
    [[nodiscard]] int64_t DoneLength() const { return ended_.load() ? 0 : done_.load(); }
    [[nodiscard]] int64_t TakeSpeed() { return speedBytes_.exchange(0); }
    void Detach() { detached_.store(true); }
    [[nodiscard]] int StopWaitMs() const { return options_.stopWaitMs; }
    [[nodiscard]] std::string ResumeBytes() const;

private:
    enum class State { Idle, Probing, Running, Ended, Stopped };

    AnswerVerdict SetUpFile(int64_t length, Connection& c);
    void StartProbe(int64_t from);
    bool Launch(Connection& c);
    void NextPiece(Connection& c);
    void Spawn();
    void Checkpoint(EngineClock::time_point now);
    void RangeDone(Connection& c);
    std::optional<ByteRange> TakeWork(Connection& taker);
    void Retry(Connection& c, std::string reason);
    void GiveUp(Connection& c);
    void Restart(std::string reason);
    void Finish();
    void Fail(std::string reason);
    void RefuseBusyFile();
    // Ends the task because the file is longer than options_.maxBytes; keeps nothing of it.
    void FailTooLarge();
    [[nodiscard]] bool Allows(int64_t length) const {
        return options_.maxBytes <= 0 || length <= options_.maxBytes;
    }
    void KeepForResume(
        const ControlData& control);  // by value: reasons often live in a connection it destroys
    void Remove(Connection& c);
    void CancelAll();
    [[nodiscard]] ControlData BuildControl() const;
    [[nodiscard]] std::string IfRangeValue() const;
    void Emit(CallbackKind kind, int64_t value, bool complete, const std::string& error,
              bool fileBusy = false, bool tooLarge = false);
    void FireEvents();

    CURLM* multi_;
    DownloadTask options_;
    std::string scheme_;
    std::optional<ControlData> resume_;  // what a resume continues from, until the server confirms it
    ControlData identity_;               // length, Range support and validators as learned
    DownloadFile file_;
    State state_ = State::Idle;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::deque<ByteRange> pending_;
    int allowedConnections_ = 1;
    bool pieceRequests_ = true;  // ranges are fetched piece by piece on kept-alive connections
    int restarts_ = 0;
    int64_t streamLength_ = 0;
    int64_t uncheckedBytes_ = 0;  // written since the last checkpoint
    EngineClock::time_point lastCheckpoint_{};
    std::string lastError_;
    bool tooLarge_ = false;  // the file runs past options_.maxBytes
    std::vector<EngineEvent> events_;

    std::atomic<int64_t> done_{0};
    std::atomic<int64_t> speedBytes_{0};
    std::atomic<bool> ended_{false};
    std::atomic<bool> detached_{false};
    mutable std::mutex resumeMutex_;
    std::string resumeBytes_;
};

}  // namespace lanyue
