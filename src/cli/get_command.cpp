/*
 * Downloads one address with the segmented engine, resuming an earlier attempt if there is one,
 * and then checks the file when its package name carries part of an MD5. The main thread only
 * waits and prints, while the engine and later the digest worker do the work. Both wake it through
 * the same WakePipe, which also reports Ctrl-C. The phases follow each other: the digest worker
 * starts only after the engine has reported a complete download.
 */
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "cli/commands.h"
#include "cli/engine_watch.h"
#include "cli/wake_pipe.h"
#include "core/download/download_engine.h"
#include "core/download/package_digest.h"
#include "core/download/partial_download.h"
#include "core/download/progress.h"
#include "core/net/url_parts.h"

namespace lanyue::cli {
namespace {

constexpr int kDigestMismatch = 4;

struct GetOptions {
    std::string url;
    std::string output;
    int connections = 10;
    // Taken from a default DownloadTask, so the command follows the engine's own default; the
    // number in the help text is written out separately.
    int checkpointMs = DownloadTask{}.checkpointMs;
};

// What the digest worker posts to the main loop.
constexpr char kWakeVerified = 'v';

// The address's last path component, %-escapes undone; "download" when there is none.
std::string DefaultFileName(const std::string& url) {
    const std::string name = UrlFileName(url);
    // The name becomes a local path, so one that means a directory or contains a separator is not
    // used: "a%2Fb" unescapes to "a/b" and gives "download" instead.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return "download";
    return name;
}

std::string ProgressLine(int64_t size, int64_t done, int64_t speed, int64_t totalSpeed) {
    const ProgressTexts t = ComputeProgressTexts(
        size, [done] { return done; }, speed, totalSpeed, true);
    return t.size + "  " + t.downloaded + "  " + t.remaining + "  " + t.speed + " " + t.remainingTime +
           "  [" + t.hiddenTotal + " / " + t.hiddenRemaining + "]";
}

// On a terminal the lines overwrite each other: the return goes to the line start and the escape
// sequence clears what a longer previous line left behind. In a pipe or file each becomes a line
// of its own. Done ends the overwritten line so that the next message starts on a fresh one.
class LinePrinter {
public:
    LinePrinter() : terminal_(::isatty(STDOUT_FILENO) == 1) {}
    void Show(const std::string& line) {
        if (terminal_)
            std::cout << "\r" << line << "\x1b[K" << std::flush;
        else
            std::cout << line << "\n" << std::flush;
    }
    void Done() {
        if (terminal_) std::cout << "\n" << std::flush;
    }

private:
    bool terminal_;
};

// The file is complete and its package name carries the start of its MD5: read it on a worker,
// showing how far it got once a second, until it is done or Ctrl-C stops it.
int CheckPackageDigest(const std::string& path, const std::string& fragment, const WakePipe& wake,
                       LinePrinter& printer) {
    std::atomic<int64_t> done{0}, total{0};
    std::atomic<bool> cancelled{false};
    // Not atomic, unlike the counters: the worker writes it, and it is read only after join, which
    // makes the result visible here.
    DigestCheck check;
    // The worker refers to locals of this function, so each way out has to join it first.
    std::thread worker([&] {
        check = VerifyPackageDigest(path, fragment, [&](int64_t doneBytes, int64_t totalBytes) {
            done = doneBytes;
            total = totalBytes;
            return !cancelled.load();
        });
        // Posted after the verdict is stored, so the main loop can leave its wait and join almost
        // at once.
        wake.Post(kWakeVerified);
    });
    bool shown = false;
    while (true) {
        if (const char reason = wake.Wait(1000)) {
            if (reason == kWakeVerified) break;
            if (reason == kWakeInterrupt) {
                // Set before the join: the worker sees it at its next progress call and stops,
                // whereas a join alone would wait for the whole file.
                cancelled = true;
                worker.join();
                if (shown) printer.Done();
                std::cerr << "lanyue-cli: MD5 check stopped; the file is complete but unchecked\n";
                return kInterrupted;
            }
            // Some other wake-up, not a passed second, so no progress line is due.
            continue;
        }
        const int64_t whole = total.load();
        // The total is 0 until the worker's first report, and the test avoids dividing by it. With
        // 50 of 200 bytes read this shows 25%.
        printer.Show("MD5校验中：" + std::to_string(whole > 0 ? done.load() * 100 / whole : 0) + "%");
        shown = true;
    }
    worker.join();
    if (shown) printer.Done();
    switch (check.verdict) {
        case DigestVerdict::Passed:
            std::cout << kDigestPassedText << "\n";
            return 0;
        case DigestVerdict::Failed:
            std::cerr << kDigestFailedText << "\n";
            return kDigestMismatch;
        // Neither passed nor failed means that the file could not be judged, which is a plain
        // failure and not a mismatch.
        default:
            std::cerr << "lanyue-cli: cannot read " << path << " for the MD5 check\n";
            return kFailed;
    }
}

int RunGet(const GetOptions& options) {
    WakePipe wake;
    if (!wake.Open()) {
        std::cerr << "lanyue-cli: cannot create a pipe\n";
        return kFailed;
    }

    const std::string output = options.output.empty() ? DefaultFileName(options.url) : options.output;
    const EngineWatch watch(wake);

    DownloadTask task;
    task.url = options.url;
    task.savePath = output;
    task.connections = options.connections;
    // A terminal download may be a fast local one: large reads keep the engine's overhead small.
    // (With 64 KiB reads the piece sizer was seen to miss a throttle's first-second allowance.)
    task.readChunkBytes = 256 * 1024;
    task.checkpointMs = options.checkpointMs;
    task.callback = watch.Callback();

    // Declared after the pipe and the watch, so it is destroyed before them; its callback posts to
    // that pipe.
    DownloadEngine engine;
    // A run that was stopped, or killed, left the partial file and the control file of its last
    // checkpoint: the same command goes on from there.
    if (FindResumableDownload(output, options.url))
        engine.ResumeTask(task, ResumeState{});
    else
        engine.AddTask(task);

    LinePrinter printer;
    // Once a second the line is built anew from the engine's counters. The size stays 0 until the
    // server has announced one.
    const std::optional<EngineEvent> ended = watch.WaitForEnd(1000, [&] {
        printer.Show(
            ProgressLine(watch.Size(), engine.DoneLength(), engine.Speed(), DownloadEngine::TotalSpeed()));
    });
    if (!ended) {
        // The task's data is collected first, because StopTask takes it as its argument.
        ResumeState state;
        engine.GetTaskData(state);
        engine.StopTask(state);
        printer.Done();
        std::cerr << "lanyue-cli: stopped; run the same command again to resume\n";
        return kInterrupted;
    }
    if (!ended->complete) {
        printer.Done();
        if (ended->fileBusy)
            std::cerr << "lanyue-cli: " << kFileBusyText << "：" << output << "\n";
        else
            std::cerr << "lanyue-cli: " << ended->error << "\n";
        return kFailed;
    }
    // The last tick may be almost a second old, so the final line is drawn from the ending event's
    // own byte count.
    printer.Show(ProgressLine(watch.Size(), ended->value, engine.Speed(), DownloadEngine::TotalSpeed()));
    printer.Done();
    // The package's own name counts, whatever name it was saved under.
    const auto fragment = PackageMd5Fragment(options.url);
    // Most names carry no MD5 part; such a download succeeds without a check.
    if (!fragment) return 0;
    return CheckPackageDigest(output, *fragment, wake, printer);
}

}  // namespace

Command AddGetCommand(CLI::App& app) {
    auto* sub = app.add_subcommand("get",
                                   "Download a file with the segmented engine. The bytes go to FILE.part and "
                                   "take the name FILE once all are on disk; Ctrl-C stops, and the same "
                                   "command resumes, also after a crash or a kill. A maker's package whose "
                                   "name carries the start of its MD5 is checked against it: exit code 4 "
                                   "when it does not match");
    // Shared with the run function because the parser fills these fields only after this function
    // has returned.
    auto options = std::make_shared<GetOptions>();
    sub->add_option("URL", options->url, "http, https or ftp address")->required();
    sub->add_option("-o,--output", options->output,
                    "file to write (default: the address's last path component)");
    sub->add_option("-x,--connections", options->connections, "parallel connections (default 10)")
        ->check(CLI::Range(1, 64));
    sub->add_option("--checkpoint-ms", options->checkpointMs,
                    "milliseconds between progress records that survive a crash (default 3000; one is also "
                    "written after every 32 MiB)")
        ->check(CLI::Range(10, 3600000));
    return {sub, [options] { return RunGet(*options); }};
}

}  // namespace lanyue::cli
