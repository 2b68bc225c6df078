#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/update/update_file_check.h"

namespace lanyue {

// How one download ended, as its engine reported it.
struct DownloadOutcome {
    bool complete = false;      // every announced byte is on disk
    int64_t announcedSize = 0;  // 0 when no length was announced
    std::string error;          // the engine's one-line reason when not complete
};

// Starts downloading `url` into the file at `path` and calls `ended` once when the engine ends
// the task (a stopped task never ends). The caller picks the thread `ended` runs on.
using DownloadStarter = std::function<void(const std::string& url, const std::string& path,
                                           std::function<void(const DownloadOutcome&)> ended)>;

struct UpdateFetchResult {
    UpdateFileVerdict verdict = UpdateFileVerdict::Incomplete;
    std::string file;    // the verified new program at its final name; empty when refused
    std::string detail;  // why it was refused, for the user (UTF-8 Chinese); empty when verified
};

struct UpdateFetchRequest {
    std::string url;     // the resolved download address
    std::string target;  // the new program's final name
    UpdateRelease release;
    // A file already at `target` is replaced by a verified download; otherwise it makes the
    // download refused, and nothing is overwritten.
    bool replaceExisting = false;
};

// The one way an update is fetched: downloads into a hidden work file beside the target through
// `start`, checks that it is complete, matches the page's checksum and carries a valid signature
// by the trusted key, and only then gives it its final name. Whatever the verdict, no partial,
// control or work file stays behind, and a refused download leaves nothing at `target` that was
// not there before. `done` is called once, on the thread `ended` was called on (at once for an
// empty address).
void FetchUpdate(const UpdateFetchRequest& request, const DownloadStarter& start,
                 std::function<void(const UpdateFetchResult&)> done);

// The hidden file beside `target` that FetchUpdate downloads into.
[[nodiscard]] std::string UpdateWorkFile(const std::string& target);

// Removes what a download of `target` stopped midway left (work, partial and control files).
void DiscardUpdateDownload(const std::string& target);

}  // namespace lanyue
