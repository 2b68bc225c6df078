#include "core/download/download_file.h"

#include <cstdio>

#include "core/download/control_file.h"

namespace lanyue {

DownloadFile::DownloadFile(std::string savePath)
    : path_(std::move(savePath)), controlPath_(ControlFilePath(path_)) {}

bool DownloadFile::OpenForResume(int64_t length) {
    std::string error;
    return file_.Open(path_, false, error) && file_.Size() == length;
}

bool DownloadFile::OpenFresh(std::string& error) {
    if (file_.IsOpen()) return StartAgain(error);
    if (!file_.Open(path_, true, error)) return false;
    ours_ = true;
    RemoveControlFile(controlPath_);
    return true;
}

bool DownloadFile::StartAgain(std::string& error) {
    RemoveControlFile(controlPath_);
    ours_ = true;
    return file_.Truncate(0, error);
}

bool DownloadFile::Complete(int64_t length, bool cut, std::string& error) {
    if (cut && !file_.Truncate(length, error)) return false;
    if (!file_.Flush(error) || !file_.Close(error)) return false;
    RemoveControlFile(controlPath_);
    return true;
}

void DownloadFile::KeepForResume(const std::string& controlText) {
    std::string ignored;
    file_.Flush(ignored);
    file_.Close(ignored);
    WriteControlFile(controlPath_, controlText);
}

void DownloadFile::Discard() {
    // Only a regular file this download made is removed, never a device or someone else's file.
    const bool remove = ours_ && file_.Size() >= 0;
    std::string ignored;
    file_.Close(ignored);
    RemoveControlFile(controlPath_);
    if (remove) std::remove(path_.c_str());
}

}  // namespace lanyue
