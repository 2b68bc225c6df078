#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lanyue {

// Where a download's bytes live until every one of them is on disk.
[[nodiscard]] std::string PartialFilePath(const std::string& savePath);

// A stopped or interrupted download that a resume would continue.
struct ResumableDownload {
    int64_t length = 0;     // the file's length on the server
    int64_t doneBytes = 0;  // bytes already on disk
};

// The partial download of `url` to `savePath` that is there to be continued: a control file that
// names this very address, a file that can be resumed, some bytes on disk and the partial file with
// the announced length. Nothing otherwise. Reads the two files and changes nothing.
[[nodiscard]] std::optional<ResumableDownload> FindResumableDownload(const std::string& savePath,
                                                                     const std::string& url);

}  // namespace lanyue
