#include "core/update/self_deletion_batch.h"

#include "core/text/gbk.h"

namespace lanyue {
namespace {

constexpr int kBlankEchoLinesBefore = 271;  // lines 2 to 272
constexpr int kEchoBlockFirst = 273;
constexpr int kEchoBlockLast = 1284;
// Inside the echo block every 22nd line from 316 on has one blank fewer.
constexpr int kShortEchoFirst = 316;
constexpr int kShortEchoStep = 22;
constexpr int kBlankEchoLinesAfter = 9;  // lines 1285 to 1293

}  // namespace

std::optional<std::string> SelfDeletionBatch(const std::string& oldProgramPath) {
    // del reads * and ? as wildcards even inside quotes; a byte that is no UTF-8 would become one.
    const std::string gbkPath = Utf8ToGb18030(oldProgramPath);
    if (Gb18030ToUtf8(gbkPath) != oldProgramPath) return std::nullopt;
    std::string quoted;
    for (char c : gbkPath) {
        if (c == '"' || c == '*' || c == '?' || c == '\r' || c == '\n' || c == '\0') return std::nullopt;
        quoted += c;
        if (c == '%') quoted += '%';
    }

    std::string text = "@echo off";
    const auto line = [&text](const std::string& next) { text += "\r\n" + next; };
    for (int i = 0; i < kBlankEchoLinesBefore; ++i) line("echo ");
    for (int n = kEchoBlockFirst; n <= kEchoBlockLast; ++n) {
        const bool shortLine = n >= kShortEchoFirst && (n - kShortEchoFirst) % kShortEchoStep == 0;
        line(shortLine ? "echo " : "echo  ");
    }
    for (int i = 0; i < kBlankEchoLinesAfter; ++i) line("echo ");
    line("echo color a");
    line("cls");
    line(Gbk("title 删除自身"));
    line("del /q /a \"" + quoted + "\"");
    line("del %0");
    return text;
}

}  // namespace lanyue
