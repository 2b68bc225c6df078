/*
 * Checks the building blocks of the download engine by themselves, with no server, no files and no
 * sleeping: times are handed in as values. Byte ranges are planned, split and merged, and progress
 * records go to text and back. Header lines are fed into a response head, which together with the
 * status and the offset asked for makes up the facts of an answer; the reading functions turn
 * those into a verdict to accept, retry, restart or give up. The rest covers piece sizes, retry
 * pauses, allowed addresses and the digest helper.
 */
#include <gtest/gtest.h>

#include "core/download/answer_reading.h"
#include "core/download/piece_size.h"
#include "core/download/byte_ranges.h"
#include "core/download/control_file.h"
#include "core/download/download_address.h"
#include "core/download/response_head.h"
#include "core/download/retry_policy.h"
#include "support/sha256.h"

namespace lanyue {
namespace {

constexpr int64_t kMiB = 1 << 20;
// Offsets are 64-bit throughout, since 6 * kGiB is 6442450944 and does not fit in 32 bits.
constexpr int64_t kGiB = int64_t{1} << 30;

TEST(ByteRanges, PlanKeepsEveryByteOnceAndNoPieceUnderOneMiB) {
    struct Case {
        const char* name;
        std::vector<ByteRange> gaps;
        int pieces;
        size_t expectedCount;
    };
    // The pieces asked for are an upper limit. 3.5 MiB holds only three pieces of at least 1 MiB,
    // so ten become three, and 1 MiB + 5 cannot be cut at all. In the row with the 90-byte gap,
    // that gap takes one of the four pieces whole and the 8 MiB gap gets the other three. Asking
    // for zero still gives one.
    const Case cases[] = {
        {"300 MiB over 10", {{0, 300 * kMiB}}, 10, 10},
        {"small file stays whole", {{0, kMiB + 5}}, 10, 1},
        {"3.5 MiB gives three", {{0, 3 * kMiB + kMiB / 2}}, 10, 3},
        {"two gaps share the pieces", {{0, 15 * kMiB}, {20 * kMiB, 35 * kMiB}}, 10, 10},
        {"a gap under 1 MiB is still fetched", {{10, 100}, {kMiB, 9 * kMiB}}, 4, 4},
        {"beyond 4 GiB", {{0, 5 * kGiB + 3}}, 20, 20},
        {"no connections asked still gives one", {{0, 8 * kMiB}}, 0, 1},
    };
    for (const auto& c : cases) {
        const auto planned = PlanRanges(c.gaps, c.pieces);
        EXPECT_EQ(planned.size(), c.expectedCount) << c.name;
        // Normalising joins touching ranges, so this compares the bytes covered and not where the
        // cuts fall. It would also hide an overlap, which is why the order of neighbours is
        // checked separately below.
        EXPECT_EQ(NormaliseRanges(planned), NormaliseRanges(c.gaps)) << c.name;
        for (size_t i = 0; i < planned.size(); ++i) {
            if (i > 0) {
                EXPECT_LE(planned[i - 1].end, planned[i].begin) << c.name;
            }
            // A piece equal to a whole gap is excused from the minimum: {10, 100} cannot grow
            // without fetching bytes that are already there.
            const bool wholeSmallGap = std::find(c.gaps.begin(), c.gaps.end(), planned[i]) != c.gaps.end();
            if (!wholeSmallGap) {
                EXPECT_GE(planned[i].Size(), kMinRangeBytes) << c.name;
            }
        }
    }
}

// At 2 MiB both halves have exactly 1 MiB; one byte less and there is no split. The last line
// shows that the result is an offset in the file and not a distance from the start of the range.
TEST(ByteRanges, SplitOnlyWhenBothHalvesKeepOneMiB) {
    EXPECT_EQ(SplitPoint(0, 2 * kMiB), kMiB);
    EXPECT_EQ(SplitPoint(0, 2 * kMiB - 1), std::nullopt);
    EXPECT_EQ(SplitPoint(5 * kGiB, 5 * kGiB + 4 * kMiB), 5 * kGiB + 2 * kMiB);
}

TEST(ByteRanges, MissingIsTheComplement) {
    // Ends are exclusive. {10, 20} and {15, 30} overlap and act as {10, 30}, which leaves the
    // bytes before 10, between 30 and 40, and from 50 to the length of 60.
    EXPECT_EQ(RangesMissing({{10, 20}, {15, 30}, {40, 50}}, 60),
              (std::vector<ByteRange>{{0, 10}, {30, 40}, {50, 60}}));
    EXPECT_EQ(RangesMissing({}, 7), (std::vector<ByteRange>{{0, 7}}));
    EXPECT_TRUE(RangesMissing({{0, 7}}, 7).empty());
    // Unsorted input comes out sorted, the empty {5, 5} vanishes, and {0, 3} joins {3, 4} because
    // they touch.
    EXPECT_EQ(NormaliseRanges({{5, 5}, {3, 4}, {0, 3}}), (std::vector<ByteRange>{{0, 4}}));
}

TEST(ControlFile, RoundTripWithLargeOffsets) {
    ControlData data;
    // The space here and the quotes in the ETag must survive, so a value has to be read to the end
    // of its line and not to the first blank. The ranges lie beyond 4 GiB to catch a narrowing on
    // either way.
    data.url = "https://example.test/rom.zip?sign=a b";
    data.length = 6 * kGiB + 17;
    data.acceptsRanges = true;
    data.etag = "\"abc-123\"";
    data.lastModified = "Wed, 21 Oct 2015 07:28:00 GMT";
    data.completed = {{0, 3 * kGiB}, {5 * kGiB, 6 * kGiB}};
    const auto parsed = ParseControl(SerializeControl(data));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->url, data.url);
    EXPECT_EQ(parsed->length, data.length);
    EXPECT_TRUE(parsed->acceptsRanges);
    EXPECT_EQ(parsed->etag, data.etag);
    EXPECT_EQ(parsed->lastModified, data.lastModified);
    EXPECT_EQ(parsed->completed, data.completed);
}

TEST(ControlFile, RejectsDamagedRecords) {
    const std::string head = "lanyue-control 1\nurl http://h/f\n";
    const char* bad[] = {
        "",
        "something else\nurl http://h/f\nlength 10\n",
        "lanyue-control 1\nlength 10\n",                             // no address
        "lanyue-control 1\nurl http://h/f\n",                        // no length
        "lanyue-control 1\nurl http://h/f\nlength 10\ndone 0 11\n",  // past the end
        "lanyue-control 1\nurl http://h/f\nlength 10\ndone 5 5\n",   // empty range
        "lanyue-control 1\nurl http://h/f\nlength x\n",
        "lanyue-control 1\nurl http://h/f\nlength 10\nbogus 1\n",
        "lanyue-control 1\nurl http://h/f\nlength -1\ndone 0 1\n",  // ranges of an unknown length
    };
    for (const char* text : bad) EXPECT_FALSE(ParseControl(text)) << text;
    // The same layout with sound values is accepted, so the rejections above come from the damage
    // and not from the format itself. An unknown key is enough to refuse a whole record.
    EXPECT_TRUE(ParseControl(head + "length 10\nranges yes\ndone 0 4\n"));
}

TEST(ResponseHead, ContentRangeForms) {
    struct Case {
        const char* text;
        bool ok;
        int64_t begin, last, total;
    };
    // The last position is inclusive, unlike ByteRange::end: of 100 bytes the last is 99, so
    // "0-100/100" is refused. An asterisk gives -1 for whatever it stands in for, the total or
    // both positions. The unit matches in either case.
    const Case cases[] = {
        {"bytes 0-99/1000", true, 0, 99, 1000},
        {"BYTES 5-5/6", true, 5, 5, 6},
        {"bytes 0-99/*", true, 0, 99, -1},
        {"bytes */1000", true, -1, -1, 1000},
        {"bytes 4294967296-6442450943/6442450944", true, 4294967296, 6442450943, 6442450944},
        {"bytes 10-5/100", false, 0, 0, 0},
        {"bytes 0-100/100", false, 0, 0, 0},
        {"items 0-1/2", false, 0, 0, 0},
        {"bytes 0-1", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int64_t begin = 0, last = 0, total = 0;
        EXPECT_EQ(ParseContentRange(c.text, begin, last, total), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(begin, c.begin) << c.text;
            EXPECT_EQ(last, c.last) << c.text;
            EXPECT_EQ(total, c.total) << c.text;
        }
    }
}

TEST(ResponseHead, ARedirectsHeadersDoNotLeakIntoTheFinalAnswer) {
    ResponseHead head;
    // The second answer carries no ETag, so an empty one at the end can only mean that the
    // redirect's was dropped. The lowercase header name must be recognised too.
    for (const char* line : {"HTTP/1.1 302 Found\r\n", "ETag: \"old\"\r\n", "Content-Range: bytes 0-1/2\r\n",
                             "\r\n", "HTTP/1.1 206 Partial Content\r\n", "content-range: bytes 10-19/100\r\n",
                             "Accept-Ranges: bytes\r\n", "Last-Modified: Tue, 01 Jan 2030 00:00:00 GMT\r\n"})
        head.Feed(line);
    EXPECT_EQ(head.etag, "");
    EXPECT_EQ(head.rangeBegin, 10);
    EXPECT_EQ(head.rangeTotal, 100);
    EXPECT_TRUE(head.acceptsRanges);
    EXPECT_EQ(head.lastModified, "Tue, 01 Jan 2030 00:00:00 GMT");
}

// Builds the facts of one answer without a transfer. A null content range leaves the head unfed,
// and a length of -1 stands for none given.
AnswerFacts Answer(long status, int64_t askedFrom, const char* contentRange = nullptr, int64_t length = -1,
                   bool acceptsRanges = false) {
    AnswerFacts facts;
    facts.status = status;
    facts.askedFrom = askedFrom;
    facts.contentLength = length;
    if (contentRange) facts.head.Feed(std::string("Content-Range: ") + contentRange);
    // Set after the feeding, so the argument decides whatever the Content-Range line may have
    // done.
    facts.head.acceptsRanges = acceptsRanges;
    return facts;
}

TEST(AnswerReading, FirstAnswerDecidesLengthAndRanges) {
    using V = AnswerVerdict;
    struct Case {
        const char* name;
        AnswerFacts facts;
        int64_t resumeLength;
        V verdict;
        int64_t length;
        bool ranges;
    };
    // A resume length of -1 means a fresh download. When resuming at 40 of 100, a total of 120 or
    // 30 shows that the file has changed and forces a restart. A plain 200 is split by
    // Accept-Ranges: if ranges are still offered, the record no longer fits and the download
    // restarts; if not, the whole body is accepted without ranges.
    const Case cases[] = {
        {"range honoured", Answer(206, 0, "bytes 0-99/100", 100), -1, V::Accept, 100, true},
        {"beyond 4 GiB", Answer(206, 0, "bytes 0-6442450943/6442450944"), -1, V::Accept, 6442450944, true},
        {"range ignored", Answer(200, 0, nullptr, 100), -1, V::Accept, 100, false},
        {"no length at all", Answer(200, 0), -1, V::Accept, -1, false},
        {"negative length is none", Answer(200, 0, nullptr, -5), -1, V::Accept, -1, false},
        {"other range than asked", Answer(206, 0, "bytes 5-99/100"), -1, V::Retry, -1, false},
        {"server busy", Answer(503, 0), -1, V::Retry, -1, false},
        {"not found", Answer(404, 0, nullptr, 9), -1, V::Fatal, -1, false},
        {"forbidden", Answer(403, 0), -1, V::Fatal, -1, false},
        {"redirect not followed", Answer(302, 0), -1, V::Fatal, -1, false},
        {"empty file", Answer(416, 0, "bytes */0"), -1, V::Accept, 0, false},
        {"resume continues", Answer(206, 40, "bytes 40-99/100"), 100, V::Accept, 100, true},
        {"resume, other length", Answer(206, 40, "bytes 40-119/120"), 100, V::Restart, -1, false},
        {"resume, If-Range failed", Answer(200, 40, nullptr, 100, true), 100, V::Restart, -1, false},
        {"resume, Range no longer offered", Answer(200, 40, nullptr, 100), 100, V::Accept, 100, false},
        {"resume, file got shorter", Answer(416, 40, "bytes */30"), 100, V::Restart, -1, false},
    };
    for (const auto& c : cases) {
        const auto reading = ReadFirstAnswer(c.facts, c.resumeLength, true);
        EXPECT_EQ(reading.verdict, c.verdict) << c.name;
        // Length and ranges mean something only for an accepted answer; in the other rows they are
        // fillers, and a reason is required instead.
        if (c.verdict == V::Accept) {
            EXPECT_EQ(reading.length, c.length) << c.name;
            EXPECT_EQ(reading.ranges, c.ranges) << c.name;
        } else {
            EXPECT_FALSE(reading.reason.empty()) << c.name;
        }
    }
    EXPECT_EQ(ReadFirstAnswer(Answer(404, 0), -1, true).reason, "the server answered HTTP 404");
}

TEST(PieceSizer, ShrinksUnderAThrottleAfterAnAllowanceAndGrowsOtherwise) {
    using namespace std::chrono_literals;
    using P = PieceSizer;
    // Both helpers report back exactly the size that Next gave, so the sizer sees a full piece.
    // The two durations are of the same kind as those ThrottledAfterAllowance compares below.
    const auto even = [](PieceSizer& s) { s.Finished(s.Next(), 20ms, 20ms); };
    const auto throttled = [](PieceSizer& s) { s.Finished(s.Next(), 1ms, 900ms); };

    PieceSizer sizer;
    EXPECT_EQ(sizer.Next(), P::kFirstPiece);
    for (int i = 0; i < 20; ++i) even(sizer);
    EXPECT_EQ(sizer.Next(), P::kMaxPiece) << "an even pace grows the pieces to the ceiling";

    for (int i = 0; i < 20; ++i) throttled(sizer);
    EXPECT_EQ(sizer.Next(), P::kMinPiece) << "a throttle halves them down to the floor";

    sizer = PieceSizer{};
    throttled(sizer);
    const int64_t cut = sizer.Next();
    EXPECT_EQ(cut, P::kFirstPiece / 2);
    // After a cut, kSettleRequests even pieces leave the size alone and the one after them doubles
    // it. Without that delay the size would swing up and down under a steady throttle.
    for (int i = 0; i < P::kSettleRequests; ++i) even(sizer);
    EXPECT_EQ(sizer.Next(), cut) << "a cut size is kept for a while";
    even(sizer);
    EXPECT_EQ(sizer.Next(), 2 * cut) << "then a larger piece is tried again";

    sizer = PieceSizer{};
    // An even pace would normally count towards growth, but a quarter of the size asked for is too
    // little to judge by.
    sizer.Finished(P::kFirstPiece / 4, 1ms, 1ms);
    EXPECT_EQ(sizer.Next(), P::kFirstPiece) << "a short last piece says nothing";

    struct Case {
        std::chrono::microseconds first, second;
        bool throttled;
    };
    // Neither a large ratio nor a slow second part is enough alone: 1 ms against 30 ms is no
    // throttle, and neither is 400 ms against 900 ms. The first part must be quick and the second
    // long.
    const Case cases[] = {
        {1ms, 900ms, true},   // the allowance, then a wait for the next second
        {50ms, 60ms, false},  // an even pace
        {1ms, 30ms, false},   // a short stall on a busy machine
        {400ms, 900ms, false},
    };
    for (const auto& c : cases) EXPECT_EQ(ThrottledAfterAllowance(c.first, c.second), c.throttled);
}

// By now the length is known to be 100. A wrong start is only a bad answer and worth another try,
// whereas a total of 101 means another file, so the bytes already fetched cannot be kept. A 500
// may pass; a 410 will not.
TEST(AnswerReading, LaterAnswersMustBeTheRangeAskedFor) {
    using V = AnswerVerdict;
    EXPECT_EQ(ReadRangeAnswer(Answer(206, 50, "bytes 50-99/100"), 100).verdict, V::Accept);
    EXPECT_EQ(ReadRangeAnswer(Answer(200, 50, nullptr, 100), 100).verdict,
              V::Retry);  // would write byte 0 at 50
    EXPECT_EQ(ReadRangeAnswer(Answer(206, 50, "bytes 0-99/100"), 100).verdict, V::Retry);
    EXPECT_EQ(ReadRangeAnswer(Answer(206, 50, "bytes 50-99/101"), 100).verdict, V::Restart);
    EXPECT_EQ(ReadRangeAnswer(Answer(500, 50), 100).verdict, V::Retry);
    EXPECT_EQ(ReadRangeAnswer(Answer(410, 50), 100).verdict, V::Fatal);
}

TEST(RetryPolicy, GrowingPausesThenGivesUpUnlessBytesArrive) {
    const auto t0 = EngineClock::now();
    RetryPolicy policy(std::chrono::milliseconds(10000));
    std::vector<int64_t> pauses;
    // Every failure is reported at the same instant, so the 10 s budget is never touched and only
    // the count of attempts ends the series. The pause doubles from 200 ms to 1600 ms, and the
    // next failure gets none.
    for (int i = 0; i < RetryPolicy::kMaxAttempts - 1; ++i) {
        const auto next = policy.AfterFailure(false, t0);
        ASSERT_TRUE(next);
        pauses.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(*next - t0).count());
    }
    EXPECT_EQ(pauses, (std::vector<int64_t>{200, 400, 800, 1600}));
    EXPECT_FALSE(policy.AfterFailure(false, t0));
    // An attempt that wrote bytes starts a new count.
    EXPECT_EQ(policy.AfterFailure(true, t0), t0 + std::chrono::milliseconds(200));
    // Failures that go on past the budget give up early.
    RetryPolicy slow(std::chrono::milliseconds(1000));
    EXPECT_TRUE(slow.AfterFailure(false, t0));
    // Only the second failure, but it comes 1500 ms after the first and the budget is 1000 ms, so
    // time ends this series and not the count.
    EXPECT_FALSE(slow.AfterFailure(false, t0 + std::chrono::milliseconds(1500)));
}

// An empty result means the address is accepted; anything else is the complaint. Schemes match in
// either case, and an address without one is refused.
TEST(DownloadAddress, OnlyHttpHttpsAndFtp) {
    for (const char* ok : {"http://h/f", "HTTPS://h/f", "ftp://h/f"})
        EXPECT_EQ(CheckDownloadAddress(ok), "") << ok;
    for (const char* bad :
         {"", "file:///etc/passwd", "gopher://h/", "h/f", "scp://h/f", "javascript:alert(1)"})
        EXPECT_NE(CheckDownloadAddress(bad), "") << bad;
}

// The file tests judge downloads by this helper, so a fault in it could let wrong bytes pass. The
// million letters run through many 64-byte blocks, where the short inputs need just one.
TEST(Sha256Helper, KnownDigests) {
    EXPECT_EQ(test::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(test::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(test::Sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace lanyue
