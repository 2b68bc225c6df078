#pragma once

#include <cstdint>
#include <string>

#include "core/download/save_file.h"

namespace lanyue {

// The file at a download's save path and the control file beside it, through the download's life.
class DownloadFile {
public:
    explicit DownloadFile(std::string savePath);

    // Opens the partial file of a stopped download; false when it is not there with that length.
    bool OpenForResume(int64_t length);
    // Opens the file empty, creating it, and drops a control file left from before.
    bool OpenFresh(std::string& error);
    // Empties the open file for a start from byte 0; its control file no longer applies.
    bool StartAgain(std::string& error);

    bool Reserve(int64_t length, std::string& error) { return file_.Reserve(length, error); }
    bool WriteAt(const char* data, size_t size, int64_t offset, std::string& error) {
        return file_.WriteAt(data, size, offset, error);
    }

    bool FlushInBackground() { return file_.FlushInBackground(); }

    // Every byte is written: cuts the file to `length` (for a stream of unannounced length), waits
    // until it is on disk, closes it and removes the control file.
    bool Complete(int64_t length, bool cut, std::string& error);
    // Waits until the bytes are on disk, closes, and writes the control record beside the file:
    // the record must never claim bytes that a crash could still lose.
    void KeepForResume(const std::string& controlText);
    // Closes; removes the control file and the file itself if this download emptied or created it.
    void Discard();

private:
    std::string path_;
    std::string controlPath_;
    SaveFile file_;
    bool ours_ = false;  // created or emptied by this download
};

}  // namespace lanyue
