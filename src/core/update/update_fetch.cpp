#include "core/update/update_fetch.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "core/download/control_file.h"
#include "core/download/partial_download.h"
#include "core/log/log.h"

namespace lanyue {
namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

void RemoveFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

UpdateFetchResult Refused(UpdateFileVerdict verdict, std::string detail) {
    UpdateFetchResult result;
    result.verdict = verdict;
    result.detail = std::move(detail);
    return result;
}

std::string RefusalDetail(UpdateFileVerdict verdict) {
    switch (verdict) {
        case UpdateFileVerdict::ChecksumMismatch:
            return "下载的文件与更新网页公布的校验码不符，已删除。";
        case UpdateFileVerdict::SignatureInvalid:
            return "下载的文件没有可信的签名，已删除。";
        default:
            return "新版本没有下载完整，已删除下载的部分。";
    }
}

// A program: readable and runnable as any new program of the user.
void MakeRunnable(const std::string& path) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(path.c_str(), 0777 & ~mask);
}

bool MoveIntoPlace(const std::string& from, const std::string& to, bool replace) {
    if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

UpdateFetchResult Finish(const UpdateFetchRequest& request, const DownloadOutcome& outcome) {
    const std::string work = UpdateWorkFile(request.target);
    if (!outcome.complete) {
        Log(LogLevel::Warn, "update download ended incomplete: " + outcome.error);
        DiscardUpdateDownload(request.target);
        return Refused(UpdateFileVerdict::Incomplete, RefusalDetail(UpdateFileVerdict::Incomplete));
    }
    const UpdateFileVerdict verdict = VerifyUpdateFile(work, true, outcome.announcedSize, request.release);
    if (verdict != UpdateFileVerdict::Verified) {
        DiscardUpdateDownload(request.target);
        return Refused(verdict, RefusalDetail(verdict));
    }
    MakeRunnable(work);
    if (!MoveIntoPlace(work, request.target, request.replaceExisting)) {
        const bool taken = errno == EEXIST;
        DiscardUpdateDownload(request.target);
        return Refused(UpdateFileVerdict::Incomplete,
                       taken ? "保存位置已有同名文件，没有覆盖它，下载的文件已删除。"
                             : "新版本不能保存到所选位置，下载的文件已删除。");
    }
    UpdateFetchResult result;
    result.verdict = UpdateFileVerdict::Verified;
    result.file = request.target;
    return result;
}

}  // namespace

std::string UpdateWorkFile(const std::string& target) {
    const fs::path path(target);
    return (path.parent_path() / ("." + path.filename().string() + ".download")).string();
}

void DiscardUpdateDownload(const std::string& target) {
    const std::string work = UpdateWorkFile(target);
    for (const std::string& file : {work, PartialFilePath(work), ControlFilePath(work)}) RemoveFile(file);
}

void FetchUpdate(const UpdateFetchRequest& request, const DownloadStarter& start,
                 std::function<void(const UpdateFetchResult&)> done) {
    if (request.url.empty()) {
        done(Refused(UpdateFileVerdict::Incomplete, "没有取得新版本的下载地址。"));
        return;
    }
    if (!request.replaceExisting && Exists(request.target)) {
        done(Refused(UpdateFileVerdict::Incomplete, "保存位置已有同名文件，没有覆盖它。"));
        return;
    }
    start(request.url, UpdateWorkFile(request.target),
          [request, done = std::move(done)](const DownloadOutcome& outcome) {
              done(Finish(request, outcome));
          });
}

}  // namespace lanyue
