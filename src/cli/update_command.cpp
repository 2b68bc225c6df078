/*
 * Implements the update subcommand: it refreshes the info page, then either compares versions and
 * answers through the exit code, or downloads the release into a folder and prints the path of the
 * verified file. The download path checks the folder, the version standing and the key before it
 * asks the share page for an address. During the transfer the main thread waits on a pipe for the
 * engine to end and hands that end to the callback FetchUpdate supplied, until a result is
 * reported. Results go to standard output, failures and warnings to standard error.
 */
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/engine_watch.h"
#include "cli/terminal_text.h"
#include "cli/wake_pipe.h"
#include "core/config/endpoints.h"
#include "core/download/download_engine.h"
#include "core/download/share_link.h"
#include "core/text/gbk.h"
#include "core/update/info_page.h"
#include "core/update/program_version.h"
#include "core/update/release_signature.h"
#include "core/update/update_fetch.h"
#include "core/update/version_tag.h"

namespace lanyue::cli {
namespace {

// The --check help text below states this number too, so the two must change together.
constexpr int kNewVersion = 10;
constexpr const char* kPageUnreadText = "无法读取更新网页";

struct UpdateOptions {
    bool check = false;
    std::string folder;
};

int Fail(int code, const std::string& message) {
    std::cerr << "lanyue-cli update: " << message << "\n";
    return code;
}

// Said where the user acts on a new version that the program cannot tell as the publisher's.
void WarnAboutTheKey() {
    const std::string warning = UpdateKeyWarning(ActiveEndpoints().updatePublicKey);
    if (!warning.empty()) std::cerr << "lanyue-cli update: " << warning << "\n";
}

// The page's version, safe for the terminal.
std::string OnlineVersionOf(const InfoPage& page) {
    return TerminalLine(Gb18030ToUtf8(page.onlineVersion));
}

int RunCheck(const InfoPage& page) {
    std::cout << "本机版本：" << ProgramVersion() << "\n网络版本：" << OnlineVersionOf(page) << "\n";
    // The comparison takes the converted text as it is; only the printed copy goes through
    // TerminalLine.
    switch (CompareWithOnline(ProgramVersion(), Gb18030ToUtf8(page.onlineVersion))) {
        case UpdateStanding::UpToDate:
        case UpdateStanding::Older:  // never offered: an old release is no update
            return 0;
        case UpdateStanding::Newer:
            WarnAboutTheKey();
            return kNewVersion;
        case UpdateStanding::Offline:
            break;
    }
    return Fail(kBadInput, kPageUnreadText);
}

// Fetches the update through the engine; Ctrl-C stops it. The engine's end is handed to the
// fetch on this thread, so its checks run here and not on the engine thread.
int Download(const UpdateFetchRequest& request) {
    WakePipe wake;
    if (!wake.Open()) return Fail(kFailed, "无法创建管道");

    const EngineWatch watch(wake);
    // Declared after the pipe and the watch so that it is destroyed before them: the task's
    // callback comes from the watch, and the watch was built on the pipe.
    DownloadEngine engine;
    std::function<void(const DownloadOutcome&)> finish;
    const auto start = [&](const std::string& url, const std::string& path, int64_t maxBytes,
                           std::function<void(const DownloadOutcome&)> whenEnded) {
        // The engine is given only the watch's callback. The one from FetchUpdate is kept here for
        // the loop below to call on this thread.
        finish = std::move(whenEnded);
        DownloadTask task;
        task.url = url;
        task.savePath = path;
        task.maxBytes = maxBytes;
        task.callback = watch.Callback();
        engine.AddTask(task);
    };
    std::optional<UpdateFetchResult> result;
    FetchUpdate(request, start, [&result](const UpdateFetchResult& r) { result = r; });

    // Skipped when FetchUpdate has already reported a result, and repeated when a call of finish
    // leaves the result empty.
    while (!result) {
        const std::optional<EngineEvent> ended = watch.WaitForEnd();
        // No event means the wait was interrupted. The engine is released before the download is
        // discarded, because a task still running could go on writing to the files being removed.
        if (!ended) {
            engine.Release();
            DiscardUpdateDownload(request.target);
            return Fail(kInterrupted, "已停止，没有保存任何文件");
        }
        finish({ended->complete, watch.Size(), ended->error, ended->tooLarge});
    }
    if (result->verdict != UpdateFileVerdict::Verified)
        return Fail(kFailed, UpdateFileVerdictText(result->verdict) + "：" + result->detail);
    std::cout << result->file << "\n";
    return 0;
}

int RunDownload(const InfoPage& page, const std::string& folder) {
    std::error_code ec;
    // With an error code this test answers false instead of throwing, so a missing path, a plain
    // file and a path that cannot be examined all end here.
    if (!std::filesystem::is_directory(folder, ec)) return Fail(kBadInput, "没有这个文件夹：" + folder);
    // An equal version passes like a newer one, so the current release can be downloaded again.
    // Only an unread page or an older release stops the command.
    switch (CompareWithOnline(ProgramVersion(), Gb18030ToUtf8(page.onlineVersion))) {
        case UpdateStanding::Offline:
            return Fail(kBadInput, kPageUnreadText);
        case UpdateStanding::Older:
            return Fail(kFailed, "网络版本 " + OnlineVersionOf(page) + " 不比本机版本 " + ProgramVersion() +
                                     " 新，不下载旧版本");
        case UpdateStanding::UpToDate:
        case UpdateStanding::Newer:
            break;
    }

    // A key in the Broken state stops the command before any download, whereas having no key only
    // brings a warning and the download goes on.
    switch (TrustedKeyStateOf(ActiveEndpoints().updatePublicKey)) {
        case TrustedKeyState::Broken:
            return Fail(kBadInput, std::string(kKeyMisconfiguredText) + "，没有下载新版本");
        case TrustedKeyState::None:
            WarnAboutTheKey();
            break;
        case TrustedKeyState::Valid:
            break;
    }

    UpdateFetchRequest request;
    request.url = ResolveShareLink(page.permanentLink);
    // As the window's save dialog would return it with its default name and extension.
    const std::string chosen = (std::filesystem::path(folder) / kUpdateSaveName).string() + ".exe";
    // symlink_status looks at the name itself, so a dangling link counts as taken. A test that
    // follows links would call that name free.
    request.target = NewProgramPath(chosen, TodayVersionTag(), [](const std::string& p) {
        std::error_code e;
        return std::filesystem::exists(std::filesystem::symlink_status(p, e));
    });
    request.release = UpdateReleaseOf(page, ActiveEndpoints().updatePublicKey);
    if (request.url.empty()) return Fail(kFailed, "分享页面没有给出下载地址");
    // The final path is tested once more, so a file or link found there ends the command with a
    // message instead of being written over.
    if (std::filesystem::exists(std::filesystem::symlink_status(request.target, ec)))
        return Fail(kFailed, request.target + " 已存在，没有覆盖它");
    return Download(request);
}

int RunUpdate(const UpdateOptions& options) {
    InfoPage page;
    // An unread page is not tested for here; both branches meet it as UpdateStanding::Offline.
    RefreshUpdateInfo(page);
    return options.check ? RunCheck(page) : RunDownload(page, options.folder);
}

}  // namespace

Command AddUpdateCommand(CLI::App& app) {
    auto options = std::make_shared<UpdateOptions>();
    auto* sub = app.add_subcommand("update", "与网络版本比较，或下载新版本");
    auto* check = sub->add_flag("--check", options->check,
                                "显示本机版本与网络版本；相同或网络版本较旧时退出码为 0，有新版本时为 10，"
                                "无法读取更新网页时为 2");
    sub->add_option("--download", options->folder,
                    "把新版本下载到 DIR，验证后显示它的路径（不删除任何文件；不下载比本机旧的版本）")
        ->type_name("DIR")
        ->excludes(check);
    // Exactly one option must be given, so when check is false RunUpdate can rely on --download
    // having supplied the folder.
    sub->require_option(1);
    return {sub, [options] { return RunUpdate(*options); }};
}

}  // namespace lanyue::cli
