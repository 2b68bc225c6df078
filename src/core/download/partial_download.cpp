/*
 * Decides whether a stopped download can go on, by checking the address first, then the control
 * file's record, and last the partial file itself, so a refused address costs no file access.
 */
#include "core/download/partial_download.h"

#include <sys/stat.h>

#include "core/download/control_file.h"
#include "core/download/download_address.h"

namespace lanyue {

std::string PartialFilePath(const std::string& savePath) {
    return savePath + ".part";
}

std::optional<ResumableDownload> FindResumableDownload(const std::string& savePath, const std::string& url) {
    if (savePath.empty() || !CheckDownloadAddress(url).empty() || DownloadScheme(url) == "ftp")
        return std::nullopt;
    const auto control = ParseControl(ReadControlFile(ControlFilePath(savePath)));
    if (!control || control->url != url || !control->acceptsRanges || control->length <= 0)
        return std::nullopt;
    const int64_t done = TotalSize(control->completed);
    if (done <= 0) return std::nullopt;
    struct stat st {};
    const std::string partial = PartialFilePath(savePath);
    // SaveFile::Reserve gives the file its full length early, so this size cannot show progress;
    // that comes from the control file's completed ranges.
    if (::stat(partial.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != control->length)
        return std::nullopt;
    return ResumableDownload{control->length, done};
}

}  // namespace lanyue
