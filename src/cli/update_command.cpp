#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/wake_pipe.h"
#include "core/config/endpoints.h"
#include "core/download/download_engine.h"
#include "core/download/share_link.h"
#include "core/text/gbk.h"
#include "core/update/info_page.h"
#include "core/update/program_version.h"
#include "core/update/update_fetch.h"
#include "core/update/version_tag.h"

namespace lanyue::cli {
namespace {

constexpr int kNewVersion = 10;
constexpr int kFailed = 1;
constexpr int kInterrupted = 130;
// Posted by the engine's callback when the download ends.
constexpr char kWakeEnded = 'e';

struct UpdateOptions {
    bool check = false;
    std::string folder;
};

int Fail(int code, const std::string& message) {
    std::cerr << "lanyue-cli update: " << message << "\n";
    return code;
}

int RunCheck(const InfoPage& page) {
    const std::string online = Gb18030ToUtf8(page.onlineVersion);
    std::cout << "本机版本：" << ProgramVersion() << "\n网络版本：" << online << "\n";
    switch (CompareWithOnline(ProgramVersion(), online)) {
        case UpdateStanding::UpToDate:
            return 0;
        case UpdateStanding::Newer:
            return kNewVersion;
        case UpdateStanding::Offline:
            break;
    }
    return Fail(kBadInput, "the update page could not be read");
}

// Fetches the update through the engine; Ctrl-C stops it. The engine's end is handed to the
// fetch on this thread, so its checks run here and not on the engine thread.
int Download(const UpdateFetchRequest& request) {
    WakePipe wake;
    if (!wake.Open()) return Fail(kFailed, "cannot create a pipe");

    struct Ended {
        std::mutex mutex;
        DownloadOutcome outcome;
    };
    auto ended = std::make_shared<Ended>();
    DownloadEngine engine;
    std::function<void(const DownloadOutcome&)> finish;
    const auto start = [&](const std::string& url, const std::string& path,
                           std::function<void(const DownloadOutcome&)> whenEnded) {
        finish = std::move(whenEnded);
        DownloadTask task;
        task.url = url;
        task.savePath = path;
        task.callback = [ended, &wake](const EngineEvent& e) {
            std::lock_guard lock(ended->mutex);
            if (e.kind == CallbackKind::SizeKnown) {
                ended->outcome.announcedSize = e.value;
                return;
            }
            ended->outcome.complete = e.complete;
            ended->outcome.error = e.error;
            wake.Post(kWakeEnded);
        };
        engine.AddTask(task);
    };
    std::optional<UpdateFetchResult> result;
    FetchUpdate(request, start, [&result](const UpdateFetchResult& r) { result = r; });

    while (!result) {
        const char reason = wake.Wait(-1);
        if (reason == 0) continue;
        if (reason == kWakeInterrupt) {
            engine.Release();
            DiscardUpdateDownload(request.target);
            return Fail(kInterrupted, "stopped; nothing was saved");
        }
        DownloadOutcome outcome;
        {
            std::lock_guard lock(ended->mutex);
            outcome = ended->outcome;
        }
        finish(outcome);
    }
    if (result->verdict != UpdateFileVerdict::Verified)
        return Fail(kFailed, UpdateFileVerdictText(result->verdict) + "：" + result->detail);
    std::cout << result->file << "\n";
    return 0;
}

int RunDownload(const InfoPage& page, const std::string& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return Fail(kBadInput, "no such folder: " + folder);
    if (CompareWithOnline(ProgramVersion(), Gb18030ToUtf8(page.onlineVersion)) == UpdateStanding::Offline)
        return Fail(kBadInput, "the update page could not be read");

    UpdateFetchRequest request;
    request.url = ResolveShareLink(page.permanentLink);
    // As the window's save dialog would return it with its default name and extension.
    const std::string chosen = (std::filesystem::path(folder) / kUpdateSaveName).string() + ".exe";
    request.target = NewProgramPath(chosen, TodayVersionTag(), [](const std::string& p) {
        std::error_code e;
        return std::filesystem::exists(std::filesystem::symlink_status(p, e));
    });
    request.release = {page.checksum, page.signature, ActiveEndpoints().updatePublicKey};
    if (request.url.empty()) return Fail(kFailed, "the share page gave no download address");
    if (std::filesystem::exists(std::filesystem::symlink_status(request.target, ec)))
        return Fail(kFailed, request.target + " already exists; nothing was overwritten");
    return Download(request);
}

int RunUpdate(const UpdateOptions& options) {
    InfoPage page;
    RefreshUpdateInfo(page);
    return options.check ? RunCheck(page) : RunDownload(page, options.folder);
}

}  // namespace

Command AddUpdateCommand(CLI::App& app) {
    auto options = std::make_shared<UpdateOptions>();
    auto* sub = app.add_subcommand("update", "Compare with the online version, or download the new version");
    auto* check = sub->add_flag("--check", options->check,
                                "print the installed and the online version; exit 0 when the same, 10 when "
                                "there is a new version, 2 when the update page cannot be read");
    sub->add_option("--download", options->folder,
                    "download the new version into DIR, verify it and print its path (deletes nothing)")
        ->type_name("DIR")
        ->excludes(check);
    sub->require_option(1);
    return {sub, [options] { return RunUpdate(*options); }};
}

}  // namespace lanyue::cli
