/*
 * Fetches a new program into a hidden work file and renames it to the target only once size,
 * checksum and signature are accepted. FetchUpdate first makes the refusals that need no download,
 * then hands the starter a callback. When the download ends, the callback runs Finish, which
 * verifies the work file, makes it runnable and moves it. Each refusal in Finish discards the
 * work, partial and control files before it reports.
 */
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
#include "core/text/gbk.h"
#include "core/update/info_page.h"
#include "core/update/release_signature.h"

namespace lanyue {
namespace {

namespace fs = std::filesystem;

// Links are not followed, so a dangling link at the path counts as an existing file. A status that
// cannot be read counts as absent.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Errors are ignored because cleanup often meets files that were never created.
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
        case UpdateFileVerdict::KeyMisconfigured:
            return "公钥应是 32 字节 Ed25519 公钥的 base64（update_public_key 或编译时的 "
                   "LANYUE_UPDATE_PUBLIC_KEY），没有下载新版本。";
        case UpdateFileVerdict::TooLarge:
            return "新版本的文件超过了允许的大小，已停止下载并删除下载的部分。";
        default:
            return "新版本没有下载完整，已删除下载的部分。";
    }
}

// A program: readable and runnable as any new program of the user.
void MakeRunnable(const std::string& path) {
    // The umask can only be read by setting it, so it is put back at once. With a umask of 022 the
    // mode becomes 0777 & ~022 = 0755.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(path.c_str(), 0777 & ~mask);
}

// With RENAME_NOREPLACE the kernel tests and renames in one step and fails with EEXIST when the
// name is taken. A file that appeared during the download, after the check in FetchUpdate, is
// therefore not overwritten.
bool MoveIntoPlace(const std::string& from, const std::string& to, bool replace) {
    if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

UpdateFetchResult Finish(const UpdateFetchRequest& request, const DownloadOutcome& outcome) {
    const std::string work = UpdateWorkFile(request.target);
    if (!outcome.complete) {
        Log(LogLevel::Warn, "update download ended incomplete: " + outcome.error);
        DiscardUpdateDownload(request.target);
        const auto verdict = outcome.tooLarge ? UpdateFileVerdict::TooLarge : UpdateFileVerdict::Incomplete;
        return Refused(verdict, RefusalDetail(verdict));
    }
    // However the download was run, nothing longer than the bound takes the program's name.
    std::error_code ec;
    const auto size = fs::file_size(work, ec);
    // A size that cannot be read passes this test and is refused as Incomplete by
    // VerifyUpdateFile. A maxBytes of 0 or less sets no bound here.
    if (!ec && request.maxBytes > 0 && size > static_cast<uintmax_t>(request.maxBytes)) {
        DiscardUpdateDownload(request.target);
        return Refused(UpdateFileVerdict::TooLarge, RefusalDetail(UpdateFileVerdict::TooLarge));
    }
    const UpdateFileVerdict verdict = VerifyUpdateFile(work, true, outcome.announcedSize, request.release);
    if (verdict != UpdateFileVerdict::Verified) {
        DiscardUpdateDownload(request.target);
        return Refused(verdict, RefusalDetail(verdict));
    }
    // Done before the rename, so the program is already runnable when its final name appears.
    MakeRunnable(work);
    if (!MoveIntoPlace(work, request.target, request.replaceExisting)) {
        // errno must be read before the cleanup, whose file removals may change it.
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

UpdateRelease UpdateReleaseOf(const InfoPage& page, const std::string& publicKey) {
    // The page holds its version in GB18030, while the signature covers the UTF-8 text, so it is
    // converted here.
    return {page.checksum, page.signature, publicKey, Gb18030ToUtf8(page.onlineVersion)};
}

std::string UpdateWorkFile(const std::string& target) {
    const fs::path path(target);
    // Staying in the target's directory lets a plain rename finish the job, without a copy between
    // file systems. "/home/a/new.exe" gives "/home/a/.new.exe.download".
    return (path.parent_path() / ("." + path.filename().string() + ".download")).string();
}

void DiscardUpdateDownload(const std::string& target) {
    const std::string work = UpdateWorkFile(target);
    for (const std::string& file : {work, PartialFilePath(work), ControlFilePath(work)}) RemoveFile(file);
}

void FetchUpdate(const UpdateFetchRequest& request, const DownloadStarter& start,
                 std::function<void(const UpdateFetchResult&)> done) {
    if (TrustedKeyStateOf(request.release.publicKey) == TrustedKeyState::Broken) {
        done(
            Refused(UpdateFileVerdict::KeyMisconfigured, RefusalDetail(UpdateFileVerdict::KeyMisconfigured)));
        return;
    }
    if (request.url.empty()) {
        done(Refused(UpdateFileVerdict::Incomplete, "没有取得新版本的下载地址。"));
        return;
    }
    // Spares a download that could not be saved; the final word is the rename in MoveIntoPlace.
    if (!request.replaceExisting && Exists(request.target)) {
        done(Refused(UpdateFileVerdict::Incomplete, "保存位置已有同名文件，没有覆盖它。"));
        return;
    }
    // The callback owns copies of the request and of done, because start may return long before
    // the download ends.
    start(request.url, UpdateWorkFile(request.target), request.maxBytes,
          [request, done = std::move(done)](const DownloadOutcome& outcome) {
              done(Finish(request, outcome));
          });
}

}  // namespace lanyue
