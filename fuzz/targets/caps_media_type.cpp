// Caps of a demuxed stream turned into a media type and named: the caps
// text is built from the input, parsed by GStreamer, then given to
// MediaTypeFromCaps, GetVideoData, VideoFormatName, FinishVideoData and
// GetAudioData.
//
// Input: when the first byte is even, the rest is the caps text itself.
// Otherwise the bytes choose a media type, the fields it carries and their
// values (negative, zero and huge numbers, odd fractions and codec data of
// any length), so that most inputs parse.

#include "uCapsMediaType.h"
#include "uFormatNames.h"

#include <gst/gst.h>

#include <cstdio>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define DD_FUZZ_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DD_FUZZ_LSAN 1
#endif
#endif
#ifdef DD_FUZZ_LSAN
#include <sanitizer/lsan_interface.h>
#endif

using namespace dd;

namespace {

class TReader {
public:
    TReader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::int32_t Int()
    {
        // Mostly small numbers, sometimes the edges.
        switch (Byte() % 8) {
        case 0: return 0;
        case 1: return -1;
        case 2: return INT32_MAX;
        case 3: return INT32_MIN;
        default: {
            std::uint32_t v = 0;
            for (int k = 0; k < 4; ++k)
                v = v << 8 | Byte();
            return std::int32_t(v % 5000) - 100;
        }
        }
    }
    std::string Hex(std::size_t count)
    {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (std::size_t k = 0; k < count && !Empty(); ++k) {
            const std::uint8_t b = Byte();
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return out;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

const char *const kNames[] = {
    "video/x-h264", "video/x-h265", "video/mpeg", "video/x-dv", "video/x-raw", "video/x-divx", "video/x-xvid",
    "video/x-vp8", "video/x-vp9", "video/x-av1", "video/x-h263", "image/jpeg", "video/x-unknown",
    "audio/mpeg", "audio/x-ac3", "audio/x-raw", "audio/x-eac3", "audio/x-unknown", "text/plain",
};
const char *const kFormats[] = {"avc", "avc1", "dvsd", "dvcp", "I420", "NV12", "BGRx", "RGB", "S16LE",
                                "F32LE", "U8", "byte-stream", "hvc1", "", "xyz"};

std::string Structured(TReader &in)
{
    std::string caps = kNames[in.Byte() % (sizeof kNames / sizeof *kNames)];
    char field[96];
    const std::uint8_t fields = in.Byte();
    const auto add = [&](const char *text) { caps += ", "; caps += text; };
    if (fields & 1) {
        std::snprintf(field, sizeof field, "width=(int)%d, height=(int)%d", in.Int(), in.Int());
        add(field);
    }
    if (fields & 2) {
        std::snprintf(field, sizeof field, "framerate=(fraction)%d/%d", in.Int(), in.Int());
        add(field);
    }
    if (fields & 4) {
        std::snprintf(field, sizeof field, "pixel-aspect-ratio=(fraction)%d/%d", in.Int(), in.Int());
        add(field);
    }
    if (fields & 8) {
        const char *format = kFormats[in.Byte() % (sizeof kFormats / sizeof *kFormats)];
        std::snprintf(field, sizeof field, "format=(string)\"%s\", stream-format=(string)\"%s\"", format, format);
        add(field);
    }
    if (fields & 16) {
        std::snprintf(field, sizeof field, "mpegversion=(int)%d, layer=(int)%d, divxversion=(int)%d", in.Int(),
                      in.Int(), in.Int());
        add(field);
    }
    if (fields & 32) {
        std::snprintf(field, sizeof field, "channels=(int)%d, rate=(int)%d, bitrate=(int)%d", in.Int(), in.Int(),
                      in.Int());
        add(field);
    }
    if (fields & 64) {
        std::snprintf(field, sizeof field, "systemstream=(boolean)%s", in.Byte() & 1 ? "true" : "false");
        add(field);
    }
    if (fields & 128) {
        const std::string hex = in.Hex(in.Byte());
        if (!hex.empty())
            add(("codec_data=(buffer)" + hex).c_str());
    }
    return caps;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    gst_init(nullptr, nullptr);
    return 0;
}

// GStreamer's caps parser keeps what it learns for the life of the process:
// every new field name becomes a GQuark, and GLib copies its quark table
// into a larger one every 2048 names, leaving the old copy behind on purpose
// (readers may still hold it).  The leak checker would blame whichever input
// grew the table, so the parse, which is the library's, is not checked; the
// code under test is.
static GstCaps *ParseCaps(const char *text)
{
#ifdef DD_FUZZ_LSAN
    __lsan_disable();
#endif
    GstCaps *caps = gst_caps_from_string(text);
#ifdef DD_FUZZ_LSAN
    __lsan_enable();
#endif
    return caps;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string text;
    if (data[0] % 2 == 0) {
        text.assign(reinterpret_cast<const char *>(data + 1), size - 1);
        text = text.c_str(); // up to the first NUL
    } else {
        TReader in(data + 1, size - 1);
        text = Structured(in);
    }
    GstCaps *caps = ParseCaps(text.c_str());
    if (!caps)
        return 0;
    const TMediaType mediaType = MediaTypeFromCaps(caps);
    gst_caps_unref(caps);

    TVideoData video = GetVideoData(mediaType);
    (void)VideoFormatName(mediaType);
    if (video.Valid)
        FinishVideoData(video);
    TAudioData audio;
    GetAudioData(mediaType, audio);
    return 0;
}
