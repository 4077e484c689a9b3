// Format naming: media type -> video format record, its derived texts, and
// the audio description.

#include "media_test_support.h"
#include "uFormatNames.h"

#include <gtest/gtest.h>

namespace dd {
namespace {

using test::VideoInfo2Type;
using test::VideoInfoType;
using test::WaveType;

// Holds one row of expected GetVideoData results. Rows for an invalid type expect empty texts, a
// zero aspect and no aspect kind.
struct VideoCase {
    const char *label;
    TMediaType type;
    bool valid;
    const char *formatName;
    int aspectX, aspectY;
    TAspectKind kind;
    const char *describedName;
    const char *sizeText;
};

// Returns a copy whose format block is resized. The cases cut it to 111 and 135 bytes, one byte
// short of the 112- and 136-byte blocks that MediaTypes checks.
TMediaType Truncated(TMediaType mt, std::size_t size)
{
    mt.Format.resize(size);
    return mt;
}

// Builds a 720x576 MPEG-2 type with 400000 per frame, which FinishVideoData turns into 25 frames
// per second, and with the given picture aspect.
TMediaType Mpeg2Type(std::uint32_t aspectX, std::uint32_t aspectY)
{
    TMpeg2VideoInfo info;
    info.Header.AvgTimePerFrame = 400000;
    info.Header.PictAspectRatioX = aspectX;
    info.Header.PictAspectRatioY = aspectY;
    info.Header.Bmi.Width = 720;
    info.Header.Bmi.Height = 576;
    return {guids::MediaTypeVideo, guids::SubtypeMpeg2Video, guids::FormatMpeg2Video, info.ToBlock()};
}

// Sets only the 352x288 size, so the expected aspect is none.
TMediaType Mpeg1Type()
{
    TMpeg1VideoInfo info;
    info.Header.Bmi.Width = 352;
    info.Header.Bmi.Height = 288;
    return {guids::MediaTypeVideo, guids::SubtypeMpeg1Payload, guids::FormatMpegVideo, info.ToBlock()};
}

TEST(GetVideoData, FormsAspectsAndTexts)
{
    const TGuid avc1 = TGuid::FromFourCC("avc1");
    const TGuid none;
    // Odd aspects are divided by 100 and rounded, with halves going to the even neighbour:
    // 2210x1000 becomes 22x10, and 1250x1150 becomes 12x12 because 12.5 and 11.5 both round to 12.
    // 1600x1200 keeps its numbers but is kind Ratio4x3. The display height is width × Y / X, so
    // 720 × 10 / 22 gives 327. In the control-bytes case, the two zero bytes of the FourCC show as
    // blanks.
    const VideoCase cases[] = {
        {"16:9 picture aspect", VideoInfo2Type(avc1, 720, 576, 16, 9), true, "avc1", 16, 9, TAspectKind::Ratio16x9,
         "avc1 (16x9)", "720x405"},
        {"large 4:3 is kind 0, not reduced", VideoInfo2Type(avc1, 720, 576, 1600, 1200), true, "avc1", 1600, 1200,
         TAspectKind::Ratio4x3, "avc1 (4x3)", "720x540"},
        {"odd aspect reduced by tenths", VideoInfo2Type(avc1, 720, 576, 2210, 1000), true, "avc1", 22, 10,
         TAspectKind::Other, "avc1 (22x10)", "720x327"},
        {"halves go to the even neighbour", VideoInfo2Type(avc1, 720, 576, 1250, 1150), true, "avc1", 12, 12,
         TAspectKind::Other, "avc1 (12x12)", "720x720"},
        {"no aspect keeps the height", VideoInfo2Type(avc1, 640, 360, 0, 0), true, "avc1", 0, 0, TAspectKind::None,
         "avc1", "640x360"},
        {"DV in video info has no aspect", VideoInfoType(TGuid::FromFourCC("dvsd"), 720, 576), true,
         "dvsd - DV Type 2", 0, 0, TAspectKind::None, "dvsd - DV Type 2", "720x576"},
        {"upper-case DVSD", VideoInfoType(TGuid::FromFourCC("DVSD"), 720, 576), true, "DVSD - DV Type 2", 0, 0,
         TAspectKind::None, "DVSD - DV Type 2", "720x576"},
        {"dvcp in video info 2 ignores the block's aspect", VideoInfo2Type(TGuid::FromFourCC("dvcp"), 720, 576, 16, 9),
         true, "DV Type 1", 0, 0, TAspectKind::None, "DV Type 1", "720x576"},
        {"MPEG-2 takes its aspect", Mpeg2Type(4, 3), true, "MPEG2", 4, 3, TAspectKind::Ratio4x3, "MPEG2 (4x3)",
         "720x540"},
        {"MPEG-1", Mpeg1Type(), true, "MPEG1", 0, 0, TAspectKind::None, "MPEG1", "352x288"},
        {"RGB subtype", VideoInfoType(guids::SubtypeRgb24, 320, 240), true, "RGB24", 0, 0, TAspectKind::None, "RGB24",
         "320x240"},
        {"name from the compression field", VideoInfoType(none, 320, 240, 400000, MakeFourCC("XVID")), true, "XVID",
         0, 0, TAspectKind::None, "XVID", "320x240"},
        {"control bytes become blanks", VideoInfoType(TGuid::FromFourCC(0x00003231), 320, 240), true, "12  ", 0, 0,
         TAspectKind::None, "12  ", "320x240"},
        {"video info 2 block one byte short", Truncated(VideoInfo2Type(avc1, 720, 576, 16, 9), 111), false, "", 0, 0,
         TAspectKind::None, "", ""},
        {"MPEG-2 block one byte short", Truncated(Mpeg2Type(16, 9), 135), false, "", 0, 0, TAspectKind::None, "",
         ""},
        {"no format block", TMediaType{guids::MediaTypeVideo, avc1, {}, {}}, false, "", 0, 0, TAspectKind::None, "",
         ""},
    };
    for (const VideoCase &c : cases) {
        SCOPED_TRACE(c.label);
        const TVideoData d = GetVideoData(c.type);
        EXPECT_EQ(d.Valid, c.valid);
        EXPECT_EQ(d.FormatName, QString::fromUtf8(c.formatName));
        EXPECT_EQ(d.AspectX, c.aspectX);
        EXPECT_EQ(d.AspectY, c.aspectY);
        EXPECT_EQ(d.AspectKind, c.kind);
        EXPECT_EQ(d.DescribedName, QString::fromUtf8(c.describedName));
        EXPECT_EQ(d.SizeText, QString::fromUtf8(c.sizeText));
    }
}

TEST(FinishVideoData, FrameRateAndDisplaySize)
{
    struct {
        std::int64_t avgTimePerFrame;
        double frameRate;
    } rates[] = {{400000, 25.0}, {333667, 10'000'000.0 / 333667}, {0, 0.0}, {-5, 0.0}};
    // The frame rate is 10,000,000 divided by AvgTimePerFrame, so 400000 gives 25. Zero or a
    // negative value gives 0. Without an aspect, the display size stays the coded 720x576.
    for (const auto &r : rates) {
        TVideoData d;
        d.Width = 720;
        d.Height = 576;
        d.AvgTimePerFrame = r.avgTimePerFrame;
        FinishVideoData(d);
        EXPECT_DOUBLE_EQ(d.FrameRate, r.frameRate) << r.avgTimePerFrame;
        EXPECT_EQ(d.DisplayWidth, 720);
        EXPECT_EQ(d.DisplayHeight, 576);
    }

    // An aspect with one side 0 is "other" and leaves the height alone.
    TVideoData d;
    d.Width = 720;
    d.Height = 576;
    d.FormatName = QStringLiteral("avc1");
    d.AspectX = 5;
    // Only AspectX is set, so the aspect is 5x0. It is named as such and treated as Other, with no
    // change to the height.
    FinishVideoData(d);
    EXPECT_EQ(d.AspectKind, TAspectKind::Other);
    EXPECT_EQ(d.DescribedName, QStringLiteral("avc1 (5x0)"));
    EXPECT_EQ(d.DisplayHeight, 576);

    // A huge aspect must not overflow the display height.
    d.AspectX = 1;
    d.AspectY = 2'000'000'000;
    // 720 × 2,000,000,000 is far beyond the int range, so the test only requires a positive
    // height.
    FinishVideoData(d);
    EXPECT_GT(d.DisplayHeight, 0);
}

TEST(GetAudioData, Descriptions)
{
    struct {
        const char *label;
        TMediaType type;
        const char *description;
        int bitRate;
    } cases[] = {
        {"PCM stereo", WaveType(WAVE_FORMAT_PCM, 2, 48000, 16, 192000), " 48000 Hz 16 bits  1536 Kbit/s stereo",
         1536000},
        {"six channels", WaveType(WAVE_FORMAT_PCM, 6, 48000, 16, 576000), " 48000 Hz 16 bits  4608 Kbit/s 6 channels",
         4608000},
        {"compressed, no bits: rate from the wave format", WaveType(WAVE_FORMAT_AAC, 1, 44100, 0, 16000),
         " 44100 Hz 128 Kbit/s mono", 128000},
        {"nothing known", WaveType(0, 0, 0, 0, 0), " 0 channels", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TAudioData d;
        ASSERT_TRUE(GetAudioData(c.type, d));
        EXPECT_EQ(d.Description, QString::fromUtf8(c.description));
        EXPECT_EQ(d.BitRate, c.bitRate);
    }

    // A preset Name leads the description. With both bits and byte rate 0, no bit-rate part
    // appears.
    TAudioData named;
    named.Name = QStringLiteral("AAC");
    ASSERT_TRUE(GetAudioData(WaveType(WAVE_FORMAT_AAC, 2, 48000, 0, 0), named));
    EXPECT_EQ(named.Description, QStringLiteral("AAC 48000 Hz stereo"));
}

// The record is compared whole, so GetAudioData must return false without touching any field. It
// does so both for a wave block one byte short and for a video type.
TEST(GetAudioData, NoWaveFormatLeavesTheRecord)
{
    TAudioData before;
    before.Channels = 7;
    before.Description = QStringLiteral("kept");
    TMediaType shortBlock = WaveType(WAVE_FORMAT_PCM, 2, 48000, 16, 192000);
    shortBlock.Format.resize(17);
    TMediaType video = VideoInfoType(TGuid::FromFourCC("avc1"), 320, 240);
    for (const TMediaType &type : {shortBlock, video}) {
        TAudioData d = before;
        EXPECT_FALSE(GetAudioData(type, d));
        EXPECT_EQ(d, before);
    }
}

TEST(MediaTypes, GuidTextAndBlockLayouts)
{
    // FourCC GUIDs keep the four characters in the first field. FromString accepts lower case
    // without braces, and a shortened string gives a GUID that tests false.
    EXPECT_EQ(guids::FormatVideoInfo.ToString(), QStringLiteral("{05589F80-C356-11CE-BF01-00AA0055595A}"));
    EXPECT_EQ(TGuid::FromFourCC("dvsd").ToString(), QStringLiteral("{64737664-0000-0010-8000-00AA00389B71}"));
    EXPECT_EQ(TGuid::FromString(QStringLiteral("e06d8026-db46-11cf-b4d1-00805f6cbbea")), guids::SubtypeMpeg2Video);
    EXPECT_FALSE(TGuid::FromString(QStringLiteral("{E06D8026-DB46-11CF-B4D1}")));
    EXPECT_TRUE(TGuid::FromFourCC("H264").IsFourCC());
    EXPECT_FALSE(guids::SubtypeMpeg2Video.IsFourCC());

    // Fields land at the offsets the historic layouts give them.
    const TMediaType vih2 = VideoInfo2Type(TGuid::FromFourCC("avc1"), 1920, 1080, 16, 9, 400000, MakeFourCC("avc1"));
    ASSERT_EQ(vih2.Format.size(), 112u);
    EXPECT_EQ(vih2.Format[40], 0x80); // 400000 = 0x61A80, little-endian at 40
    EXPECT_EQ(vih2.Format[41], 0x1A);
    EXPECT_EQ(vih2.Format[56], 16); // picture aspect X
    EXPECT_EQ(vih2.Format[60], 9);  // picture aspect Y
    EXPECT_EQ(vih2.Format[76], 0x80); // bitmap width 1920 = 0x780 at 72 + 4
    EXPECT_EQ(vih2.Format[88], 'a'); // compression at 72 + 16

    TWaveFormatEx wave;
    // Three extra bytes make a 21-byte block, so the fixed part is 18 bytes, and Read gives the
    // extra bytes back unchanged.
    wave.Extra = {1, 2, 3};
    const auto block = wave.ToBlock();
    EXPECT_EQ(block.size(), 21u);
    EXPECT_EQ(TWaveFormatEx::Read(block).Extra, wave.Extra);

    // A sequence header length beyond the block is cut to what is there.
    TMpeg2VideoInfo info;
    info.SequenceHeader = {0, 0, 1, 0xB3};
    auto mpeg2 = info.ToBlock();
    EXPECT_EQ(mpeg2.size(), 136u);
    // With a 4-byte sequence header the block is 136 bytes. Writing 200 into the length byte at
    // 116 claims more than is present, and Read keeps just the 4 bytes there.
    mpeg2[116] = 200;
    EXPECT_EQ(TMpeg2VideoInfo::Read(mpeg2).SequenceHeader.size(), 4u);
}

} // namespace
} // namespace dd
