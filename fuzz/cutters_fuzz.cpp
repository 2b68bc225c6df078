// The marker cutters and the GB18030 crossing on arbitrary bytes: a page, then (after \x01
// separators) a left and a right marker; without separators, markers the walk itself uses.
#include <algorithm>

#include "core/text/cutters.h"
#include "core/text/gbk.h"
#include "fuzz_check.h"

using namespace lanyue;
using lanyue::fuzz::Check;
using lanyue::fuzz::Contains;

namespace {

// Folds A to Z alone and leaves other bytes as they are, independent of the locale.
char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool SameFolded(std::string_view a, std::string_view b) {
    // The lengths are compared first, because std::equal reads as many bytes from b as a holds.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

// Checks one search against its own result. Positions count from 1 and -1 means not found; a miss
// is accepted without a second search.
void CheckFind(std::string_view source, std::string_view needle, long from, bool ignoreCase) {
    const long at = FindText(source, needle, from, ignoreCase);
    if (needle.empty()) {
        Check(at == 1, "an empty needle is found at 1");
        return;
    }
    if (at == -1) return;
    // Both bounds are needed, because the start handed in may be zero or negative.
    Check(at >= 1 && at >= from, "a find lies at or after its start");
    // Comes before the cut below, which relies on the match lying inside the source.
    Check(static_cast<size_t>(at - 1) + needle.size() <= source.size(), "a find lies inside the source");
    const std::string_view found = source.substr(static_cast<size_t>(at - 1), needle.size());
    Check(ignoreCase ? SameFolded(found, needle) : found == needle, "a find matches its needle");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = lanyue::fuzz::Text(data, size);
    auto parts = lanyue::fuzz::Parts(text, 3);
    const std::string& source = parts[0];
    // Used only when both markers are empty, and the input size picks the pair. Size 6 is even and
    // divisible by 3, so it takes the link marker on the left and a blank on the right.
    if (parts[1].empty() && parts[2].empty()) {
        static const std::string kDate = Gbk("发布日期："), kQuote = Gbk("#引号");
        parts[1] = size % 2 ? kDate : "<p><a href=" + kQuote;
        parts[2] = size % 3 ? kQuote : " ";
    }
    const std::string& left = parts[1];
    const std::string& right = parts[2];

    for (const bool ignoreCase : {false, true}) {
        CheckFind(source, left, 1, ignoreCase);
        // The start runs from -2 to 4, which covers values before the first position as well as
        // ordinary ones.
        CheckFind(source, right, static_cast<long>(size % 7) - 2, ignoreCase);
    }
    const std::string between = TextBetween(source, left, right);
    Check(Contains(source, between), "TextBetween cuts from the source");
    const std::string after = TextAfterMarker(source, left, right);
    Check(Contains(source, after), "TextAfterMarker cuts from the source");
    // The list may hold empty texts and texts that overlap, since between was itself cut from the
    // source.
    const std::string removed = RemoveTexts(source, {left, right, between});
    Check(removed.size() <= source.size(), "removing never adds");
    Check(UpToZero(source).size() <= source.size(), "UpToZero only cuts");

    const std::string utf8 = Gb18030ToUtf8(source);
    // The source is arbitrary bytes, so this must hold for broken GB18030 as well.
    Check(lanyue::fuzz::IsUtf8(utf8), "GB18030 text converts to well-formed UTF-8");
    (void)Utf8ToGb18030(text);
    return 0;
}
