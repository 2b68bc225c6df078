#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>

namespace lanyue {

// Number forms of the progress display.
[[nodiscard]] std::string NumberText(int64_t value);
[[nodiscard]] std::string NumberText(double value);  // "%.13g"
template <std::integral I>
[[nodiscard]] std::string NumberText(I value) {
    return NumberText(static_cast<int64_t>(value));
}
[[nodiscard]] double RoundToHundredths(double x);   // two places, halves away from zero
[[nodiscard]] double FloorNearWhole(double x);  // fraction above 0.999999999999 counts as the next integer
[[nodiscard]] int64_t TowardZero(double x);

// The small picture riding on the bar: its right edge at the bar's end, or its left edge there.
enum class Marker { None, EndsAtBar, StartsAtBar };

// The 200 ms row. `done` is called afresh for each figure, as the window reads DoneLength.
// While the size is 0 nothing has been reported yet: the percentage is empty (installer
// windows wait for it to show text before they ping), the bar and marker stand at 0.
struct ProgressRow {
    std::string percentage;  // e.g. "50% "
    int barPosition = 0;     // 0..100
    int markerLeft = 0;      // meaningful unless Marker::None
};
[[nodiscard]] ProgressRow ComputeProgressRow(int64_t size, const std::function<int64_t()>& done,
                                             Marker marker, int markerWidth);

// The once-a-second texts (UTF-8). `fullVariant` fills the two hidden texts.
// While the size is 0: 文件大小：0 MB, the bytes done so far as 已下载, 剩余：0 MB,
// 剩余时间：0秒, hidden total "0" and hidden remaining "" (unknown), so the two hidden
// texts differ for as long as a task has no size. While the total speed is 0 the
// remaining time reads 剩余时间：0秒, like the pause and stop texts.
struct ProgressTexts {
    std::string size;           // 文件大小：… MB
    std::string downloaded;     // 已下载 … MB
    std::string remaining;      // 剩余：… MB
    std::string speed;          // 下载速度：…KB/秒 (trailing blank)
    std::string remainingTime;  // 剩余时间：…秒
    std::string hiddenTotal;    // full variant only
    std::string hiddenRemaining;
};
[[nodiscard]] ProgressTexts ComputeProgressTexts(int64_t size, const std::function<int64_t()>& done,
                                                 int64_t speed, int64_t totalSpeed, bool fullVariant);

// Fixed texts of the pause and stop handlers.
inline constexpr const char* kPausedSpeedText = "下载速度：0KB/秒";
inline constexpr const char* kStoppedSpeedText = "0 K / S";
inline constexpr const char* kZeroTimeText = "剩余时间：0秒";

}  // namespace lanyue
