/*
 * Pins the exact text SelfDeletionBatch builds around a path: its byte count, its 1298 lines and
 * the commands at its end. A second group of checks covers which paths are escaped, kept as they
 * are or refused. The batch is in GBK, so expected text is converted with Gbk, or a line is read
 * back with Gb18030ToUtf8, before comparing. SplitCrLf gives both groups the lines to index.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/gbk.h"
#include "core/update/self_deletion_batch.h"

namespace lanyue {
namespace {

// Counts all but the path and the two quote marks around it, so an empty path gives 10077 bytes.
constexpr size_t kBytesWithoutPath = 10075;

// Text after the last CRLF becomes a line of its own, even when empty: "a\r\n" gives "a" and "". A
// lone CR or LF stays inside its line, where the test below can find it.
std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 2;
    }
}

TEST(SelfDeletionBatch, LinesAndBytesAsTheBatchFileIsLaidOut) {
    const std::string path = "C:\\Program Files\\墨川\\DUZuzi(墨川).exe";
    const auto batch = SelfDeletionBatch(path);
    ASSERT_TRUE(batch);
    // Sizes are compared in GBK, where each of the four Chinese characters in this path takes two
    // bytes instead of the three of UTF-8.
    const std::string gbkPath = Gbk(path);
    // Two quote marks are the only bytes beyond the path.
    EXPECT_EQ(batch->size(), kBytesWithoutPath + gbkPath.size() + 2);
    EXPECT_FALSE(batch->ends_with("\n"));
    EXPECT_EQ(batch->find('\n'), batch->find("\r\n") + 1);

    const auto lines = SplitCrLf(*batch);
    ASSERT_EQ(lines.size(), 1298u);
    std::vector<int> shortEchoes;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::string& line = lines[i];
        EXPECT_FALSE(line.empty()) << number;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << number;
        if (number >= 2 && number <= 272) {
            EXPECT_EQ(line, "echo ") << number;
        }
        if (number >= 273 && number <= 1284) {
            // This stretch mixes echoes with one and with two trailing spaces. The positions of
            // the one-space lines are collected and checked after the loop.
            EXPECT_TRUE(line == "echo " || line == "echo  ") << number << ": " << line;
            if (line == "echo ") shortEchoes.push_back(number);
        }
        if (number >= 1285 && number <= 1293) {
            EXPECT_EQ(line, "echo ") << number;
        }
    }
    // Every 22nd line from 316 on: 316 + 44 * 22 = 1284, which makes 45 lines.
    ASSERT_EQ(shortEchoes.size(), 45u);
    EXPECT_EQ(shortEchoes[0], 316);
    EXPECT_EQ(shortEchoes[1], 338);
    EXPECT_EQ(shortEchoes[2], 360);
    EXPECT_EQ(shortEchoes.back(), 1284);
    for (size_t i = 1; i < shortEchoes.size(); ++i) EXPECT_EQ(shortEchoes[i] - shortEchoes[i - 1], 22);

    EXPECT_EQ(lines[0], "@echo off");
    EXPECT_EQ(lines[1293], "echo color a");
    EXPECT_EQ(lines[1294], "cls");
    EXPECT_EQ(lines[1295], Gbk("title 删除自身"));
    EXPECT_EQ(lines[1296], "del /q /a \"" + gbkPath + "\"");
    // %0 is the batch file's own path, so this command has to come last, after the program has
    // been deleted.
    EXPECT_EQ(lines[1297], "del %0");
}

TEST(SelfDeletionBatch, EmptyPathGivesTheBareByteCount) {
    const auto batch = SelfDeletionBatch("");
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->size(), kBytesWithoutPath + 2);
}

TEST(SelfDeletionBatch, PathsThatCouldNameAnotherFile) {
    struct Case {
        std::string path;
        bool written;
        std::string line;  // UTF-8 line 1297 when written
    };
    // A percent sign is doubled because a batch file would otherwise expand %PATH%. Ampersand and
    // caret stay as they are, being inside quotes. A quote mark, a line break, a wildcard, a NUL
    // or invalid UTF-8 gets no batch at all. The NUL case passes its length of 10, since a plain
    // literal would end at the NUL.
    const Case cases[] = {
        {"D:\\a b\\c d.exe", true, "del /q /a \"D:\\a b\\c d.exe\""},
        {"D:\\100%\\%PATH%.exe", true, "del /q /a \"D:\\100%%\\%%PATH%%.exe\""},
        {"D:\\a&b^c\\x.exe", true, "del /q /a \"D:\\a&b^c\\x.exe\""},
        {"D:\\a\" & del \"C:\\x.exe", false, ""},
        {"D:\\a\r\ndel C:\\x.exe", false, ""},
        {"D:\\a\ndel C:\\x.exe", false, ""},
        {"D:\\*.exe", false, ""},
        {"D:\\?.exe", false, ""},
        {std::string("D:\\a\0b.exe", 10), false, ""},
        {"D:\\\xff\xfe.exe", false, ""},  // no UTF-8
    };
    for (const auto& c : cases) {
        const auto batch = SelfDeletionBatch(c.path);
        ASSERT_EQ(batch.has_value(), c.written) << c.path;
        if (!batch) continue;
        const auto lines = SplitCrLf(*batch);
        // The same count as for a plain path shows that the path added no line of its own.
        ASSERT_EQ(lines.size(), 1298u) << c.path;
        EXPECT_EQ(Gb18030ToUtf8(lines[1296]), c.line);
    }
}

}  // namespace
}  // namespace lanyue
