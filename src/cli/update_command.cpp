#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include "cli/commands.h"
#include "core/download/download_engine.h"
#include "core/download/share_link.h"
#include "core/text/gbk.h"
#include "core/update/info_page.h"
#include "core/update/program_version.h"
#include "core/update/update_file_check.h"
#include "core/update/version_tag.h"

namespace lanyue::cli {
namespace {

constexpr int kNewVersion = 10;
constexpr int kFailed = 1;
constexpr int kInterrupted = 130;

struct UpdateOptions {
    bool check = false;
    std::string folder;
};

int gWakeFd = -1;

void OnInterrupt(int) {
    const char byte = 'i';
    [[maybe_unused]] auto n = ::write(gWakeFd, &byte, 1);
}

int Fail(int code, const std::string& message) {
    std::cerr << "lanyue-cli update: " << message << "\n";
    return code;
}

int RunCheck(const InfoPage& page) {
    const std::string online = Gb18030ToUtf8(page.onlineVersion);
    std::cout << "本机版本：" << ProgramVersion() << "\n网络版本：" << online << "\n";
    if (online.empty()) return Fail(kBadInput, "the update page could not be read");
    return SameVersion(ProgramVersion(), online) ? 0 : kNewVersion;
}

struct Ended {
    std::mutex mutex;
    bool complete = false;
    int64_t size = 0;
    std::string error;
};

// Downloads `url` into the file at `path`; Ctrl-C stops it.
// Returns 0 when the engine reported the file complete, otherwise the exit code.
int Download(const std::string& url, const std::string& path, int64_t& announcedSize) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return Fail(kFailed, "cannot create a pipe");
    gWakeFd = pipeFds[1];
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    auto ended = std::make_shared<Ended>();
    const int wakeFd = pipeFds[1];
    DownloadTask task;
    task.Url = url;
    task.SavePath = path;
    task.Callback = [ended, wakeFd](const EngineEvent& e) {
        std::lock_guard lock(ended->mutex);
        if (e.kind == CallbackKind::SizeKnown) {
            ended->size = e.value;
            return;
        }
        ended->complete = e.complete;
        ended->error = e.error;
        const char byte = 'e';
        [[maybe_unused]] auto n = ::write(wakeFd, &byte, 1);
    };
    DownloadEngine engine;
    engine.AddTask(task);

    char byte = 0;
    while (true) {
        pollfd wake{pipeFds[0], POLLIN, 0};
        if (::poll(&wake, 1, -1) > 0 && ::read(pipeFds[0], &byte, 1) == 1) break;
    }
    if (byte == 'i') {
        engine.Release();
        return Fail(kInterrupted, "stopped; nothing was saved");
    }
    std::lock_guard lock(ended->mutex);
    announcedSize = ended->size;
    if (!ended->complete) return Fail(kFailed, std::string(kUpdateIncompleteText) + ": " + ended->error);
    return 0;
}

// Gives the verified file its final name, never replacing a file that is already there.
bool MoveIntoPlace(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

int RunDownload(const InfoPage& page, const std::string& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return Fail(kBadInput, "no such folder: " + folder);
    if (page.onlineVersion.empty()) return Fail(kBadInput, "the update page could not be read");

    const std::string url = ResolveShareLink(page.permanentLink);
    if (url.empty()) return Fail(kFailed, "the share page gave no download address");

    // As the window's save dialog would return it with its default name and extension.
    const std::string chosen = (std::filesystem::path(folder) / kUpdateSaveName).string() + ".exe";
    const std::string target = NewProgramPath(chosen, TodayVersionTag(), [](const std::string& p) {
        std::error_code e;
        return std::filesystem::exists(std::filesystem::symlink_status(p, e));
    });
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec)))
        return Fail(kFailed, target + " already exists; nothing was overwritten");

    // The download goes into a hidden folder of our own and the file leaves it only once verified,
    // so whatever partial or control files the engine keeps there go with the folder.
    std::string workFolder = (std::filesystem::path(folder) / ".lanyue-update-XXXXXX").string();
    if (::mkdtemp(workFolder.data()) == nullptr) return Fail(kFailed, "cannot create a folder in " + folder);
    const std::string temporary =
        (std::filesystem::path(workFolder) / std::filesystem::path(target).filename()).string();
    const auto removeTemporary = [&workFolder] {
        std::error_code e;
        std::filesystem::remove_all(workFolder, e);
    };

    int64_t announcedSize = 0;
    if (const int code = Download(url, temporary, announcedSize); code != 0) {
        removeTemporary();
        return code;
    }
    const UpdateFileVerdict verdict = VerifyUpdateFile(temporary, true, announcedSize, page.checksum);
    if (verdict != UpdateFileVerdict::Verified) {
        removeTemporary();
        if (verdict == UpdateFileVerdict::ChecksumMismatch)
            return Fail(kFailed, std::string(kChecksumFailedText) +
                                     ": the downloaded file is not the release the update page names; "
                                     "it was removed");
        return Fail(kFailed, std::string(kUpdateIncompleteText) + ": the downloaded file is incomplete");
    }
    // A program: readable and runnable as any new program of the user.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temporary.c_str(), 0777 & ~mask);
    const bool moved = MoveIntoPlace(temporary, target);
    removeTemporary();
    if (!moved) return Fail(kFailed, "cannot save " + target);
    std::cout << target << "\n";
    return 0;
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
