#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/download/save_file.h"

namespace lanyue {

struct CheckpointGate;

// A download's bytes on disk through its life: they go to the partial file beside the save path
// and take the save path's name only once every one of them is on disk, so a file under the chosen
// name is always complete (and an older file there stays until its replacement is). A save path
// that is a device or another non-regular file is written in place. While a task has the partial
// file open it holds it locked, so a second task for the same file (in this process or another)
// is refused at once and touches nothing of the first's.
class DownloadFile {
public:
    // Background flushes go to `flusher`, which outlives the object.
    DownloadFile(std::string savePath, DiskFlusher& flusher);

    // Opens the partial file of a stopped download; false when it is not there with that length.
    bool OpenForResume(int64_t length);
    // Opens the partial file empty, creating it, and drops a control file left from before.
    bool OpenFresh(std::string& error);
    // Empties the open file for a start from byte 0; its control file no longer applies.
    bool StartAgain(std::string& error);
    // The last open failed because another task is downloading this file.
    [[nodiscard]] bool Busy() const { return file_.Busy(); }

    bool Reserve(int64_t length, std::string& error) { return file_.Reserve(length, error); }
    bool WriteAt(const char* data, size_t size, int64_t offset, std::string& error) {
        return file_.WriteAt(data, size, offset, error);
    }

    // Brings what was written so far to the disk on another thread and then, when there is a
    // record, writes it as the control file: the record never claims bytes a crash could still
    // lose. A record is dropped when the download has ended, stopped or started again meanwhile.
    // False while an earlier checkpoint is still under way.
    bool Checkpoint(std::optional<std::string> controlText);
    // Every byte is written: cuts the file to `length` (for a stream of unannounced length), waits
    // until it is on disk, gives it the save path's name and removes the control file.
    bool Complete(int64_t length, bool cut, std::string& error);
    // Waits until the bytes are on disk, closes, and writes the control record beside the file.
    void KeepForResume(const std::string& controlText);
    // Closes; removes the control file and the partial file. Nothing happens to files this task
    // never had open.
    void Discard();

private:
    bool Open(bool fresh, std::string& error);
    void CloseCheckpoints();

    std::string savePath_;
    std::string writePath_;
    std::string controlPath_;
    bool inPlace_ = false;
    bool owned_ = false;  // the partial file was opened (and locked) by this task
    SaveFile file_;
    std::shared_ptr<CheckpointGate> gate_;
};

}  // namespace lanyue
