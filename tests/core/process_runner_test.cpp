#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/flash/process_runner.h"

namespace lanyue {
namespace {

struct Seen {
    std::vector<std::pair<OutputStream, std::string>> lines;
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
    EXPECT_EQ(out, (std::vector<std::string>{"one", "three", "four"}));
    EXPECT_EQ(err, (std::vector<std::string>{"two"}));
    EXPECT_NE(result.output.find("three\rfour"), std::string::npos);
}

TEST(ProcessRunner, EnvironmentPassesThroughWithAdditions) {
    setenv("LANYUE_RUNNER_PASSED", "kept", 1);
    const ProcessResult result =
        RunProcess({"sh", "-c", "echo $LANYUE_RUNNER_PASSED $ANDROID_ADB_SERVER_PORT"}, {}, nullptr,
                   {{"ANDROID_ADB_SERVER_PORT", "5099"}});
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
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    const ProcessResult result = RunProcess({"sleep", "60"}, {}, &stop);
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

}  // namespace
}  // namespace lanyue
