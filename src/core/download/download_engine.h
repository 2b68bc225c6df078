#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lanyue {

enum class CallbackKind { SizeKnown, Ended };

// What a window or the command line says when a download is refused because another task is
// downloading the same file.
inline constexpr const char* kFileBusyText = "该文件正在下载中";

// What the engine reports to a window. Called on the engine thread: keep it short.
struct EngineEvent {
    CallbackKind kind = CallbackKind::SizeKnown;
    int64_t value = 0;      // SizeKnown: file length; Ended: bytes done
    bool complete = false;  // Ended: every announced byte is written and flushed
    std::string error;      // Ended without completion: a one-line reason (UTF-8)
    bool fileBusy = false;  // Ended: refused at the start, another task is downloading the same file
    bool tooLarge = false;  // Ended: the file is longer than the task's maxBytes; nothing of it is kept
};

struct DownloadTask {
    std::string url;
    std::string savePath;  // UTF-8 file-system path
    int32_t connections = 10;
    std::array<int32_t, 3> timeouts{5000, 5000, 10000};  // connect, idle read, whole stop/retry wait (ms)
    int32_t stopWaitMs = 1000;
    int32_t readChunkBytes = 10240;
    std::function<void(const EngineEvent&)> callback;
    // While the file downloads, the ranges on disk are recorded in the control file this often and
    // after this many new bytes, whichever comes first: a crash or a kill loses at most that much.
    int32_t checkpointMs = 3000;
    int64_t checkpointBytes = 32 << 20;
    // The longest file the task may write; 0: any. A longer announced length ends the task before
    // a byte is written, and an answer without one ends it as soon as it runs past the limit.
    int64_t maxBytes = 0;
};

// Opaque bytes a stop hands back for a later resume (the control file is on disk too).
struct ResumeState {
    std::string bytes;
};

class EngineTask;  // engine-thread side of one task

// A handle for at most one task on the process-wide engine thread. The engine thread is a static,
// so a handle must be destroyed before the program's statics are.
class DownloadEngine {
public:
    DownloadEngine();
    ~DownloadEngine();  // releases
    DownloadEngine(const DownloadEngine&) = delete;
    DownloadEngine& operator=(const DownloadEngine&) = delete;

    // Starts afresh into the partial file beside savePath (PartialFilePath), dropping a stale
    // control file. The finished file takes savePath's name in one rename; until then a file
    // already there stays as it is.
    void AddTask(const DownloadTask& task);
    void GetTaskData(ResumeState& state) const;
    // Leaves the partial file and its control file; no Ended event follows a stop or a release.
    // A process that ends without a stop leaves them too, with the control file of the last
    // checkpoint.
    void StopTask(ResumeState& state);
    // Continues from `state`, or from the control file beside savePath when `state` is empty
    // (FindResumableDownload tells whether there is one for the address); starts from zero when
    // neither fits the file on the server.
    void ResumeTask(const DownloadTask& task, const ResumeState& state);
    [[nodiscard]] int64_t DoneLength() const;   // 0 without a task and once it has ended
    [[nodiscard]] int64_t Speed();              // bytes since the previous call on this engine
    [[nodiscard]] static int64_t TotalSpeed();  // bytes of all tasks since the previous call by anyone
    void Release();

private:
    std::shared_ptr<EngineTask> task_;
};

}  // namespace lanyue
