#include "core/download/download_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/download/control_file.h"
#include "core/download/partial_download.h"

namespace lanyue {

// Orders background checkpoints against the download's own steps: a record still on its way when
// the download ends, stops or starts again must not land after the control file was settled.
struct CheckpointGate {
    std::mutex mutex;
    uint64_t generation = 0;
    bool closed = false;
};

DownloadFile::DownloadFile(std::string savePath, DiskFlusher& flusher)
    : savePath_(std::move(savePath)),
      controlPath_(ControlFilePath(savePath_)),
      file_(flusher),
      gate_(std::make_shared<CheckpointGate>()) {}

bool DownloadFile::Open(bool fresh, std::string& error) {
    struct stat st {};
    inPlace_ = ::stat(savePath_.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    writePath_ = inPlace_ ? savePath_ : PartialFilePath(savePath_);
    if (!file_.Open(writePath_, fresh, error)) return false;
    owned_ = true;
    return true;
}

bool DownloadFile::OpenForResume(int64_t length) {
    std::string error;
    return !savePath_.empty() && Open(false, error) && file_.Size() == length;
}

bool DownloadFile::OpenFresh(std::string& error) {
    if (file_.IsOpen()) return StartAgain(error);
    if (savePath_.empty()) {
        error = "no file to save to";
        return false;
    }
    if (!Open(true, error)) return false;
    RemoveControlFile(controlPath_);
    return true;
}

bool DownloadFile::StartAgain(std::string& error) {
    {
        std::lock_guard lock(gate_->mutex);
        ++gate_->generation;
    }
    RemoveControlFile(controlPath_);
    return file_.Truncate(0, error);
}

bool DownloadFile::Checkpoint(std::optional<std::string> controlText) {
    std::function<void()> record;
    if (controlText) {
        uint64_t generation = 0;
        {
            std::lock_guard lock(gate_->mutex);
            generation = gate_->generation;
        }
        record = [gate = gate_, path = controlPath_, text = std::move(*controlText), generation] {
            std::lock_guard lock(gate->mutex);
            if (!gate->closed && gate->generation == generation) WriteControlFile(path, text);
        };
    }
    return file_.FlushInBackground(std::move(record));
}

void DownloadFile::CloseCheckpoints() {
    // Waits for a record being written right now; none is written after this.
    std::lock_guard lock(gate_->mutex);
    gate_->closed = true;
}

bool DownloadFile::Complete(int64_t length, bool cut, std::string& error) {
    CloseCheckpoints();
    if (cut && !file_.Truncate(length, error)) return false;
    if (!file_.Flush(error)) return false;
    // One rename puts the whole file in the place of whatever had the name before. The file stays
    // open (and locked) until its control file is gone, so no other task can start on it between.
    if (!inPlace_ && std::rename(writePath_.c_str(), savePath_.c_str()) != 0) {
        error = "cannot rename " + writePath_ + " to " + savePath_ + ": " + std::strerror(errno);
        return false;
    }
    RemoveControlFile(controlPath_);
    std::string ignored;  // the bytes are on the disk already
    file_.Close(ignored);
    SyncFolderOf(savePath_);
    return true;
}

void DownloadFile::KeepForResume(const std::string& controlText) {
    CloseCheckpoints();
    if (!owned_) return;
    std::string ignored;
    file_.Flush(ignored);
    // Written while the file is still locked: a task that takes it over afterwards finds a record
    // that matches its bytes, and its own start removes it.
    WriteControlFile(controlPath_, controlText);
    file_.Close(ignored);
}

void DownloadFile::Discard() {
    CloseCheckpoints();
    if (!owned_) return;
    RemoveControlFile(controlPath_);
    // Never a device or the file of the chosen name: only the download's own partial file.
    if (!inPlace_ && !writePath_.empty()) ::unlink(writePath_.c_str());
    std::string ignored;
    file_.Close(ignored);
}

}  // namespace lanyue
