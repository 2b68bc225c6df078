/*
 * Runs real child processes through RunProcess and checks what comes back: lines passed to a
 * callback as they arrive, the collected output, and a result that tells apart exit, failed start,
 * stop and timeout. Seen gathers the callback's lines for the first tests. The later ones end a
 * child from outside, through shouldEnd or a time limit, and check what happens to processes the
 * child itself started. They need the usual Unix tools, such as sh, printf and sleep, in PATH.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <signal.h>

#include "core/flash/process_runner.h"

namespace lanyue {
namespace {

struct Seen {
    std::vector<std::pair<OutputStream, std::string>> lines;
    // The callback keeps a pointer to this object, so the Seen must stay in place until the run
    // ends. Each view is copied into a string, so the stored lines do not depend on the runner's
    // buffer.
    OutputLine Collector() {
        return [this](OutputStream s, std::string_view line) { lines.emplace_back(s, std::string(line)); };
    }
};

TEST(ProcessRunner, ArgumentsReachTheProgramUnread) {
    Seen seen;
    // printf gets its arguments as they are: nothing here is read by a shell.
    const ProcessResult result = RunProcess({"printf", "%s|%s\\n", "$HOME `id`", "a b;c"}, seen.Collector());
    ASSERT_TRUE(result.Succeeded()) << result.error;
    ASSERT_EQ(seen.lines.size(), 1u);
    EXPECT_EQ(seen.lines[0].second, "$HOME `id`|a b;c");
    EXPECT_EQ(seen.lines[0].first, OutputStream::Out);
}

TEST(ProcessRunner, BothStreamsLineByLineAndTheExitStatus) {
    Seen seen;
    const ProcessResult result =
        RunProcess({"sh", "-c", "echo one; echo two >&2; printf 'three\\rfour'; exit 3"}, seen.Collector());
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.exitCode, 3);
    // The two pipes are read as they come, so only each stream's own order is fixed.
    std::vector<std::string> out, err;
    for (const auto& [stream, line] : seen.lines) (stream == OutputStream::Err ? err : out).push_back(line);
    // A carriage return ends a line just as a newline does, and the unfinished "four" is still
    // delivered at the end. The collected output, checked below, keeps the raw "\r".
    EXPECT_EQ(out, (std::vector<std::string>{"one", "three", "four"}));
    EXPECT_EQ(err, (std::vector<std::string>{"two"}));
    EXPECT_NE(result.output.find("three\rfour"), std::string::npos);
}

TEST(ProcessRunner, EnvironmentPassesThroughWithAdditions) {
    setenv("LANYUE_RUNNER_PASSED", "kept", 1);
    const ProcessResult result =
        RunProcess({"sh", "-c", "echo $LANYUE_RUNNER_PASSED $ANDROID_ADB_SERVER_PORT"}, {},
                   ProcessOptions{{}, 0, {{"ANDROID_ADB_SERVER_PORT", "5099"}}});
    // Removed before the check, so the variable does not leak into later tests.
    unsetenv("LANYUE_RUNNER_PASSED");
    EXPECT_EQ(result.output, "kept 5099\n");
}

TEST(ProcessRunner, MissingProgramIsItsOwnError) {
    const ProcessResult result = RunProcess({"lanyue-no-such-program-anywhere"});
    EXPECT_FALSE(result.started);
    EXPECT_NE(result.error.find("not found"), std::string::npos);
    EXPECT_FALSE(FindInPath("lanyue-no-such-program-anywhere"));
    EXPECT_TRUE(FindInPath("sh"));
}

TEST(ProcessRunner, StopEndsTheChild) {
    // Written by the stopper thread and read through shouldEnd during the run, hence atomic.
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    ProcessOptions options;
    options.shouldEnd = [&] { return stop.load(); };
    const ProcessResult result = RunProcess({"sleep", "60"}, {}, options);
    // A std::thread destroyed while still joinable terminates the program, and the thread uses the
    // local `stop`.
    stopper.join();
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.Succeeded());
}

TEST(ProcessRunner, EndsWhenTheChildEndsThoughAGrandchildHoldsThePipes) {
    // Like adb starting its server: the server keeps the output pipes open for good.
    const ProcessResult result = RunProcess({"sh", "-c", "sleep 3 & echo started"});
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(result.output, "started\n");
}

TEST(ProcessRunner, AStopEndsTheWholeGroup) {
    // The shell's own child (as adb's helpers) goes with it: nothing stays holding the phone.
    std::atomic<bool> stop{false};
    ProcessOptions options;
    options.shouldEnd = [&] { return stop.load(); };
    std::string pid;
    const ProcessResult result = RunProcess(
        {"sh", "-c", "sleep 60 & echo $!; wait"},
        [&](OutputStream, std::string_view line) {
            // The first line is the pid of the background sleep, from `$!`. Stopping only once it
            // is stored means the grandchild is known to have started.
            pid = std::string(line);
            stop = true;
        },
        options);
    EXPECT_TRUE(result.stopped);
    // Fatal, because std::stoi throws on an empty string.
    ASSERT_FALSE(pid.empty());
    // Reaped by init once killed; give it the moment that takes.
    for (int i = 0; i < 100 && ::kill(std::stoi(pid), 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Signal 0 only asks whether the process exists. The loop above waits up to 100 × 20 ms, two
    // seconds in all.
    EXPECT_NE(::kill(std::stoi(pid), 0), 0) << "the grandchild " << pid << " is gone";
}

TEST(ProcessRunner, TheTimeBoundEndsAChildThatIgnoresSigterm) {
    ProcessOptions options;
    options.timeoutSeconds = 0.3;
    // An ignored signal stays ignored across exec, so the sleep does not react to SIGTERM either.
    const ProcessResult result = RunProcess({"sh", "-c", "trap '' TERM; sleep 30"}, {}, options);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.stopped);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.exitCode, -1) << "ended by SIGKILL, SIGTERM being ignored";
}

TEST(ProcessRunner, AFloodKeepsOnlyTheTail) {
    const ProcessResult result =
        RunProcess({"sh", "-c", "head -c 3000000 /dev/zero | tr '\\0' x; echo; echo last line"});
    ASSERT_TRUE(result.Succeeded()) << result.error;
    EXPECT_LE(result.output.size(), 2 * kKeptOutputBytes);
    // No byte goes uncounted: 3000000 times "x", one newline from the bare echo and ten bytes of
    // "last line\n" are either kept or counted as dropped.
    EXPECT_EQ(result.output.size() + result.droppedBytes, 3000000u + 11u);
    EXPECT_EQ(result.output.substr(result.output.size() - 10), "last line\n");
}

}  // namespace
}  // namespace lanyue
