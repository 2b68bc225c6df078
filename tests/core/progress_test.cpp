/*
 * Checks the arithmetic and wording of the download display, from the number helpers up to the
 * finished row and texts. ComputeProgressRow and ComputeProgressTexts take the downloaded length
 * as a function and call it again for separate figures, so one result can mix several readings.
 * The tables hold that length constant to test the formulas, while the tests built on DoneSequence
 * change it between calls to fix the order and number of readings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/download/progress.h"

namespace lanyue {
namespace {

constexpr int64_t kMb = 1048576;
constexpr int64_t kGb = 1024 * kMb;

// A DoneLength that answers from a list, one value per call, and counts the calls.
struct DoneSequence {
    std::vector<int64_t> values;
    size_t calls = 0;
    std::function<int64_t()> Fn() {
        // Once the list is used up the last value repeats, while `calls` goes on counting. The
        // list must not be empty, since size() - 1 would wrap around.
        return [this] { return values[std::min(calls++, values.size() - 1)]; };
    }
};

TEST(ProgressNumbers, FormsAndRounding) {
    EXPECT_EQ(NumberText(int64_t{5368709120}), "5368709120");
    EXPECT_EQ(NumberText(42), "42");
    EXPECT_EQ(NumberText(100.0), "100");
    EXPECT_EQ(NumberText(350.5), "350.5");
    EXPECT_EQ(NumberText(0.1 + 0.2), "0.3");  // 13 significant digits hide the binary tail
    EXPECT_EQ(NumberText(-0.0), "0");
    // Sixteen digits do not fit into 13 significant ones, so the number switches to exponent form
    // and is rounded.
    EXPECT_EQ(NumberText(1234567890123456.0), "1.234567890123e+15");

    EXPECT_EQ(RoundToHundredths(1.005), 1.01);  // stored as 1.00499…, the nudge rounds it up
    EXPECT_EQ(RoundToHundredths(2.675), 2.68);
    EXPECT_EQ(RoundToHundredths(-2.675), -2.68);  // halves away from zero
    EXPECT_EQ(RoundToHundredths(1.004), 1.0);
    EXPECT_EQ(RoundToHundredths(-0.001), 0.0);
    // -0.0 compares equal to 0.0, so the line above cannot see a leftover minus sign; signbit can.
    EXPECT_FALSE(std::signbit(RoundToHundredths(-0.001)));

    EXPECT_EQ(FloorNearWhole(28.999999999999996), 29.0);  // 29 / 100 * 100
    // Only a tiny distance from a whole number is forgiven; this value is too far below 29 and is
    // floored.
    EXPECT_EQ(FloorNearWhole(28.9999), 28.0);
    EXPECT_EQ(FloorNearWhole(-0.5), -1.0);
    // Cuts the fraction off, where FloorNearWhole goes down: -2.7 gives -2 here but would be
    // floored to -3.
    EXPECT_EQ(TowardZero(-2.7), -2);
    EXPECT_EQ(TowardZero(99.996), 99);
}

// The two marker columns hold the expected left edge for a marker width of 16. StartsAtBar is the
// bar position × 5.28, cut to a whole number; EndsAtBar first subtracts 16 and adds 2. At 50 that
// gives 264 and 250.
struct RowCase {
    const char* name;
    int64_t size, done;
    const char* percentage;
    int bar, markerEndsAtBar16, markerStartsAtBar;
};

TEST(ProgressRow, TableOfCases) {
    // The marker follows the whole bar position, not the exact ratio: a third gives 33 × 5.28 =
    // 174.24, so 174, where 33.33 would give 175. For 99.996 the percentage is floored to 99, but
    // the bar rounds to 100.00 first and so reaches 100.
    const RowCase cases[] = {
        {"half of 100 MB", 100 * kMb, 50 * kMb, "50% ", 50, 250, 264},
        {"complete", 100 * kMb, 100 * kMb, "100% ", 100, 514, 528},
        {"start", 100 * kMb, 0, "0% ", 0, -14, 0},
        {"near-integer ratio counts as whole", 100, 29, "29% ", 29, 139, 153},
        {"percentage floors, bar rounds to 2 places then cuts", 100000, 99996, "99% ", 100, 514, 528},
        {"a third", 3, 1, "33% ", 33, 160, 174},
        {"beyond 2 GiB", 5 * kGb, 3 * kGb, "60% ", 60, 302, 316},
        {"no size yet: empty percentage", 0, 12345, "", 0, -14, 0},
    };
    for (const auto& c : cases) {
        const auto done = [&] { return c.done; };
        const ProgressRow a = ComputeProgressRow(c.size, done, Marker::EndsAtBar, 16);
        EXPECT_EQ(a.percentage, c.percentage) << c.name;
        EXPECT_EQ(a.barPosition, c.bar) << c.name;
        EXPECT_EQ(a.markerLeft, c.markerEndsAtBar16) << c.name;
        EXPECT_EQ(ComputeProgressRow(c.size, done, Marker::StartsAtBar, 16).markerLeft, c.markerStartsAtBar) << c.name;
        EXPECT_EQ(ComputeProgressRow(c.size, done, Marker::None, 16).barPosition, c.bar) << c.name;
    }
}

TEST(ProgressRow, ReadsDoneAfreshForEachFigure) {
    // The percentage takes the first reading and the bar the second. The marker is worked out from
    // the bar without a third reading.
    DoneSequence done{{10 * kMb, 20 * kMb}};
    const ProgressRow row = ComputeProgressRow(100 * kMb, done.Fn(), Marker::EndsAtBar, 20);
    EXPECT_EQ(row.percentage, "10% ");
    EXPECT_EQ(row.barPosition, 20);
    EXPECT_EQ(row.markerLeft, 87);  // 20 × 5.28 − 20 + 2
    EXPECT_EQ(done.calls, 2u);
}

struct TextCase {
    const char* name;
    int64_t size, done, speed, totalSpeed;
    const char *sizeText, *downloaded, *remaining, *speedText, *remainingTime, *hiddenTotal, *hiddenRemaining;
};

TEST(ProgressTexts, TableOfCases) {
    // With a known size, the downloaded figure is the size in whole megabytes times the ratio
    // done. For 123456789 bytes that is 117 × 0.405 = 47.385, shown as 47.39, and the rest is
    // 117.74 - 47.39 = 70.35. This is also why 350.5 MB ends at 350 with 0.5 remaining. The time
    // left uses the total speed and drops the fraction: 73456789 / 1000 gives 73456.
    const TextCase cases[] = {
        {"half of 100 MB", 100 * kMb, 50 * kMb, 1023, kMb, "文件大小：100 MB", "已下载 50 MB", "剩余：50 MB",
         "下载速度：0KB/秒 ", "剩余时间：50秒", "100", "50"},
        {"350 MB at the end", 350 * kMb, 350 * kMb, 2047, 1, "文件大小：350 MB", "已下载 350 MB",
         "剩余：0 MB", "下载速度：1KB/秒 ", "剩余时间：0秒", "350", "0"},
        {"350.5 MB at the end reaches the whole MB", 350 * kMb + kMb / 2, 350 * kMb + kMb / 2, 0, 1,
         "文件大小：350.5 MB", "已下载 350 MB", "剩余：0.5 MB", "下载速度：0KB/秒 ", "剩余时间：0秒", "350.5",
         "0.5"},
        {"ended task reads D = 0", 350 * kMb, 0, 0, 0, "文件大小：350 MB", "已下载 0 MB", "剩余：350 MB",
         "下载速度：0KB/秒 ", "剩余时间：0秒", "350", "350"},
        {"figures round to two places", 123456789, 50000000, 1024 * 300, 1000, "文件大小：117.74 MB",
         "已下载 47.39 MB", "剩余：70.35 MB", "下载速度：300KB/秒 ", "剩余时间：73456秒", "117.74", "70.35"},
        {"beyond 2 GiB", 5 * kGb, 3 * kGb, 3 * kGb, kMb, "文件大小：5120 MB", "已下载 3072 MB",
         "剩余：2048 MB", "下载速度：3145728KB/秒 ", "剩余时间：2048秒", "5120", "2048"},
        {"no size: bytes so far, hidden texts differ", 0, 3 * kMb + kMb / 2, 4096, 4096, "文件大小：0 MB",
         "已下载 3.5 MB", "剩余：0 MB", "下载速度：4KB/秒 ", "剩余时间：0秒", "0", ""},
        {"no size and nothing yet", 0, 0, 0, 0, "文件大小：0 MB", "已下载 0 MB", "剩余：0 MB",
         "下载速度：0KB/秒 ", "剩余时间：0秒", "0", ""},
        {"total speed 0 while running", 100 * kMb, 50 * kMb, 0, 0, "文件大小：100 MB", "已下载 50 MB",
         "剩余：50 MB", "下载速度：0KB/秒 ", "剩余时间：0秒", "100", "50"},
    };
    for (const auto& c : cases) {
        const ProgressTexts t = ComputeProgressTexts(
            c.size, [&] { return c.done; }, c.speed, c.totalSpeed, true);
        EXPECT_EQ(t.size, c.sizeText) << c.name;
        EXPECT_EQ(t.downloaded, c.downloaded) << c.name;
        EXPECT_EQ(t.remaining, c.remaining) << c.name;
        EXPECT_EQ(t.speed, c.speedText) << c.name;
        EXPECT_EQ(t.remainingTime, c.remainingTime) << c.name;
        EXPECT_EQ(t.hiddenTotal, c.hiddenTotal) << c.name;
        EXPECT_EQ(t.hiddenRemaining, c.hiddenRemaining) << c.name;
        // A size or total speed of 0 would be a divisor, and a floating-point division by it would
        // show up as "inf" or "nan" in these texts.
        for (const std::string& text : {t.size, t.downloaded, t.remaining, t.remainingTime, t.hiddenTotal}) {
            EXPECT_EQ(text.find("inf"), std::string::npos) << c.name;
            EXPECT_EQ(text.find("nan"), std::string::npos) << c.name;
        }
    }
}

TEST(ProgressTexts, ReadsDoneAfreshInOrder) {
    // One reading per figure, in this order: 10 downloaded, 100 - 20 = 80 remaining, 100 - 30 = 70
    // seconds at 1 MB per second, and 100 - 40 = 60 for the hidden remainder.
    DoneSequence done{{10 * kMb, 20 * kMb, 30 * kMb, 40 * kMb}};
    const ProgressTexts t = ComputeProgressTexts(100 * kMb, done.Fn(), 0, kMb, true);
    EXPECT_EQ(t.downloaded, "已下载 10 MB");
    EXPECT_EQ(t.remaining, "剩余：80 MB");
    EXPECT_EQ(t.remainingTime, "剩余时间：70秒");
    EXPECT_EQ(t.hiddenRemaining, "60");
    EXPECT_EQ(done.calls, 4u);
}

TEST(ProgressTexts, ShortVariantLeavesHiddenTextsAlone) {
    DoneSequence done{{10 * kMb}};
    const ProgressTexts t = ComputeProgressTexts(100 * kMb, done.Fn(), 0, kMb, false);
    EXPECT_EQ(t.remaining, "剩余：90 MB");
    EXPECT_TRUE(t.hiddenTotal.empty());
    EXPECT_TRUE(t.hiddenRemaining.empty());
    // The fourth reading belongs to the hidden remainder, so the short variant makes three.
    EXPECT_EQ(done.calls, 3u);
}

}  // namespace
}  // namespace lanyue
