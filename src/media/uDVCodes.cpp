/*
 * Reads the metadata of one DV frame from fixed offsets inside its 12000-byte DIF sequences.
 * VoteSystem settles the TV system by majority over the first ten sequence headers and writes the
 * winner back. IsWide picks the aspect from the first source control pack, and ReadRecDate and
 * ReadTimecode decode the BCD packs of one sequence. ReadFrameCodes tries sequences 0 to 9 in
 * order. AnalyseDV and AnalyseDVType1 run these steps in turn on one frame, and the second also
 * checks the DIF structure. Every read through At follows a length test with HasSequences.
 */
#include "uDVCodes.h"

#include <QLocale>
#include <QRegularExpression>

namespace dd {

namespace {

// Offsets inside a DIF sequence.
constexpr std::size_t kHeaderSystem = 3;  // 0xBF 625/50, 0x3F 525/60
constexpr std::size_t kHeaderApt = 7;     // low three bits: the 16:9 rule's A
constexpr std::size_t kTimecodePack1 = 110;
constexpr std::size_t kTimecodePack2 = 190;
constexpr std::size_t kSourcePackEven = 448;
constexpr std::size_t kSourceControlPack = 453;
constexpr std::size_t kSourceControlDisplay = 455;
constexpr std::size_t kRecDatePack = 458;
constexpr std::size_t kRecTimePack = 463;

constexpr std::uint8_t kMark625 = 0xBF;
constexpr std::uint8_t kMark525 = 0x3F;
constexpr std::uint8_t kTimecodeHeader = 0x13;
constexpr std::uint8_t kSourceHeader = 0x60;
constexpr std::uint8_t kSourceControlHeader = 0x61;
constexpr std::uint8_t kRecDateHeader = 0x62;
constexpr std::uint8_t kRecTimeHeader = 0x63;
constexpr std::uint8_t kAudioSourceHeader = 0x50;
constexpr std::uint8_t kAudioControlHeader = 0x51;

// Ten sequences are scanned because both systems have at least ten.
constexpr int kVotedSequences = 10;

bool HasSequences(std::span<const std::uint8_t> frame, int count)
{
    return frame.size() >= std::size_t(count) * kDifSequenceSize;
}

// Indexes without a length test of its own; every caller tests HasSequences for this sequence
// first.
std::uint8_t At(std::span<const std::uint8_t> frame, int sequence, std::size_t offset)
{
    return frame[std::size_t(sequence) * kDifSequenceSize + offset];
}

// Tens digit from the bits `tensMask` (shifted down by 4), units from the low
// nibble; -1 when the units nibble is not a decimal digit.
int Bcd(std::uint8_t byte, std::uint8_t tensMask)
{
    // Example: 0x59 with mask 0x70 gives 5 tens and 9 units, so 59; 0x5A gives -1.
    const int units = byte & 0x0F;
    if (units > 9)
        return -1;
    // The tens digit is bounded only by the mask: at most 3 for 0x30, or 7 for 0x70.
    return 10 * ((byte & tensMask) >> 4) + units;
}

int CurrentYearOr(int year)
{
    // 0 stands for this year, read from the clock at each call.
    return year != 0 ? year : QDate::currentDate().year();
}

QString TimecodeText(const TDVTimecode &tc)
{
    // Hours are not padded: 1 h 2 min 3 s, frame 4, reads 1:02:03:04.
    return QString::asprintf("%d:%.2d:%.2d:%.2d", tc.Hours, tc.Minutes, tc.Seconds, tc.Frames);
}

// The locale's long time format without its time zone: a camcorder's clock
// carries no zone, and the current one would be wrong for old recordings.
QString LongTimeFormat(const QLocale &locale)
{
    // Removes each whole-word run of the letter t and the blanks before it, so "HH:mm:ss t"
    // becomes "HH:mm:ss".
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(zone);
    return format.trimmed();
}

void SetAspectFromFrame(std::span<const std::uint8_t> frame, TVideoData &video)
{
    const bool wide = IsWide(frame);
    video.AspectX = wide ? 16 : 4;
    video.AspectY = wide ? 9 : 3;
    // The display keeps the stored width and derives the height from it: 720 gives 405 for 16:9
    // and 540 for 4:3.
    video.DisplayWidth = video.Width;
    video.DisplayHeight = wide ? video.Width * 9 / 16 : video.Width * 3 / 4;
}

} // namespace

int VoteSystem(std::span<std::uint8_t> frame)
{
    if (!HasSequences(frame, kVotedSequences))
        return DV_SYSTEM_UNKNOWN;
    int votes625 = 0;
    int votes525 = 0;
    // A header that matches neither mark votes for neither system.
    for (int k = 0; k < kVotedSequences; ++k) {
        const std::uint8_t mark = At(frame, k, kHeaderSystem);
        votes625 += mark == kMark625;
        votes525 += mark == kMark525;
    }
    // Example: eight 0xBF and two 0x3F headers elect 625/50, and the two odd headers are
    // overwritten; five of each is a tie and changes nothing.
    if (votes625 == votes525)
        return DV_SYSTEM_UNKNOWN;
    const std::uint8_t winner = votes625 > votes525 ? kMark625 : kMark525;
    // The repaired bytes flow on to the decoder, so a frame with a few
    // damaged headers reaches it consistent.
    for (int k = 0; k < kVotedSequences; ++k)
        frame[std::size_t(k) * kDifSequenceSize + kHeaderSystem] = winner;
    return winner == kMark625 ? DV_SYSTEM_625_50 : DV_SYSTEM_525_60;
}

bool IsWide(std::span<const std::uint8_t> frame)
{
    // Stops at ten sequences or at the end of a short frame, whichever comes first.
    for (int k = 0; k < kVotedSequences && HasSequences(frame, k + 1); ++k) {
        if (At(frame, k, kSourceControlPack) != kSourceControlHeader)
            continue;
        // The first sequence that holds a source control pack decides; later sequences are not
        // read.
        const int display = At(frame, k, kSourceControlDisplay) & 0x07;
        const int apt = At(frame, k, kHeaderApt) & 0x07;
        return display == 2 || (display == 7 && apt == 0);
    }
    return false;
}

std::optional<TDVRecDate> ReadRecDate(std::span<const std::uint8_t> frame, int sequence, int currentYear)
{
    if (sequence < 0 || !HasSequences(frame, sequence + 1))
        return std::nullopt;
    const std::uint8_t dateHeader = At(frame, sequence, kRecDatePack);
    const std::uint8_t timeHeader = At(frame, sequence, kRecTimePack);
    // A header byte of 0 is accepted as well as the proper pack id.
    if ((dateHeader != kRecDateHeader && dateHeader != 0) || (timeHeader != kRecTimeHeader && timeHeader != 0))
        return std::nullopt;
    TDVRecDate d;
    d.Day = Bcd(At(frame, sequence, kRecDatePack + 2), 0x30);
    d.Month = Bcd(At(frame, sequence, kRecDatePack + 3), 0x10);
    const std::uint8_t yearByte = At(frame, sequence, kRecDatePack + 4);
    // Both year digits are checked here rather than through Bcd. Example: 0x98 with current year
    // 2024 gives 2098, which is later than 2024, so 1998.
    const int yearTens = yearByte >> 4;
    const int yearUnits = yearByte & 0x0F;
    if (yearTens > 9 || yearUnits > 9) {
        d.Year = -1;
    } else {
        d.Year = 2000 + 10 * yearTens + yearUnits;
        if (d.Year > currentYear)
            d.Year -= 100;
    }
    d.Second = Bcd(At(frame, sequence, kRecTimePack + 2), 0x70);
    d.Minute = Bcd(At(frame, sequence, kRecTimePack + 3), 0x70);
    d.Hour = Bcd(At(frame, sequence, kRecTimePack + 4), 0x30);
    // Digits decoded as -1 pass this test; ReadFrameCodes rejects them through its own checks.
    if (d.Month == 0 || d.Day == 0)
        return std::nullopt;
    return d;
}

std::optional<TDVTimecode> ReadTimecode(std::span<const std::uint8_t> frame, int sequence)
{
    if (sequence < 0 || !HasSequences(frame, sequence + 1))
        return std::nullopt;
    if (At(frame, sequence, kTimecodePack1) != kTimecodeHeader ||
        At(frame, sequence, kTimecodePack2) != kTimecodeHeader)
        return std::nullopt;
    TDVTimecode tc;
    // The masks keep only the digit bits of each field, so any other bits in those bytes are
    // ignored.
    tc.Frames = Bcd(At(frame, sequence, kTimecodePack1 + 1), 0x30);
    tc.Seconds = Bcd(At(frame, sequence, kTimecodePack1 + 2), 0x70);
    tc.Minutes = Bcd(At(frame, sequence, kTimecodePack1 + 3), 0x70);
    tc.Hours = Bcd(At(frame, sequence, kTimecodePack1 + 4), 0x30);
    if (tc.Frames < 0 || tc.Seconds < 0 || tc.Minutes < 0 || tc.Hours < 0)
        return std::nullopt; // not BCD: no time code
    // Hours and frames are limited only by their masks, to at most 39.
    if (tc.Minutes > 59 || tc.Seconds > 59)
        return std::nullopt;
    return tc;
}

QString DVDateText(const QDateTime &dateTime)
{
    // Uses the system locale, so the text can differ between machines.
    const QLocale locale = QLocale::system();
    return locale.toString(dateTime.date(), QLocale::ShortFormat) + QStringLiteral(" - ") +
           locale.toString(dateTime.time(), LongTimeFormat(locale));
}

double DVDateToDays(const QDateTime &dateTime)
{
    // Example: 1 January 1900 at noon is 2 days after the epoch plus 0.5, so 2.5.
    static const QDate epoch(1899, 12, 30);
    const double days = double(epoch.daysTo(dateTime.date()));
    return days + double(dateTime.time().msecsSinceStartOfDay()) / 86'400'000.0;
}

void ReadFrameCodes(std::span<const std::uint8_t> frame, TDVframeData &dv, int currentYear)
{
    currentYear = CurrentYearOr(currentYear);
    dv.DateValid = false;
    dv.RecDate = 0;
    dv.DateText = kDVNoDataText;
    for (int k = 0; k < kVotedSequences; ++k) {
        const auto date = ReadRecDate(frame, k, currentYear);
        if (!date)
            continue;
        const QDate day(date->Year, date->Month, date->Day);
        const QTime time(date->Hour, date->Minute, date->Second, 0);
        // The -1 digits from Bcd, an impossible day or an impossible time all fail here.
        if (date->Year > 0 && day.isValid() && date->Hour >= 0 && date->Minute >= 0 &&
            date->Second >= 0 && time.isValid()) {
            const QDateTime dateTime(day, time, Qt::UTC); // no DST shifting of a wall-clock date
            dv.DateValid = true;
            dv.RecDate = DVDateToDays(dateTime);
            dv.DateText = DVDateText(dateTime);
        }
        // Stops after the first readable date pack, even when its fields were rejected, and then
        // the no-data text remains.
        break;
    }

    dv.TimecodeValid = false;
    // Reset first, so a frame without a time code shows zeros and the no-data text.
    dv.Hours = dv.Minutes = dv.Seconds = dv.Frames = 0;
    dv.TimecodeText = kDVNoDataText;
    for (int k = 0; k < kVotedSequences; ++k) {
        if (const auto tc = ReadTimecode(frame, k)) {
            dv.TimecodeValid = true;
            dv.Hours = static_cast<std::uint8_t>(tc->Hours);
            dv.Minutes = static_cast<std::uint8_t>(tc->Minutes);
            dv.Seconds = static_cast<std::uint8_t>(tc->Seconds);
            dv.Frames = static_cast<std::uint8_t>(tc->Frames);
            dv.TimecodeText = TimecodeText(*tc);
            break;
        }
    }
}

bool AnalyseDV(std::span<std::uint8_t> frame, TVideoData &video, TDVframeData &dv, int currentYear)
{
    // Only the two exact frame lengths are analysed.
    if (frame.size() != kDVFrameSize625 && frame.size() != kDVFrameSize525)
        return false;
    // Cleared while the record is rewritten, and set again only after every step has run.
    dv.Analysed = false;
    dv.System = static_cast<std::uint8_t>(VoteSystem(frame));
    SetAspectFromFrame(frame, video);
    ReadFrameCodes(frame, dv, currentYear);
    dv.Analysed = true;
    FinishVideoData(video);
    return true;
}

bool AnalyseDVType1(std::span<std::uint8_t> frame, TVideoData &video, TDVframeData &dv, int currentYear)
{
    // Every length but 144000 counts as 525/60, so a frame must at least hold
    // the ten sequences of that system.
    if (frame.size() < kDVFrameSize525)
        return false;
    dv.Analysed = false;
    dv.System = static_cast<std::uint8_t>(VoteSystem(frame));
    // An unknown system leaves the picture size as it was.
    if (dv.System == DV_SYSTEM_625_50) {
        video.Width = 720;
        video.Height = 576;
    } else if (dv.System == DV_SYSTEM_525_60) {
        video.Width = 720;
        video.Height = 480;
    }
    SetAspectFromFrame(frame, video);
    ReadFrameCodes(frame, dv, currentYear);
    // Here the analysed flag is the structure check's answer, so it is false for an unknown
    // system.
    dv.Analysed = CheckDIF(frame, dv.System);
    FinishVideoData(video);
    return true;
}

bool CheckDIF(std::span<const std::uint8_t> frame, int system)
{
    int sequences = 0;
    std::uint8_t mark = 0;
    // 625/50 checks all twelve sequences, and 525/60 checks ten.
    if (system == DV_SYSTEM_625_50) {
        sequences = 12;
        mark = kMark625;
    } else if (system == DV_SYSTEM_525_60) {
        sequences = 10;
        mark = kMark525;
    } else {
        return false;
    }
    if (!HasSequences(frame, sequences))
        return false;
    for (int k = 0; k < sequences; ++k) {
        const bool even = k % 2 == 0;
        // Even and odd sequences keep their source and audio packs at different offsets.
        const std::size_t sourcePack = even ? kSourcePackEven : 243;
        const std::size_t audioPack = even ? 4323 : 483;
        // Each sequence needs the system mark, bit 7 of byte 5 clear, and the source and
        // source-control pack ids five bytes apart. It also needs an audio source pack whose bits
        // 3 to 5 of byte 4 are at most 2, and an audio control pack 1280 bytes further on.
        if (At(frame, k, kHeaderSystem) != mark || (At(frame, k, 5) & 0x80) != 0 ||
            At(frame, k, sourcePack) != kSourceHeader ||
            At(frame, k, sourcePack + 5) != kSourceControlHeader ||
            At(frame, k, audioPack) != kAudioSourceHeader || ((At(frame, k, audioPack + 4) >> 3) & 0x07) > 2 ||
            At(frame, k, audioPack + 1280) != kAudioControlHeader)
            return false;
    }
    return true;
}

} // namespace dd
