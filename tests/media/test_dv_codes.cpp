// DV frame analysis on synthetic frames (one field changed at a time) and on
// frames of the generated DV fixtures.

#include "media_test_support.h"
#include "uDVCodes.h"

#include <QFile>
#include <gtest/gtest.h>

#include <vector>

namespace dd {
namespace {

using Frame = std::vector<std::uint8_t>;

// Gives the index of `offset` within DIF sequence `sequence`, so each sequence's copy of a field
// lies exactly kDifSequenceSize bytes after the previous one's.
std::size_t At(int sequence, std::size_t offset)
{
    return std::size_t(sequence) * kDifSequenceSize + offset;
}

// Builds a zero-filled frame and writes `mark` at byte 3 of every sequence that starts inside the
// buffer. That byte is the one VoteSystem counts and rewrites, so a plain MakeFrame() has one
// agreed value in all sequences.
Frame MakeFrame(std::size_t size = kDVFrameSize625, std::uint8_t mark = 0xBF)
{
    Frame f(size, 0);
    for (int k = 0; k * kDifSequenceSize < size; ++k)
        f[At(k, 3)] = mark;
    return f;
}

// Writes one date pack into sequence k: the header byte, then day, month and year at 460 to 462, a
// fixed 0x63 at 463, then seconds, minutes and hours at 465 to 467. The tests pass values as two
// BCD digits, so 0x21 means 21. The default time of 14:25:36 is the one RecordingDateRules
// expects.
void SetDate(Frame &f, int k, std::uint8_t dateHeader, std::uint8_t day, std::uint8_t month, std::uint8_t year,
             std::uint8_t hours = 0x14, std::uint8_t minutes = 0x25, std::uint8_t seconds = 0x36)
{
    f[At(k, 458)] = dateHeader;
    f[At(k, 460)] = day;
    f[At(k, 461)] = month;
    f[At(k, 462)] = year;
    f[At(k, 463)] = 0x63;
    f[At(k, 465)] = seconds;
    f[At(k, 466)] = minutes;
    f[At(k, 467)] = hours;
}

// Writes the same header byte at offsets 110 and 190 of sequence k, then frames, seconds, minutes
// and hours in BCD at 111 to 114. ReadFrameCodes needs both headers, as the last part of the test
// below shows.
void SetTimecode(Frame &f, int k, std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
                 std::uint8_t frames)
{
    f[At(k, 110)] = 0x13;
    f[At(k, 190)] = 0x13;
    f[At(k, 111)] = frames;
    f[At(k, 112)] = seconds;
    f[At(k, 113)] = minutes;
    f[At(k, 114)] = hours;
}

// Reads at most `size` bytes. If the file cannot be opened it returns an empty frame, so the
// caller's size assertion fails instead of analysing missing data.
Frame FixtureFrame(const char *name, std::size_t size)
{
    QFile file(test::FixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(qint64(size));
    return Frame(bytes.begin(), bytes.end());
}

TEST(VoteSystem, MajorityIsWrittenBackTieWritesNothing)
{
    // Each row places `bf` marks of 0xBF and then `threeF` marks of 0x3F, and leaves the remaining
    // voted sequences at 0x00. The row {2, 0} still answers 1, so zero bytes cast no vote. With 7
    // against 3, the answer is 1 and all ten bytes become 0xBF. With 5 against 5, the answer is 0
    // and the frame stays byte for byte the same.
    struct {
        int bf, threeF;
        int answer;
        std::uint8_t written;
    } cases[] = {{7, 3, 1, 0xBF}, {3, 7, 2, 0x3F}, {5, 5, 0, 0}, {2, 0, 1, 0xBF}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bf << " x 0xBF, " << c.threeF << " x 0x3F");
        Frame f = MakeFrame(kDVFrameSize625, 0x00);
        for (int k = 0; k < c.bf; ++k)
            f[At(k, 3)] = 0xBF;
        for (int k = c.bf; k < c.bf + c.threeF; ++k)
            f[At(k, 3)] = 0x3F;
        f[At(11, 3)] = 0x11; // beyond the ten voted sequences
        const Frame before = f;
        EXPECT_EQ(VoteSystem(f), c.answer);
        if (c.answer == 0) {
            EXPECT_EQ(f, before);
            continue;
        }
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(f[At(k, 3)], c.written) << "sequence " << k;
        EXPECT_EQ(f[At(11, 3)], 0x11);
    }
    // A buffer one byte shorter than a 525/60 frame is refused before any counting, even though
    // every byte is 0xBF.
    Frame tooShort(kDVFrameSize525 - 1, 0xBF);
    EXPECT_EQ(VoteSystem(tooShort), 0);
}

// A 0x61 pack at offset 453 is found, then the display mode is read from byte 455 and the apt bits
// from byte 7. The cases show that only the low bits count: 0xFA reads as mode 2 and 0xF8 as mode
// 0. Mode 7 is wide only when the apt bits are 0.
TEST(IsWide, DisplayModeAndAptBits)
{
    struct {
        const char *label;
        int sequence;           // where the 0x61 pack is, -1 for none
        std::uint8_t display;   // byte 455
        std::uint8_t apt;       // byte 7
        bool wide;
    } cases[] = {
        {"no source control pack", -1, 0x02, 0x00, false},
        {"display mode 2", 0, 0xFA, 0x07, true},
        {"display mode 7 with apt 0", 0, 0x07, 0xF8, true},
        {"display mode 7 with apt 1", 0, 0x07, 0x01, false},
        {"display mode 0", 0, 0xF8, 0x00, false},
        {"first pack found in sequence 3", 3, 0x02, 0x00, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Frame f = MakeFrame();
        if (c.sequence >= 0) {
            f[At(c.sequence, 453)] = 0x61;
            f[At(c.sequence, 455)] = c.display;
            f[At(c.sequence, 7)] = c.apt;
        }
        // A later pack must not matter once one was found.
        if (c.sequence >= 0) {
            // The next sequence gets a pack with the opposite answer, so the expected result holds
            // only if IsWide stops at the first pack it finds.
            f[At(c.sequence + 1, 453)] = 0x61;
            f[At(c.sequence + 1, 455)] = c.wide ? 0x00 : 0x02;
        }
        EXPECT_EQ(IsWide(f), c.wide);
    }
}

// Each row sets only the date pack of sequence 0. The year is two BCD digits resolved against
// currentYear: digits up to this year's stay 20yy, later digits become 19yy. So in 2026, 0x26
// gives 2026 and 0x27 gives 1927. The day byte 0xD5 reads as 15, so its flag bits are masked off.
TEST(DVCodes, RecordingDateRules)
{
    const QDateTime expected(QDate(2021, 6, 15), QTime(14, 25, 36), Qt::UTC);
    struct {
        const char *label;
        std::uint8_t header, day, month, year;
        int currentYear;
        bool valid;
        QDate date;
    } cases[] = {
        {"good date, flags in the high bits", 0x62, 0xD5, 0x06, 0x21, 2026, true, QDate(2021, 6, 15)},
        {"pack header 0 is accepted", 0x00, 0x15, 0x06, 0x21, 2026, true, QDate(2021, 6, 15)},
        {"31 February is no date", 0x00, 0x31, 0x02, 0x21, 2026, false, {}},
        {"year 98 read in 2026 is 1998", 0x62, 0x15, 0x06, 0x98, 2026, true, QDate(1998, 6, 15)},
        {"this year's two digits stay 20yy", 0x62, 0x15, 0x06, 0x26, 2026, true, QDate(2026, 6, 15)},
        {"next year's two digits are 19yy", 0x62, 0x15, 0x06, 0x27, 2026, true, QDate(1927, 6, 15)},
        {"a units nibble above 9 is no date", 0x62, 0x1A, 0x06, 0x21, 2026, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Frame f = MakeFrame();
        SetDate(f, 0, c.header, c.day, c.month, c.year);
        TDVframeData dv;
        ReadFrameCodes(f, dv, c.currentYear);
        EXPECT_EQ(dv.DateValid, c.valid);
        if (!c.valid) {
            EXPECT_EQ(dv.DateText, QStringLiteral("  -  "));
            EXPECT_EQ(dv.RecDate, 0.0);
            continue;
        }
        // The expected text and day count come from the same DVDateText and DVDateToDays helpers.
        // This checks that ReadFrameCodes passed them the decoded date and the 14:25:36 time.
        const QDateTime when(c.date, expected.time(), Qt::UTC);
        EXPECT_EQ(dv.DateText, DVDateText(when));
        EXPECT_DOUBLE_EQ(dv.RecDate, DVDateToDays(when));
    }
    // Days since 30 December 1899 with the time as the fraction.
    EXPECT_DOUBLE_EQ(DVDateToDays(expected), 44362.0 + (14 * 3600 + 25 * 60 + 36) / 86400.0);
    EXPECT_TRUE(DVDateText(expected).contains(QStringLiteral(" - ")));
}

// The date is skipped in sequence 0 for its header and in sequence 1 for day 0, so it comes from
// sequence 2: 01.02.03 at 04:05:06 gives 1 February 2003. The time code is skipped in sequence 0
// for minutes 0x60, so sequence 1 gives 1:02:03:04 with no leading zero on the hours. Sequence 2
// is never read.
TEST(DVCodes, DateAndTimecodeComeFromTheFirstSequenceThatHasThem)
{
    Frame f = MakeFrame();
    SetDate(f, 0, 0x55, 0x15, 0x06, 0x21);  // wrong pack header: skipped
    SetDate(f, 1, 0x62, 0x00, 0x06, 0x21);  // day 0: skipped
    SetDate(f, 2, 0x62, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06);
    SetTimecode(f, 0, 0x01, 0x60, 0x03, 0x04); // minutes 60: no time code here
    SetTimecode(f, 1, 0x01, 0x02, 0x03, 0x04);
    SetTimecode(f, 2, 0x09, 0x09, 0x09, 0x09);
    TDVframeData dv;
    ReadFrameCodes(f, dv, 2026);
    ASSERT_TRUE(dv.DateValid);
    EXPECT_EQ(dv.DateText, DVDateText(QDateTime(QDate(2003, 2, 1), QTime(4, 5, 6), Qt::UTC)));
    ASSERT_TRUE(dv.TimecodeValid);
    EXPECT_EQ(dv.TimecodeText, QStringLiteral("1:02:03:04"));
    EXPECT_EQ(dv.Hours, 1);
    EXPECT_EQ(dv.Frames, 4);

    // The second subcode pack header must match too; otherwise no time code.
    Frame g = MakeFrame();
    SetTimecode(g, 0, 0x01, 0x02, 0x03, 0x04);
    g[At(0, 190)] = 0x14;
    // `dv` still holds the valid codes from the first frame. Both flags coming back false shows
    // that ReadFrameCodes resets the record instead of keeping earlier values.
    ReadFrameCodes(g, dv, 2026);
    EXPECT_FALSE(dv.TimecodeValid);
    EXPECT_EQ(dv.TimecodeText, QStringLiteral("  -  "));
    EXPECT_FALSE(dv.DateValid);
}

// 130000 bytes matches no DV frame size. The single 0x3F mark would be outvoted and rewritten if
// any analysis ran. FrameNumber 4 makes the record differ from a default one. The three equality
// checks then show that nothing was touched.
TEST(AnalyseDV, WrongLengthChangesNothing)
{
    TVideoData video = GetVideoData(test::VideoInfoType(TGuid::FromFourCC("dvsd"), 720, 576));
    TDVframeData dv;
    dv.FrameNumber = 4;
    Frame f = MakeFrame(130000);
    f[At(0, 3)] = 0x3F; // a vote would rewrite this byte
    const Frame before = f;
    const TVideoData videoBefore = video;
    const TDVframeData dvBefore = dv;
    EXPECT_FALSE(AnalyseDV(f, video, dv));
    EXPECT_EQ(f, before);
    EXPECT_EQ(video, videoBefore);
    EXPECT_EQ(dv, dvBefore);
}

// Display mode 2 makes the frame wide. AnalyseDV then sets a 16:9 aspect on the DV format name and
// a display height of 720 × 9 / 16 = 405. The frame has no date pack, so only the time code is
// valid.
TEST(AnalyseDV, WideFrameSetsAspectAndCodes)
{
    TVideoData video = GetVideoData(test::VideoInfoType(TGuid::FromFourCC("dvsd"), 720, 576));
    TDVframeData dv;
    Frame f = MakeFrame();
    f[At(0, 453)] = 0x61;
    f[At(0, 455)] = 0x02;
    SetTimecode(f, 0, 0x10, 0x20, 0x30, 0x12);
    ASSERT_TRUE(AnalyseDV(f, video, dv, 2026));
    EXPECT_TRUE(dv.Analysed);
    EXPECT_EQ(dv.System, DV_SYSTEM_625_50);
    EXPECT_EQ(video.AspectKind, TAspectKind::Ratio16x9);
    EXPECT_EQ(video.DescribedName, QStringLiteral("dvsd - DV Type 2 (16x9)"));
    EXPECT_EQ(video.DisplayHeight, 405);
    EXPECT_EQ(video.SizeText, QStringLiteral("720x405"));
    EXPECT_EQ(dv.TimecodeText, QStringLiteral("10:20:30:12"));
    EXPECT_FALSE(dv.DateValid);
}

TEST(AnalyseDVType1, RealFramesPassTheStructureCheck)
{
    struct {
        const char *fixture;
        std::size_t size;
        int system;
        int height;
    } cases[] = {{"pal.dv", kDVFrameSize625, DV_SYSTEM_625_50, 576}, {"ntsc.dv", kDVFrameSize525, DV_SYSTEM_525_60, 480}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        Frame f = FixtureFrame(c.fixture, c.size);
        ASSERT_EQ(f.size(), c.size);
        TVideoData video;
        TDVframeData dv;
        // The first call checks that an undamaged fixture frame passes the structure check and
        // yields the system, size, date and time code.
        ASSERT_TRUE(AnalyseDVType1(f, video, dv));
        EXPECT_TRUE(dv.Analysed);
        EXPECT_EQ(dv.System, c.system);
        EXPECT_EQ(video.Width, 720);
        EXPECT_EQ(video.Height, c.height);
        EXPECT_TRUE(dv.DateValid);
        EXPECT_TRUE(dv.TimecodeValid);

        // One damaged block fails the check but keeps the rest of the analysis.
        f[At(c.system == 1 ? 11 : 9, 5)] |= 0x80;
        // Setting the top bit of byte 5 in one sequence fails the structure check. The call still
        // returns true and keeps the width, but Analysed becomes false.
        ASSERT_TRUE(AnalyseDVType1(f, video, dv));
        EXPECT_FALSE(dv.Analysed);
        EXPECT_EQ(video.Width, 720);
    }
}

TEST(AnalyseDVType1, ShortFramesAreNeverReadPastTheirEnd)
{
    TVideoData video;
    TDVframeData dv;
    Frame tiny = MakeFrame(1000);
    // A 1000-byte buffer fits no frame, so the call returns false without reading past the end.
    EXPECT_FALSE(AnalyseDVType1(tiny, video, dv));
    EXPECT_FALSE(dv.Analysed);

    // 625/50 headers in a 525/60-sized buffer: twelve sequences do not fit.
    Frame f = MakeFrame(kDVFrameSize525, 0xBF);
    EXPECT_FALSE(CheckDIF(f, DV_SYSTEM_625_50));
    EXPECT_FALSE(CheckDIF(f, DV_SYSTEM_UNKNOWN));
    // The 0xBF marks still make the system 625/50, and the call returns true. Analysed stays false
    // because CheckDIF refused this buffer size.
    ASSERT_TRUE(AnalyseDVType1(f, video, dv));
    EXPECT_EQ(dv.System, DV_SYSTEM_625_50);
    EXPECT_FALSE(dv.Analysed);
}

} // namespace
} // namespace dd
