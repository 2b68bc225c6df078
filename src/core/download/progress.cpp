#include "core/download/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lanyue {
namespace {

constexpr double kBytesPerMb = 1048576.0;

// Where the left edge of the moving marker goes for bar position p.
int MarkerLeft(Marker marker, int p, int markerWidth) {
    switch (marker) {
        case Marker::EndsAtBar:
            return static_cast<int>(TowardZero(p * 5.28 - markerWidth + 2));
        case Marker::StartsAtBar:
            return static_cast<int>(TowardZero(p * 5.28));
        case Marker::None:
            break;
    }
    return 0;
}

std::string Mb(double mb) {
    return NumberText(RoundToHundredths(mb)) + " MB";
}

}  // namespace

std::string NumberText(int64_t value) {
    return std::to_string(value);
}

std::string NumberText(double value) {
    if (value == 0) value = 0;  // never "-0"
    char text[40];
    std::snprintf(text, sizeof text, "%.13g", value);
    return text;
}

double RoundToHundredths(double x) {
    // The nudge lets binary neighbours of an exact half (1.005 is stored as 1.00499…) round up.
    double scaled = std::fabs(x) * 100.0 + 1e-12;
    double whole = std::floor(scaled);
    if (scaled - whole >= 0.5) whole += 1;
    double rounded = whole / 100.0;
    if (rounded == 0) return 0;
    return x < 0 ? -rounded : rounded;
}

double FloorNearWhole(double x) {
    double whole = std::floor(x);
    if (x - whole > 0.999999999999) whole += 1;
    return whole;
}

int64_t TowardZero(double x) {
    return static_cast<int64_t>(x);
}

ProgressRow ComputeProgressRow(int64_t size, const std::function<int64_t()>& done, Marker marker,
                               int markerWidth) {
    ProgressRow row;
    if (size > 0) {
        const double s = static_cast<double>(size);
        row.percentage = NumberText(FloorNearWhole(static_cast<double>(done()) / s * 100)) + "% ";
        // The bar holds 0..100 whatever it is given.
        row.barPosition =
            static_cast<int>(std::clamp<int64_t>(TowardZero(RoundToHundredths(static_cast<double>(done()) / s * 100)), 0, 100));
    }
    row.markerLeft = MarkerLeft(marker, row.barPosition, markerWidth);
    return row;
}

ProgressTexts ComputeProgressTexts(int64_t size, const std::function<int64_t()>& done, int64_t speed,
                                   int64_t totalSpeed, bool fullVariant) {
    ProgressTexts texts;
    const double s = static_cast<double>(size);
    const double m = s / kBytesPerMb;
    const double wholeMb = FloorNearWhole(m);
    // FloorNearWhole(M) × D is divided by S: the downloaded figure reaches the whole MB, not M, at the end.
    auto remainingMb = [&] { return m - wholeMb * static_cast<double>(done()) / s; };

    texts.size = "文件大小：" + Mb(m);
    if (size > 0) {
        texts.downloaded = "已下载 " + Mb(wholeMb * static_cast<double>(done()) / s);
        texts.remaining = "剩余：" + Mb(remainingMb());
    } else {
        // No size yet (or none announced): show what has arrived, nothing left to count.
        texts.downloaded = "已下载 " + Mb(static_cast<double>(done()) / kBytesPerMb);
        texts.remaining = "剩余：" + Mb(0);
    }
    texts.speed = "下载速度：" + NumberText(speed / 1024) + "KB/秒 ";
    if (size > 0 && totalSpeed > 0)
        texts.remainingTime = "剩余时间：" +
                              NumberText(FloorNearWhole(static_cast<double>(size - done()) / static_cast<double>(totalSpeed))) +
                              "秒";
    else
        texts.remainingTime = kZeroTimeText;
    if (fullVariant) {
        texts.hiddenTotal = NumberText(RoundToHundredths(m));
        // Without a size the remaining amount is unknown: an empty text never equals the total.
        texts.hiddenRemaining = size > 0 ? NumberText(RoundToHundredths(remainingMb())) : std::string();
    }
    return texts;
}

}  // namespace lanyue
