/*
 * Turns a connection's media type into the video and audio records a viewer shows. GetVideoData
 * picks the format block's layout from the subtype and format type, copies size, bit count, time
 * per frame and (where the layout has one) the picture aspect, names the format with
 * VideoFormatName, then has FinishVideoData derive aspect kind, described name, frame rate and
 * display size. GetAudioData reads a wave format block and builds a one-line description. No state
 * is shared; each function works on its arguments alone.
 */
#include "uFormatNames.h"

#include <algorithm>
#include <limits>

namespace dd {

namespace {

constexpr std::int64_t kUnitsPerSecond = 10'000'000;

// Saturates instead of wrapping: any 64-bit value above 2,147,483,647 becomes 2,147,483,647.
std::int32_t ClampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A tenth to the nearest integer, halves to the even neighbour (as the
// record's aspect reduction has always rounded).
std::int32_t TenthRoundedEven(std::int32_t value)
{
    // Called only with values above 99: 125 gives 12 (12 is even), 135 gives 14, 126 gives 13.
    std::int32_t q = value / 10;
    const std::int32_t r = value % 10;
    if (r > 5 || (r == 5 && (q % 2) != 0))
        ++q;
    return q;
}

TVideoData FromBitmap(const TBitmapInfoHeader &bmi, std::int64_t avgTimePerFrame)
{
    TVideoData data;
    data.Valid = true;
    data.Width = bmi.Width;
    data.Height = bmi.Height;
    data.BitCount = bmi.BitCount;
    data.AvgTimePerFrame = avgTimePerFrame;
    return data;
}

// With takeAspect false, AspectX and AspectY stay 0, so FinishVideoData classes the aspect as
// None.
TVideoData FromVideoInfo2(const TVideoInfoHeader2 &h, bool takeAspect)
{
    TVideoData data = FromBitmap(h.Bmi, h.AvgTimePerFrame);
    if (takeAspect) {
        data.AspectX = ClampToInt32(h.PictAspectRatioX);
        data.AspectY = ClampToInt32(h.PictAspectRatioY);
    }
    return data;
}

} // namespace

bool VideoFormatChanged(const TVideoData &a, const TVideoData &b)
{
    // Width, Height, Valid, SizeText and DescribedName are not compared; the last two follow from
    // fields that are.
    return a.DisplayWidth != b.DisplayWidth || a.DisplayHeight != b.DisplayHeight ||
           a.BitCount != b.BitCount || a.FrameRate != b.FrameRate ||
           a.AvgTimePerFrame != b.AvgTimePerFrame || a.FormatName != b.FormatName ||
           a.AspectX != b.AspectX || a.AspectY != b.AspectY;
}

TVideoData GetVideoData(const TMediaType &mt)
{
    using namespace guids;
    const std::span<const std::uint8_t> block(mt.Format);
    const QString lowerSubtype = FourCCText(mt.SubType.Data1).toLower();
    TVideoData data;

    // Branch order decides the layout: exact-case DV FourCCs with a VideoInfo block first, then DV
    // subtypes in any case with a VideoInfo2 block (aspect dropped), then an MPEG-2 block ahead of
    // the plain VideoInfo and VideoInfo2 layouts.
    if ((mt.SubType == TGuid::FromFourCC("dvsd") || mt.SubType == TGuid::FromFourCC("CDVC")) &&
        mt.HasFormat(FormatVideoInfo, TVideoInfoHeader::kSize)) {
        const auto h = TVideoInfoHeader::Read(block);
        data = FromBitmap(h.Bmi, h.AvgTimePerFrame);
    } else if ((lowerSubtype == u"dvcp" || lowerSubtype == u"dvsd") &&
               mt.HasFormat(FormatVideoInfo2, TVideoInfoHeader2::kSize)) {
        data = FromVideoInfo2(TVideoInfoHeader2::Read(block), false);
    } else if (mt.HasFormat(FormatMpeg2Video, TMpeg2VideoInfo::kSize)) {
        // An MPEG-2 block is read with the VideoInfo2 header layout, aspect included.
        data = FromVideoInfo2(TVideoInfoHeader2::Read(block), true);
    } else if (mt.HasFormat(FormatVideoInfo, TVideoInfoHeader::kSize)) {
        const auto h = TVideoInfoHeader::Read(block);
        data = FromBitmap(h.Bmi, h.AvgTimePerFrame);
    } else if (mt.HasFormat(FormatVideoInfo2, TVideoInfoHeader2::kSize)) {
        data = FromVideoInfo2(TVideoInfoHeader2::Read(block), true);
    } else if (mt.HasFormat(FormatMpegVideo, TMpeg1VideoInfo::kSize)) {
        const auto h = TVideoInfoHeader::Read(block);
        data = FromBitmap(h.Bmi, h.AvgTimePerFrame);
    } else {
        // The default record comes back with Valid false, no name and no derived values.
        return data; // not valid
    }
    data.FormatName = VideoFormatName(mt);
    FinishVideoData(data);
    return data;
}

QString VideoFormatName(const TMediaType &mt)
{
    using namespace guids;
    // A FourCC keeps its case: "dvsd" becomes "dvsd - DV Type 2", while any case of dvcp becomes
    // "DV Type 1".
    if (mt.SubType.IsFourCC()) {
        QString name = FourCCText(mt.SubType.Data1);
        const QString lower = name.toLower();
        if (lower == u"dvcp")
            name = QStringLiteral("DV Type 1");
        else if (lower == u"dvsd" || lower == u"dsvd" || lower == u"cdvc")
            name += QStringLiteral(" - DV Type 2");
        return name;
    }
    static const struct {
        const TGuid &subtype;
        const char *name;
    } rgbNames[] = {
        {SubtypeRgb24, "RGB24"},   {SubtypeRgb32, "RGB32"},   {SubtypeRgb1, "RGB1"},
        {SubtypeRgb4, "RGB4"},     {SubtypeRgb8, "RGB8"},     {SubtypeRgb565, "RGB565"},
        {SubtypeRgb555, "RGB555"},
    };
    for (const auto &entry : rgbNames)
        if (mt.SubType == entry.subtype)
            return QString::fromLatin1(entry.name);

    const std::span<const std::uint8_t> block(mt.Format);
    if (mt.FormatType == FormatVideoInfo) {
        // A block too short to hold the bitmap header gives no name.
        if (block.size() < TVideoInfoHeader::kSize)
            return {};
        return FourCCText(TVideoInfoHeader::Read(block).Bmi.Compression);
    }
    if (mt.FormatType == FormatVideoInfo2) {
        if (block.size() < TVideoInfoHeader2::kSize)
            return {};
        return FourCCText(TVideoInfoHeader2::Read(block).Bmi.Compression);
    }
    if (mt.FormatType == FormatMpegVideo)
        return QStringLiteral("MPEG1");
    // Every format type not matched above is named MPEG2.
    return QStringLiteral("MPEG2");
}

void FinishVideoData(TVideoData &d)
{
    const std::int64_t x = d.AspectX;
    const std::int64_t y = d.AspectY;
    // Either part positive is enough to class the aspect; cross-multiplying in 64 bits finds 16x9
    // in 1920:1080 (1920*9 == 1080*16) without reducing it.
    if (x > 0 || y > 0) {
        if (x * 3 == y * 4)
            d.AspectKind = TAspectKind::Ratio4x3;
        else if (x * 9 == y * 16)
            d.AspectKind = TAspectKind::Ratio16x9;
        else
            d.AspectKind = TAspectKind::Other;
    } else {
        d.AspectKind = TAspectKind::None;
    }

    if (d.AspectKind == TAspectKind::Other) {
        // Only an Other aspect is reduced, a tenth at a time while both parts exceed 99: 2210:1000
        // becomes 221:100, then 22:10, described as "(22x10)".
        while (d.AspectX > 99 && d.AspectY > 99) {
            d.AspectX = TenthRoundedEven(d.AspectX);
            d.AspectY = TenthRoundedEven(d.AspectY);
        }
    }

    switch (d.AspectKind) {
    case TAspectKind::Ratio4x3:
        d.DescribedName = d.FormatName + QStringLiteral(" (4x3)");
        break;
    case TAspectKind::Ratio16x9:
        d.DescribedName = d.FormatName + QStringLiteral(" (16x9)");
        break;
    case TAspectKind::None:
        d.DescribedName = d.FormatName;
        break;
    case TAspectKind::Other:
        d.DescribedName = QStringLiteral("%1 (%2x%3)").arg(d.FormatName).arg(d.AspectX).arg(d.AspectY);
        break;
    }

    // 400,000 units per frame give 25 frames per second; zero or negative time gives 0.
    d.FrameRate = d.AvgTimePerFrame > 0 ? double(kUnitsPerSecond) / double(d.AvgTimePerFrame) : 0.0;

    d.DisplayWidth = d.Width;
    // Uses the aspect after any reduction above, truncating: width 720 at 4:3 gives height 540.
    // Without both parts the coded height stays.
    if (d.AspectX >= 1 && d.AspectY >= 1)
        d.DisplayHeight = ClampToInt32(std::int64_t(d.Width) * d.AspectY / d.AspectX);
    else
        d.DisplayHeight = d.Height;
    d.SizeText = QStringLiteral("%1x%2").arg(d.DisplayWidth).arg(d.DisplayHeight);
}

bool GetAudioData(const TMediaType &mt, TAudioData &data)
{
    if (!mt.HasFormat(guids::FormatWaveFormatEx, TWaveFormatEx::kSize))
        return false;
    const auto wave = TWaveFormatEx::Read(mt.Format);
    data.Channels = wave.Channels;
    data.SamplesPerSec = ClampToInt32(wave.SamplesPerSec);
    data.BitsPerSample = wave.BitsPerSample;
    // A first bit rate from the byte rate, replaced below by samples × bits × channels when all
    // three are positive: 48,000 Hz, 16 bits, 2 channels give 1,536,000, shown as 1536 Kbit/s.
    data.BitRate = ClampToInt32(std::int64_t(wave.AvgBytesPerSec) * 8);

    QString text = data.Name;
    if (data.SamplesPerSec > 0)
        text += QStringLiteral(" %1 Hz").arg(data.SamplesPerSec);
    if (data.BitsPerSample > 0)
        text += QStringLiteral(" %1 bits ").arg(data.BitsPerSample);
    if (data.SamplesPerSec > 0 && data.BitsPerSample > 0 && data.Channels > 0)
        data.BitRate = ClampToInt32(std::int64_t(data.SamplesPerSec) * data.BitsPerSample * data.Channels);
    if (data.BitRate > 0)
        text += QStringLiteral(" %1 Kbit/s").arg(data.BitRate / 1000);
    // Any count other than 1 or 2, including 0, is written as a number.
    if (data.Channels == 1)
        text += QStringLiteral(" mono");
    else if (data.Channels == 2)
        text += QStringLiteral(" stereo");
    else
        text += QStringLiteral(" %1 channels").arg(data.Channels);
    data.Description = text;
    return true;
}

} // namespace dd
