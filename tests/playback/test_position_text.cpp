// The position text: formatting with the roll-over and the half-to-even
// frame rounding, parsing from the right end, and the two read back.

#include "uPositionText.h"

#include <gtest/gtest.h>
#include <limits>

using namespace dd;

namespace {

struct TFormatCase {
    std::int64_t frame;
    std::int64_t position;
    const char *text;
};

TEST(PositionText, Formats)
{
    const TFormatCase cases[] = {
        {400'000, 0, "0:00:00:00"},
        {400'000, 12'345'678'901, "0:20:34:14"},
        {400'000, 9'900'000, "0:00:01:00"},      // within half a frame of the next second
        {400'000, 9'800'000, "0:00:00:24"},      // exactly half a frame: no roll-over, 24.5 -> 24
        {400'000, 200'000, "0:00:00:00"},        // 0.5 -> 0
        {400'000, 600'000, "0:00:00:02"},        // 1.5 -> 2
        {400'000, 1'000'000, "0:00:00:02"},      // 2.5 -> 2
        {400'000, 1'400'000, "0:00:00:04"},      // 3.5 -> 4
        {0, 15'000, "0:00:00:02"},               // no frame duration: milliseconds, 1.5 -> 2
        {1, 12'345'678, "0:00:01:2345678"},      // before the frame duration is known
        {333'667, 9'900'000, "0:00:01:00"},      // 29.97 fps
        // The frame rounded to starts within half a frame of the next second:
        // frame 30 at an average 30.02 fps, frame 1 of frames of 0.76 s.
        {333'111, 9'830'000, "0:00:01:00"},
        {7'608'960, 37'234'800'000, "1:02:04:00"},
        {400'000, 36'000'000'000'000, "1000:00:00:00"},
        {400'000, -5, "0:00:00:00"},
    };
    for (const TFormatCase &c : cases)
        EXPECT_EQ(FormatPosition(c.frame, c.position), QString::fromLatin1(c.text)) << c.position;
}

struct TParseCase {
    const char *text;
    std::int64_t position;
};

TEST(PositionText, ParsesFromTheRightEnd)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const TParseCase cases[] = {
        {"1:02:03:04", 37'231'600'000},
        {"10:00:00:00", 360'000'000'000},
        {"0:00:xx:05", 2'000'000},
        {"", 0},
        {"3:04", 31'600'000},        // seconds read from what exists of their field
        {"1-02-03-04", 37'231'600'000}, // any separators
        {"0:00:-1:00", 0},           // a sign is not a number
        {"0: 1: 2: 3", 621'200'000}, // leading blanks
        {"99999999999999999999:00:00:00", kMax},
        {"nonsense", 0},
    };
    for (const TParseCase &c : cases)
        EXPECT_EQ(ParsePosition(QString::fromLatin1(c.text), 400'000), c.position) << c.text;
}

TEST(PositionText, EveryFrameReadsBackToItself)
{
    for (std::int64_t frame : {400'000LL, 333'667LL, 417'083LL}) {
        for (std::int64_t n = 0; n < 200'000; n += 7) {
            const std::int64_t position = n * frame;
            const QString text = FormatPosition(frame, position);
            // A frame whose start lies within half a frame of a second reads
            // as that second; every other frame reads back exactly.
            const std::int64_t back = ParsePosition(text, frame);
            EXPECT_LE(std::llabs(back - position), frame / 2) << text.toStdString();
            if (std::llabs(back - position) > frame / 2)
                return;
        }
    }
}

} // namespace
