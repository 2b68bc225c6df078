#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/update/update_file_check.h"

namespace lanyue {

struct InfoPage;

// The longest new program an update may bring: a longer announced length, or an answer without
// one that runs past it, ends the download refused.
inline constexpr int64_t kMaxUpdateBytes = int64_t{256} << 20;

// How one download ended, as its engine reported it.
struct DownloadOutcome {
    bool complete = false;      // every announced byte is on disk
    int64_t announcedSize = 0;  // 0 when no length was announced
    std::string error;          // the engine's one-line reason when not complete
    bool tooLarge = false;      // the engine ended it at the `maxBytes` it was started with
};

// Starts downloading `url` into the file at `path`, never writing more than `maxBytes` (the
// engine task's maxBytes), and calls `ended` once when the engine ends the task (a stopped task
// never ends). The caller picks the thread `ended` runs on.
using DownloadStarter = std::function<void(const std::string& url, const std::string& path, int64_t maxBytes,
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
    int64_t maxBytes = kMaxUpdateBytes;
};

// What the update page says the release must be, with the key the program trusts.
[[nodiscard]] UpdateRelease UpdateReleaseOf(const InfoPage& page, const std::string& publicKey);

// The one way an update is fetched: downloads into a hidden work file beside the target through
// `start`, bounded by `maxBytes`, checks that it is complete, matches the page's checksum and
// carries a valid signature of the page's version and the file by the trusted key, and only then
// gives it its final name. A broken trusted key refuses it before anything is downloaded.
// Whatever the verdict, no partial, control or work file stays behind, and a refused download
// leaves nothing at `target` that was not there before. `done` is called once, on the thread
// `ended` was called on (at once for an empty address or a broken key).
void FetchUpdate(const UpdateFetchRequest& request, const DownloadStarter& start,
                 std::function<void(const UpdateFetchResult&)> done);

// The hidden file beside `target` that FetchUpdate downloads into.
[[nodiscard]] std::string UpdateWorkFile(const std::string& target);

// Removes what a download of `target` stopped midway left (work, partial and control files).
void DiscardUpdateDownload(const std::string& target);

}  // namespace lanyue
