/*
 * Maps the first structure of a GStreamer caps into a TMediaType. The structure name picks a video
 * or audio branch. Picture fields are read once into a TPicture, and small builders turn that into
 * a VideoInfo or VideoInfo2 header, written into a zero-filled block of the header's size.
 * Compressed video gets a FourCC subtype, raw video a subtype from an RGB table or from the
 * format's FourCC, and audio a WaveFormatEx built from channels, rate and bitrate. Fields that are
 * missing or not fixed fall back to zero or to the default given at each read.
 */
#include "uCapsMediaType.h"

#include <gst/video/video.h>
#include <gst/audio/audio.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string_view>

namespace dd {

namespace {

const char *OrEmpty(const char *text)
{
    return text ? text : "";
}

// Answers `fallback` when the field is absent or is not a plain integer, for example a range in
// unfixed caps.
int IntField(const GstStructure *s, const char *name, int fallback = 0)
{
    int value = 0;
    return gst_structure_get_int(s, name, &value) ? value : fallback;
}

std::string_view StringField(const GstStructure *s, const char *name)
{
    const char *value = gst_structure_get_string(s, name);
    return value ? std::string_view(value) : std::string_view();
}

// Copies the codec_data buffer into bytes; an absent field, or one that holds no buffer, gives an
// empty vector.
std::vector<std::uint8_t> CodecData(const GstStructure *s)
{
    const GValue *value = gst_structure_get_value(s, "codec_data");
    if (!value || !GST_VALUE_HOLDS_BUFFER(value))
        return {};
    GstBuffer *buffer = gst_value_get_buffer(value);
    std::vector<std::uint8_t> bytes(gst_buffer_get_size(buffer));
    gst_buffer_extract(buffer, 0, bytes.data(), bytes.size());
    return bytes;
}

// What the caps say about the picture: size, time per frame and the picture
// aspect (size times pixel aspect ratio, reduced).
struct TPicture {
    int width = 0;
    int height = 0;
    std::int64_t avgTimePerFrame = 0;
    std::uint32_t aspectX = 0;
    std::uint32_t aspectY = 0;
};

// Example: 720x576 with pixel aspect 16/15 gives 11520 by 8640, whose gcd 2880 reduces it to 4:3.
TPicture ReadPicture(const GstStructure *s)
{
    TPicture p;
    p.width = std::max(0, IntField(s, "width"));
    p.height = std::max(0, IntField(s, "height"));
    int num = 0, den = 0;
    if (gst_structure_get_fraction(s, "framerate", &num, &den))
        p.avgTimePerFrame = AvgTimePerFrameFromRate(num, den);
    int parN = 1, parD = 1;
    // A missing, zero or negative pixel aspect ratio is treated as square.
    if (!gst_structure_get_fraction(s, "pixel-aspect-ratio", &parN, &parD) || parN <= 0 || parD <= 0)
        parN = parD = 1;
    // A zero width or height leaves the aspect at 0:0.
    if (p.width > 0 && p.height > 0) {
        std::uint64_t x = std::uint64_t(p.width) * std::uint64_t(parN);
        std::uint64_t y = std::uint64_t(p.height) * std::uint64_t(parD);
        const std::uint64_t g = std::gcd(x, y);
        x /= g;
        y /= g;
        // A reduced aspect that does not fit in 32 bits is dropped and stays 0:0.
        if (x <= UINT32_MAX && y <= UINT32_MAX) {
            p.aspectX = std::uint32_t(x);
            p.aspectY = std::uint32_t(y);
        }
    }
    return p;
}

// Only the size, bit count and compression are set; every other bitmap field keeps its default.
TBitmapInfoHeader Bitmap(const TPicture &p, std::uint32_t compression, std::uint16_t bitCount)
{
    TBitmapInfoHeader bmi;
    bmi.Width = p.width;
    bmi.Height = p.height;
    bmi.BitCount = bitCount;
    bmi.Compression = compression;
    return bmi;
}

TVideoInfoHeader VideoInfo(const TPicture &p, std::uint32_t compression, std::uint16_t bitCount)
{
    TVideoInfoHeader h;
    h.Source = h.Target = TRect32{0, 0, p.width, p.height};
    h.AvgTimePerFrame = p.avgTimePerFrame;
    h.Bmi = Bitmap(p, compression, bitCount);
    return h;
}

// With `withAspect` false, the picture aspect fields keep their defaults.
TVideoInfoHeader2 VideoInfo2(const TPicture &p, std::uint32_t compression, std::uint16_t bitCount,
                             bool withAspect)
{
    TVideoInfoHeader2 h;
    h.Source = h.Target = TRect32{0, 0, p.width, p.height};
    h.AvgTimePerFrame = p.avgTimePerFrame;
    if (withAspect) {
        h.PictAspectRatioX = p.aspectX;
        h.PictAspectRatioY = p.aspectY;
    }
    h.Bmi = Bitmap(p, compression, bitCount);
    return h;
}

std::vector<std::uint8_t> Block(const TVideoInfoHeader &h)
{
    // The block is sized and zeroed first, so Write fills a buffer of the header's exact length.
    std::vector<std::uint8_t> block(TVideoInfoHeader::kSize, 0);
    h.Write(block);
    return block;
}

std::vector<std::uint8_t> Block(const TVideoInfoHeader2 &h)
{
    std::vector<std::uint8_t> block(TVideoInfoHeader2::kSize, 0);
    h.Write(block);
    return block;
}

// Compressed video whose subtype is a FourCC; the bit count is the one
// splitters give compressed streams.
constexpr std::uint16_t kCompressedBitCount = 24;

TMediaType FourCCVideo(const TPicture &p, std::uint32_t fourCC)
{
    TMediaType mt;
    mt.MajorType = guids::MediaTypeVideo;
    mt.SubType = TGuid::FromFourCC(fourCC);
    mt.FormatType = guids::FormatVideoInfo2;
    // The FourCC serves as both the subtype and the bitmap compression.
    mt.Format = Block(VideoInfo2(p, fourCC, kCompressedBitCount, true));
    return mt;
}

TMediaType RawVideo(const GstStructure *s, const TPicture &p)
{
    // OrEmpty keeps a null format string out of the lookup.
    const auto format = gst_video_format_from_string(OrEmpty(gst_structure_get_string(s, "format")));
    struct RgbEntry {
        GstVideoFormat format;
        const TGuid &subtype;
        std::uint16_t bits;
    };
    // RGB and grey formats map to the uncompressed RGB subtypes with compression 0 and a fixed bit
    // count; two formats may share a subtype, as BGRx and BGRA do.
    static const RgbEntry rgb[] = {
        {GST_VIDEO_FORMAT_BGR, guids::SubtypeRgb24, 24},   {GST_VIDEO_FORMAT_BGRx, guids::SubtypeRgb32, 32},
        {GST_VIDEO_FORMAT_BGRA, guids::SubtypeRgb32, 32},  {GST_VIDEO_FORMAT_RGB16, guids::SubtypeRgb565, 16},
        {GST_VIDEO_FORMAT_RGB15, guids::SubtypeRgb555, 16}, {GST_VIDEO_FORMAT_GRAY8, guids::SubtypeRgb8, 8},
    };
    TMediaType mt;
    mt.MajorType = guids::MediaTypeVideo;
    mt.FormatType = guids::FormatVideoInfo2;
    for (const auto &entry : rgb) {
        if (entry.format == format) {
            mt.SubType = entry.subtype;
            mt.Format = Block(VideoInfo2(p, 0, entry.bits, true));
            return mt;
        }
    }
    // Every other format uses its FourCC as both subtype and compression; a format without one
    // gives 0 and a null subtype.
    const std::uint32_t fourCC = format != GST_VIDEO_FORMAT_UNKNOWN ? gst_video_format_to_fourcc(format) : 0;
    std::uint16_t bits = 0;
    if (const GstVideoFormatInfo *info = gst_video_format_get_info(format);
        info && format != GST_VIDEO_FORMAT_UNKNOWN) {
        // Bits per pixel averaged over the subsampled planes.
        unsigned total = 0;
        // Example: I420 has three 8-bit components, the two chroma ones halved in width and
        // height, so 8 + (8 >> 2) + (8 >> 2) = 12.
        for (unsigned c = 0; c < GST_VIDEO_FORMAT_INFO_N_COMPONENTS(info); ++c)
            total += GST_VIDEO_FORMAT_INFO_DEPTH(info, c) >>
                     (GST_VIDEO_FORMAT_INFO_W_SUB(info, c) + GST_VIDEO_FORMAT_INFO_H_SUB(info, c));
        bits = static_cast<std::uint16_t>(total);
    }
    mt.SubType = fourCC ? TGuid::FromFourCC(fourCC) : TGuid{};
    mt.Format = Block(VideoInfo2(p, fourCC, bits, true));
    return mt;
}

TMediaType VideoFromStructure(const GstStructure *s, std::string_view name)
{
    const TPicture p = ReadPicture(s);
    // Stream formats starting with avc, such as avc and avc3, become avc1; byte-stream, or a
    // missing field, becomes H264.
    if (name == "video/x-h264")
        return FourCCVideo(p, StringField(s, "stream-format").starts_with("avc") ? MakeFourCC("avc1")
                                                                                 : MakeFourCC("H264"));
    if (name == "video/x-h265")
        return FourCCVideo(p, MakeFourCC("HEVC"));
    if (name == "video/x-divx")
        return FourCCVideo(p, IntField(s, "divxversion") == 3 ? MakeFourCC("DIV3") : MakeFourCC("DIVX"));
    if (name == "video/x-xvid")
        return FourCCVideo(p, MakeFourCC("XVID"));
    if (name == "video/x-h263")
        return FourCCVideo(p, MakeFourCC("H263"));
    if (name == "image/jpeg")
        return FourCCVideo(p, MakeFourCC("MJPG"));
    if (name == "video/x-vp8")
        return FourCCVideo(p, MakeFourCC("VP80"));
    if (name == "video/x-vp9")
        return FourCCVideo(p, MakeFourCC("VP90"));
    if (name == "video/x-av1")
        return FourCCVideo(p, MakeFourCC("AV01"));
    if (name == "video/x-raw")
        return RawVideo(s, p);

    TMediaType mt;
    mt.MajorType = guids::MediaTypeVideo;
    if (name == "video/mpeg") {
        // A missing mpegversion counts as MPEG-1.
        const int version = IntField(s, "mpegversion", 1);
        if (version == 4)
            return FourCCVideo(p, MakeFourCC("MP4V"));
        if (version == 1) {
            // MPEG-1 uses the plain video info header, followed by the sequence header taken from
            // codec_data.
            TMpeg1VideoInfo info;
            info.Header = VideoInfo(p, 0, kCompressedBitCount);
            info.SequenceHeader = CodecData(s);
            mt.SubType = guids::SubtypeMpeg1Payload;
            mt.FormatType = guids::FormatMpegVideo;
            mt.Format = info.ToBlock();
            return mt;
        }
        // MPEG-2: the display aspect is left to the sequence headers in the
        // stream, which the video notifier reads from the samples.
        TMpeg2VideoInfo info;
        info.Header = VideoInfo2(p, 0, kCompressedBitCount, false);
        info.SequenceHeader = CodecData(s);
        mt.SubType = guids::SubtypeMpeg2Video;
        mt.FormatType = guids::FormatMpeg2Video;
        mt.Format = info.ToBlock();
        return mt;
    }
    if (name == "video/x-dv") {
        TPicture dv = p;
        // DV caps without a frame rate get one from the height: 480 lines give 30000/1001, and any
        // other height gives 25 fps.
        if (dv.avgTimePerFrame == 0)
            dv.avgTimePerFrame = dv.height == 480 ? AvgTimePerFrameFromRate(30000, 1001)
                                                  : AvgTimePerFrameFromRate(25, 1);
        gboolean system = FALSE;
        // Only a fixed, true systemstream field makes the type interleaved; an absent or false
        // field leaves plain DV video.
        if (gst_structure_get_boolean(s, "systemstream", &system) && system) {
            // Interleaved DV (audio and video in one stream).
            mt.MajorType = guids::MediaTypeInterleaved;
            mt.SubType = TGuid::FromFourCC("dvcp");
            mt.FormatType = guids::FormatDvInfo;
            // The interleaved type carries a default DV info block with no picture fields.
            mt.Format = TDvInfo{}.ToBlock();
            return mt;
        }
        mt.SubType = TGuid::FromFourCC("dvsd");
        mt.FormatType = guids::FormatVideoInfo;
        mt.Format = Block(VideoInfo(dv, MakeFourCC("dvsd"), kCompressedBitCount));
        return mt;
    }
    // Any other video: a type the naming can still describe by its size.
    mt.FormatType = guids::FormatVideoInfo2;
    // The subtype stays null, so only the major type and the picture size describe the stream.
    mt.Format = Block(VideoInfo2(p, 0, kCompressedBitCount, true));
    return mt;
}

TMediaType AudioFromStructure(const GstStructure *s, std::string_view name)
{
    TWaveFormatEx wave;
    // Missing fields read as 0. Channels are clamped into 16 bits, and a negative rate or bitrate
    // becomes 0.
    wave.Channels = static_cast<std::uint16_t>(std::clamp(IntField(s, "channels"), 0, 0xFFFF));
    wave.SamplesPerSec = static_cast<std::uint32_t>(std::max(0, IntField(s, "rate")));
    // Bits per second become bytes: 128000 becomes 16000. Raw audio later replaces this value.
    wave.AvgBytesPerSec = static_cast<std::uint32_t>(std::max(0, IntField(s, "bitrate")) / 8);
    TGuid subtype;

    if (name == "audio/x-raw") {
        const auto format = gst_audio_format_from_string(OrEmpty(gst_structure_get_string(s, "format")));
        const GstAudioFormatInfo *info =
            format != GST_AUDIO_FORMAT_UNKNOWN ? gst_audio_format_get_info(format) : nullptr;
        // An unknown or missing raw format gets the PCM tag with 0 bits per sample.
        wave.FormatTag = info && GST_AUDIO_FORMAT_INFO_IS_FLOAT(info) ? WAVE_FORMAT_IEEE_FLOAT
                                                                      : WAVE_FORMAT_PCM;
        wave.BitsPerSample = static_cast<std::uint16_t>(info ? GST_AUDIO_FORMAT_INFO_WIDTH(info) : 0);
        // Example: 2 channels of 16 bits give a block of 4 bytes, and 48000 Hz then makes 192000
        // bytes per second.
        wave.BlockAlign = static_cast<std::uint16_t>(wave.Channels * wave.BitsPerSample / 8);
        wave.AvgBytesPerSec = wave.SamplesPerSec * wave.BlockAlign;
        // The raw audio subtype is the FourCC GUID built from the format tag.
        subtype = TGuid::FromFourCC(wave.FormatTag);
    } else if (name == "audio/mpeg") {
        const int version = IntField(s, "mpegversion", 1);
        if (version == 1) {
            // A missing layer counts as 3; layers 1 and 2 share the generic MPEG tag.
            wave.FormatTag = IntField(s, "layer", 3) == 3 ? WAVE_FORMAT_MPEGLAYER3 : WAVE_FORMAT_MPEG;
        } else {
            // Any version other than 1 is taken as AAC, with codec_data appended as the extra
            // bytes.
            wave.FormatTag = WAVE_FORMAT_AAC;
            wave.Extra = CodecData(s);
        }
        subtype = TGuid::FromFourCC(wave.FormatTag);
    } else if (name == "audio/x-ac3") {
        wave.FormatTag = WAVE_FORMAT_DOLBY_AC3;
        // AC-3 uses a named subtype instead of one derived from the tag.
        subtype = guids::SubtypeDolbyAc3;
    }
    // Other audio keeps tag 0 and a null subtype: only its layout is known.

    TMediaType mt;
    mt.MajorType = guids::MediaTypeAudio;
    mt.SubType = subtype;
    mt.FormatType = guids::FormatWaveFormatEx;
    mt.Format = wave.ToBlock();
    return mt;
}

} // namespace

std::int64_t AvgTimePerFrameFromRate(int num, int den)
{
    // A zero or negative part means there is no fixed frame time. Otherwise, 25/1 gives (10000000
    // + 12) / 25 = 400000.
    if (num <= 0 || den <= 0)
        return 0;
    // Rounded to the nearest 100 ns: 30000/1001 gives 333667.
    return (std::int64_t(10'000'000) * den + num / 2) / num;
}

TMediaType MediaTypeFromCaps(const GstCaps *caps)
{
    // A null, ANY or empty caps gives the empty type without reading any structure.
    if (!caps || gst_caps_is_any(caps) || gst_caps_is_empty(caps))
        return {};
    const GstStructure *s = gst_caps_get_structure(caps, 0);
    const std::string_view name = gst_structure_get_name(s);
    // JPEG images are taken as Motion JPEG video.
    if (name.starts_with("video/") || name == "image/jpeg")
        return VideoFromStructure(s, name);
    if (name.starts_with("audio/"))
        return AudioFromStructure(s, name);
    // Any other media gives the empty type.
    return {};
}

} // namespace dd
