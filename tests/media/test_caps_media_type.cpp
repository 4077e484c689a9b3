// Caps of demuxed streams -> media types with the format blocks the naming
// reads.

#include "media_test_support.h"
#include "uCapsMediaType.h"
#include "uFormatNames.h"
#include "uGstRef.h"

#include <gtest/gtest.h>

namespace dd {
namespace {

// Turns a caps string into the media type that MediaTypeFromCaps gives for it.
TMediaType FromCapsText(const char *text)
{
    // gst_caps_from_string returns a new caps reference; Adopt hands it to the wrapper, which
    // releases it when this helper returns.
    const TGstRef<GstCaps> caps = TGstRef<GstCaps>::Adopt(gst_caps_from_string(text));
    return MediaTypeFromCaps(caps.Get());
}

// Each row gives caps text and the subtype, format block, name, size text and frame time expected
// for it. Frame times are in 100 ns units: 25/1 gives 10,000,000 / 25 = 400000, and 30000/1001
// gives 333666.7, expected as 333667. Without a pixel aspect, 320x240 is named 4x3.
TEST(MediaTypeFromCaps, VideoStreams)
{
    test::InitGStreamer();
    struct {
        const char *caps;
        TGuid subtype;
        TGuid format;
        const char *describedName;
        const char *sizeText;
        std::int64_t avgTimePerFrame;
    } cases[] = {
        {"video/x-h264, stream-format=avc, width=1920, height=1080, framerate=25/1, pixel-aspect-ratio=1/1",
         TGuid::FromFourCC("avc1"), guids::FormatVideoInfo2, "avc1 (16x9)", "1920x1080", 400000},
        {"video/x-h264, stream-format=byte-stream, width=320, height=240, framerate=30000/1001",
         TGuid::FromFourCC("H264"), guids::FormatVideoInfo2, "H264 (4x3)", "320x240", 333667},
        {"video/x-h265, stream-format=hvc1, width=320, height=240, framerate=25/1", TGuid::FromFourCC("HEVC"),
         guids::FormatVideoInfo2, "HEVC (4x3)", "320x240", 400000},
        // Anamorphic: 720x576 with 64:45 pixels is a 16:9 picture.
        {"video/mpeg, mpegversion=4, systemstream=false, width=720, height=576, framerate=25/1, "
         "pixel-aspect-ratio=64/45",
         TGuid::FromFourCC("MP4V"), guids::FormatVideoInfo2, "MP4V (16x9)", "720x405", 400000},
        {"image/jpeg, width=640, height=480, framerate=0/1", TGuid::FromFourCC("MJPG"), guids::FormatVideoInfo2,
         "MJPG (4x3)", "640x480", 0},
        {"video/mpeg, mpegversion=1, systemstream=false, width=352, height=288, framerate=25/1",
         guids::SubtypeMpeg1Payload, guids::FormatMpegVideo, "MPEG1", "352x288", 400000},
        // MPEG-2 leaves the aspect to the stream's sequence headers.
        {"video/mpeg, mpegversion=2, systemstream=false, width=720, height=576, framerate=25/1, "
         "pixel-aspect-ratio=64/45",
         guids::SubtypeMpeg2Video, guids::FormatMpeg2Video, "MPEG2", "720x576", 400000},
        {"video/x-dv, systemstream=false, width=720, height=576, framerate=25/1, pixel-aspect-ratio=16/15",
         TGuid::FromFourCC("dvsd"), guids::FormatVideoInfo, "dvsd - DV Type 2", "720x576", 400000},
        {"video/x-dv, systemstream=false, width=720, height=480", TGuid::FromFourCC("dvsd"),
         guids::FormatVideoInfo, "dvsd - DV Type 2", "720x480", 333667},
        {"video/x-raw, format=I420, width=320, height=240, framerate=25/1", TGuid::FromFourCC("I420"),
         guids::FormatVideoInfo2, "I420 (4x3)", "320x240", 400000},
        {"video/x-raw, format=BGRx, width=320, height=240, framerate=25/1", guids::SubtypeRgb32,
         guids::FormatVideoInfo2, "RGB32 (4x3)", "320x240", 400000},
    };
    // SCOPED_TRACE adds the caps text to any failure inside this iteration.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caps);
        const TMediaType mt = FromCapsText(c.caps);
        EXPECT_EQ(mt.MajorType, guids::MediaTypeVideo);
        // The GUIDs are compared as strings, so a failure prints both of them as text.
        EXPECT_EQ(mt.SubType.ToString(), c.subtype.ToString());
        EXPECT_EQ(mt.FormatType.ToString(), c.format.ToString());
        const TVideoData d = GetVideoData(mt);
        // An invalid row ends the whole test here, because the checks below read fields of the
        // video data.
        ASSERT_TRUE(d.Valid);
        EXPECT_EQ(d.DescribedName, QString::fromUtf8(c.describedName));
        EXPECT_EQ(d.SizeText, QString::fromUtf8(c.sizeText));
        EXPECT_EQ(d.AvgTimePerFrame, c.avgTimePerFrame);
    }
}

// System-stream DV becomes an interleaved type with a DV info block of its fixed size. MPEG-2
// codec_data is copied in after the fixed part of the format block.
TEST(MediaTypeFromCaps, InterleavedDVAndCodecData)
{
    test::InitGStreamer();
    const TMediaType dv = FromCapsText("video/x-dv, systemstream=true");
    EXPECT_EQ(dv.MajorType, guids::MediaTypeInterleaved);
    EXPECT_EQ(dv.FormatType, guids::FormatDvInfo);
    EXPECT_EQ(dv.Format.size(), TDvInfo::kSize);

    // The MPEG-2 sequence header from codec_data follows the fixed part.
    const TMediaType mpeg2 = FromCapsText(
        "video/mpeg, mpegversion=2, systemstream=false, width=720, height=576, codec_data=(buffer)000001b32d0240");
    // The block is 140 bytes in all, the seven bytes of the sequence header included.
    const auto info = TMpeg2VideoInfo::Read(mpeg2.Format);
    EXPECT_EQ(info.SequenceHeader, (std::vector<std::uint8_t>{0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40}));
    EXPECT_EQ(mpeg2.Format.size(), 140u);
}

// Compressed formats are expected to report 0 bits per sample, and raw ones their sample size. The
// PCM rate is 48000 × 16 × 2 = 1,536,000 bit/s, shown as 1536 Kbit/s. For float, 44100 × 32 =
// 1,411,200 bit/s, shown as 1411 Kbit/s. Opus still yields a wave header and a description, but
// with an empty subtype and a tag of 0.
TEST(MediaTypeFromCaps, AudioStreams)
{
    test::InitGStreamer();
    struct {
        const char *caps;
        TGuid subtype;
        std::uint16_t tag;
        int channels, rate, bits;
        const char *description;
    } cases[] = {
        {"audio/mpeg, mpegversion=4, stream-format=raw, rate=48000, channels=2, codec_data=(buffer)1190",
         TGuid::FromFourCC(0xFF), WAVE_FORMAT_AAC, 2, 48000, 0, " 48000 Hz stereo"},
        {"audio/x-ac3, rate=48000, channels=6", guids::SubtypeDolbyAc3, WAVE_FORMAT_DOLBY_AC3, 6, 48000, 0,
         " 48000 Hz 6 channels"},
        {"audio/mpeg, mpegversion=1, layer=3, rate=44100, channels=1, bitrate=128000", TGuid::FromFourCC(0x55),
         WAVE_FORMAT_MPEGLAYER3, 1, 44100, 0, " 44100 Hz 128 Kbit/s mono"},
        {"audio/mpeg, mpegversion=1, layer=2, rate=48000, channels=2", TGuid::FromFourCC(0x50), WAVE_FORMAT_MPEG, 2,
         48000, 0, " 48000 Hz stereo"},
        {"audio/x-raw, format=S16LE, layout=interleaved, rate=48000, channels=2", TGuid::FromFourCC(1),
         WAVE_FORMAT_PCM, 2, 48000, 16, " 48000 Hz 16 bits  1536 Kbit/s stereo"},
        {"audio/x-raw, format=F32LE, layout=interleaved, rate=44100, channels=1", TGuid::FromFourCC(3),
         WAVE_FORMAT_IEEE_FLOAT, 1, 44100, 32, " 44100 Hz 32 bits  1411 Kbit/s mono"},
        {"audio/x-opus, rate=48000, channels=2", TGuid{}, 0, 2, 48000, 0, " 48000 Hz stereo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caps);
        const TMediaType mt = FromCapsText(c.caps);
        EXPECT_EQ(mt.MajorType, guids::MediaTypeAudio);
        EXPECT_EQ(mt.SubType.ToString(), c.subtype.ToString());
        // The format block is checked for the wave format type and at least the wave header's size
        // before Read parses it.
        ASSERT_TRUE(mt.HasFormat(guids::FormatWaveFormatEx, TWaveFormatEx::kSize));
        const auto wave = TWaveFormatEx::Read(mt.Format);
        EXPECT_EQ(wave.FormatTag, c.tag);
        EXPECT_EQ(wave.Channels, c.channels);
        EXPECT_EQ(int(wave.SamplesPerSec), c.rate);
        EXPECT_EQ(wave.BitsPerSample, c.bits);
        TAudioData d;
        ASSERT_TRUE(GetAudioData(mt, d));
        EXPECT_EQ(d.Description, QString::fromUtf8(c.description));
    }
}

// Caps that are not audio or video, ANY, EMPTY and a null pointer all give a default-constructed
// media type.
TEST(MediaTypeFromCaps, OtherCapsGiveAnEmptyType)
{
    test::InitGStreamer();
    for (const char *text : {"text/x-raw, format=utf8", "ANY", "EMPTY", "application/x-subtitle"})
        EXPECT_EQ(FromCapsText(text), TMediaType{}) << text;
    EXPECT_EQ(MediaTypeFromCaps(nullptr), TMediaType{});
    // Unfixed fields are read as unknown, never as garbage.
    const TMediaType ranged = FromCapsText("video/x-h264, width=[1, 4096], height=[1, 4096], framerate=[0/1, 60/1]");
    const TVideoData d = GetVideoData(ranged);
    EXPECT_EQ(d.Width, 0);
    EXPECT_EQ(d.AvgTimePerFrame, 0);
    EXPECT_EQ(d.AspectKind, TAspectKind::None);
}

} // namespace
} // namespace dd
