#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace lanyue {

// Half-open byte interval [begin, end) of a file.
struct ByteRange {
    int64_t begin = 0;
    int64_t end = 0;
    [[nodiscard]] int64_t Size() const { return end - begin; }
    bool operator==(const ByteRange&) const = default;
};

// No connection is given a range smaller than this, unless the gap itself is smaller.
inline constexpr int64_t kMinRangeBytes = 1 << 20;

// Sorted, without empty ranges, touching or overlapping ranges joined.
[[nodiscard]] std::vector<ByteRange> NormaliseRanges(std::vector<ByteRange> ranges);

// The parts of [0, length) that `ranges` leave uncovered.
[[nodiscard]] std::vector<ByteRange> RangesMissing(const std::vector<ByteRange>& ranges, int64_t length);

[[nodiscard]] int64_t TotalSize(const std::vector<ByteRange>& ranges);

// Splits the gaps into about `pieces` ranges of near-equal size, none under kMinRangeBytes
// (a gap smaller than that stays whole). Ranges come back in file order.
[[nodiscard]] std::vector<ByteRange> PlanRanges(const std::vector<ByteRange>& gaps, int pieces);

// Where a running range [pos, end) may be cut in two so that a free connection takes the upper
// half; nothing when either half would fall under kMinRangeBytes.
[[nodiscard]] std::optional<int64_t> SplitPoint(int64_t pos, int64_t end);

}  // namespace lanyue
