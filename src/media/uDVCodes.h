#pragma once
// DV frame analysis: the TV system, the 16:9 flag, the camcorder's recording
// date and time and the time code, read from the DIF blocks of one frame.
// A frame is 10 DIF sequences of 12000 bytes (525/60, 120000 bytes) or 12
// (625/50, 144000 bytes).  Every routine checks the length it is given and
// never reads past it.  Pure functions; any thread.

#include "uFormatNames.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace dd {

inline constexpr std::size_t kDifSequenceSize = 12000;
inline constexpr std::size_t kDVFrameSize625 = 144000; // PAL
inline constexpr std::size_t kDVFrameSize525 = 120000; // NTSC

// The record's system byte.
enum : std::uint8_t { DV_SYSTEM_UNKNOWN = 0, DV_SYSTEM_625_50 = 1, DV_SYSTEM_525_60 = 2 };

// Shown for a missing date or time code: two blanks, a dash, two blanks.
inline const QString kDVNoDataText = QStringLiteral("  -  ");

struct TDVframeData {
    std::int32_t FrameNumber = -1; // -1 before the first frame of a run
    bool Analysed = false;
    std::uint8_t System = DV_SYSTEM_UNKNOWN;
    bool DateValid = false;
    double RecDate = 0;      // days since 30 December 1899, time as the fraction
    double EarliestDate = 0; // smallest date since the run (or scene) began; 0 when none
    QString DateText = kDVNoDataText;
    bool TimecodeValid = false;
    std::uint8_t Hours = 0;
    std::uint8_t Minutes = 0;
    std::uint8_t Seconds = 0;
    std::uint8_t Frames = 0;
    QString TimecodeText = kDVNoDataText;
    std::uint8_t SceneCause = 0;
    std::int32_t ThumbnailFrame = 0;

    friend bool operator==(const TDVframeData &, const TDVframeData &) = default;
};

// What a scene message carries: the frame's record and the frame's stream
// time (ns, -1 when unknown), so that a scene start names the frame by its
// place in the file rather than by a count of frames seen.
struct TDVSceneMark {
    TDVframeData Frame;
    std::int64_t StreamTimeNs = -1;
};

// Counts 0xBF (625/50) and 0x3F (525/60) in byte 3 of the first ten DIF
// sequences, writes the winner into all ten and answers 1 or 2; a tie (or a
// frame shorter than ten sequences) answers 0 and writes nothing.
int VoteSystem(std::span<std::uint8_t> frame);

// The 16:9 rule on the first VAUX source control pack of the first ten
// sequences; a frame without one is 4:3.
bool IsWide(std::span<const std::uint8_t> frame);

// The fields of a recording date pack and time pack, decoded from BCD.  A
// digit that is not a decimal digit decodes as -1 (so the date is invalid).
struct TDVRecDate {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// The date of DIF sequence `sequence`, or nothing when its pack headers are
// wrong or its day or month is 0.  A two-digit year is 20yy unless that is
// later than `currentYear`, then 19yy.
std::optional<TDVRecDate> ReadRecDate(std::span<const std::uint8_t> frame, int sequence, int currentYear);

struct TDVTimecode {
    int Hours = 0, Minutes = 0, Seconds = 0, Frames = 0;
};

// The time code of DIF sequence `sequence`, or nothing when either subcode
// pack header is not 0x13 or the minutes or seconds are above 59.
std::optional<TDVTimecode> ReadTimecode(std::span<const std::uint8_t> frame, int sequence);

// "ddddd - tt": the locale's short date, " - ", the locale's long time.
QString DVDateText(const QDateTime &dateTime);

// Days since 30 December 1899 with the time of day as the fraction.
double DVDateToDays(const QDateTime &dateTime);

// Fills the date and time code fields of `dv` from the first of sequences 0
// to 9 that carries each.
void ReadFrameCodes(std::span<const std::uint8_t> frame, TDVframeData &dv, int currentYear);

// Analysis of a frame of a DV stream carried in video info (type 2).  Only a
// frame of exactly 144000 or 120000 bytes is analysed; any other leaves both
// records unchanged and answers false.  May rewrite the header bytes of
// `frame` (VoteSystem).  `currentYear` 0 means this year.
bool AnalyseDV(std::span<std::uint8_t> frame, TVideoData &video, TDVframeData &dv, int currentYear = 0);

// Analysis of a frame of interleaved DV (type 1): the picture size follows
// the voted system and the analysed flag is the structure check's result.
// A frame shorter than 120000 bytes is not analysed (answers false).
bool AnalyseDVType1(std::span<std::uint8_t> frame, TVideoData &video, TDVframeData &dv,
                    int currentYear = 0);

// The structure check of a whole frame for system 1 (12 sequences) or 2 (10).
// False for another system or a frame too short for its sequences.
bool CheckDIF(std::span<const std::uint8_t> frame, int system);

} // namespace dd
