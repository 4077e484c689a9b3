/*
 * Sets up GStreamer for the media tests, gives paths into the fixture folder, and builds media
 * types field by field, so tests can compare them with what the caps conversion produces. Each
 * builder fills a header struct, sets the major type, subtype and format type, then puts the
 * header's serialized form into the type's format block. The video builders always set 24 bits per
 * pixel.
 */
#include "media_test_support.h"

#include "uNotifierBase.h"

#include <gst/gst.h>

namespace dd::test {

void InitGStreamer()
{
    // A function-local static runs its initializer once per process, thread-safely, so later calls
    // neither repeat gst_init nor register the notifier elements twice.
    static const bool ready = [] {
        gst_init(nullptr, nullptr);
        return RegisterNotifierElements();
    }();
    (void)ready;
}

QString FixturePath(const char *name)
{
    // The fixture folder is a compile-time string that the literal is pasted onto.
    return QStringLiteral(DODIDOVE_FIXTURES_DIR "/") + QString::fromUtf8(name);
}

TMediaType VideoInfo2Type(const TGuid &subtype, int width, int height, std::uint32_t aspectX,
                          std::uint32_t aspectY, std::int64_t avgTimePerFrame, std::uint32_t compression)
{
    TVideoInfoHeader2 h;
    h.AvgTimePerFrame = avgTimePerFrame;
    h.PictAspectRatioX = aspectX;
    h.PictAspectRatioY = aspectY;
    h.Bmi.Width = width;
    h.Bmi.Height = height;
    h.Bmi.BitCount = 24;
    h.Bmi.Compression = compression;
    TMediaType mt;
    mt.MajorType = guids::MediaTypeVideo;
    mt.SubType = subtype;
    mt.FormatType = guids::FormatVideoInfo2;
    // The format block is sized to the header's fixed size before Write fills it in.
    mt.Format.resize(TVideoInfoHeader2::kSize);
    h.Write(mt.Format);
    return mt;
}

TMediaType VideoInfoType(const TGuid &subtype, int width, int height, std::int64_t avgTimePerFrame,
                         std::uint32_t compression)
{
    TVideoInfoHeader h;
    h.AvgTimePerFrame = avgTimePerFrame;
    h.Bmi.Width = width;
    h.Bmi.Height = height;
    h.Bmi.BitCount = 24;
    h.Bmi.Compression = compression;
    TMediaType mt;
    mt.MajorType = guids::MediaTypeVideo;
    mt.SubType = subtype;
    mt.FormatType = guids::FormatVideoInfo;
    mt.Format.resize(TVideoInfoHeader::kSize);
    h.Write(mt.Format);
    return mt;
}

TMediaType WaveType(std::uint16_t tag, int channels, int rate, int bits, std::uint32_t avgBytesPerSec)
{
    TWaveFormatEx w;
    w.FormatTag = tag;
    w.Channels = static_cast<std::uint16_t>(channels);
    w.SamplesPerSec = static_cast<std::uint32_t>(rate);
    w.BitsPerSample = static_cast<std::uint16_t>(bits);
    w.AvgBytesPerSec = avgBytesPerSec;
    TMediaType mt;
    mt.MajorType = guids::MediaTypeAudio;
    // The audio subtype is built from the same numeric tag that goes into the wave header.
    mt.SubType = TGuid::FromFourCC(tag);
    mt.FormatType = guids::FormatWaveFormatEx;
    mt.Format = w.ToBlock();
    return mt;
}

} // namespace dd::test
