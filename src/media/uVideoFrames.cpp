#include "uVideoFrames.h"

#include <memory>

namespace dd {

TMappedFrame::TMappedFrame(const GstVideoInfo *info, GstBuffer *buffer, GstMapFlags flags)
    : m_mapped(gst_video_frame_map(&m_frame, const_cast<GstVideoInfo *>(info), buffer, flags))
{
}

TMappedFrame::~TMappedFrame()
{
    if (m_mapped)
        gst_video_frame_unmap(&m_frame);
}

namespace {

struct TConverterFree {
    void operator()(GstVideoConverter *converter) const { gst_video_converter_free(converter); }
};

// The output description: `format` at `width` x `height`, tightly packed,
// keeping what describes the frame's timing and layout (the converter changes
// the pixels only).
GstVideoInfo OutputInfo(const GstVideoInfo &in, GstVideoFormat format, int width, int height)
{
    GstVideoInfo out;
    gst_video_info_set_format(&out, format, guint(width), guint(height));
    out.fps_n = in.fps_n;
    out.fps_d = in.fps_d;
    if (width == in.width && height == in.height) {
        out.par_n = in.par_n;
        out.par_d = in.par_d;
    }
    return out;
}

// Converts the mapped `source` into `target` (mapped for writing).
bool Convert(const GstVideoInfo &in, const GstVideoInfo &out, GstVideoFrame *source, GstVideoFrame *target)
{
    // Linear chroma and no dithering: the same arithmetic a shader does, so
    // both video outputs show the same colours.
    GstStructure *options = gst_structure_new(
        "options", GST_VIDEO_CONVERTER_OPT_CHROMA_RESAMPLER_METHOD, GST_TYPE_VIDEO_RESAMPLER_METHOD,
        GST_VIDEO_RESAMPLER_METHOD_LINEAR, GST_VIDEO_CONVERTER_OPT_DITHER_METHOD, GST_TYPE_VIDEO_DITHER_METHOD,
        GST_VIDEO_DITHER_NONE, nullptr);
    // The converter takes the options.
    const std::unique_ptr<GstVideoConverter, TConverterFree> converter(
        gst_video_converter_new(const_cast<GstVideoInfo *>(&in), const_cast<GstVideoInfo *>(&out), options));
    if (!converter)
        return false;
    gst_video_converter_frame(converter.get(), source, target);
    return true;
}

QSize TargetSize(const GstVideoInfo &in, QSize size)
{
    return size.isEmpty() ? QSize(in.width, in.height) : size;
}

} // namespace

bool SampleVideoInfo(GstSample *sample, GstVideoInfo &info)
{
    GstCaps *caps = sample ? gst_sample_get_caps(sample) : nullptr;
    return caps && gst_sample_get_buffer(sample) && gst_video_info_from_caps(&info, caps) && info.width > 0 &&
           info.height > 0;
}

QSize SampleSize(GstSample *sample)
{
    GstVideoInfo info;
    if (!SampleVideoInfo(sample, info))
        return {};
    return {info.width, info.height};
}

TGstRef<GstSample> ConvertSample(GstSample *sample, GstVideoFormat format, QSize size)
{
    GstVideoInfo in;
    if (!SampleVideoInfo(sample, in))
        return {};
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    const QSize target = TargetSize(in, size);
    const GstVideoInfo out = OutputInfo(in, format, target.width(), target.height());
    const TGstRef<GstBuffer> converted = TGstRef<GstBuffer>::Adopt(gst_buffer_new_allocate(nullptr, out.size, nullptr));
    if (!converted)
        return {};
    gst_buffer_copy_into(converted.Get(), buffer, GstBufferCopyFlags(GST_BUFFER_COPY_FLAGS | GST_BUFFER_COPY_TIMESTAMPS),
                         0, -1);
    {
        // Mapped as a video frame, the source's own strides and plane offsets
        // are used, not those the caps would imply.
        TMappedFrame source(&in, buffer, GST_MAP_READ);
        TMappedFrame destination(&out, converted.Get(), GST_MAP_WRITE);
        if (!source || !destination || !Convert(in, out, source.Get(), destination.Get()))
            return {};
    }
    const TGstRef<GstCaps> caps = TGstRef<GstCaps>::Adopt(gst_video_info_to_caps(&out));
    return TGstRef<GstSample>::Adopt(
        gst_sample_new(converted.Get(), caps.Get(), gst_sample_get_segment(sample), nullptr));
}

QImage FrameToImage(GstSample *sample, QSize size)
{
    GstVideoInfo in;
    if (!SampleVideoInfo(sample, in))
        return {};
    const QSize target = TargetSize(in, size);
    QImage image(target, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Format_RGB32 holds 0xffRRGGBB words: BGRx bytes on a little-endian
    // machine, xRGB on a big-endian one; the image's own line length.
    GstVideoInfo out = OutputInfo(in, Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? GST_VIDEO_FORMAT_BGRx : GST_VIDEO_FORMAT_xRGB,
                                  target.width(), target.height());
    const gsize bytes = gsize(image.sizeInBytes());
    out.stride[0] = int(image.bytesPerLine());
    out.size = bytes;
    // The image's pixels wrapped without a copy; the wrapper goes before the
    // image does.
    const TGstRef<GstBuffer> wrapper = TGstRef<GstBuffer>::Adopt(
        gst_buffer_new_wrapped_full(GstMemoryFlags(0), image.bits(), bytes, 0, bytes, nullptr, nullptr));
    TMappedFrame source(&in, gst_sample_get_buffer(sample), GST_MAP_READ);
    TMappedFrame destination(&out, wrapper.Get(), GST_MAP_WRITE);
    if (!source || !destination || !Convert(in, out, source.Get(), destination.Get()))
        return {};
    return image;
}

namespace {

// What a wrapping picture keeps alive: the sample and its mapping.
struct TWrappedSample {
    TGstRef<GstSample> Sample;
    GstVideoInfo Info{};
    std::unique_ptr<TMappedFrame> Frame;
};

void ReleaseWrapped(void *wrapped)
{
    delete static_cast<TWrappedSample *>(wrapped);
}

} // namespace

QImage WrapBGRxSample(GstSample *sample)
{
    auto wrapped = std::make_unique<TWrappedSample>();
    if (!SampleVideoInfo(sample, wrapped->Info))
        return {};
    const GstVideoFormat rgb32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? GST_VIDEO_FORMAT_BGRx : GST_VIDEO_FORMAT_xRGB;
    if (GST_VIDEO_INFO_FORMAT(&wrapped->Info) != rgb32)
        return {};
    wrapped->Sample = TGstRef<GstSample>::Ref(sample);
    wrapped->Frame = std::make_unique<TMappedFrame>(&wrapped->Info, gst_sample_get_buffer(sample), GST_MAP_READ);
    if (!*wrapped->Frame)
        return {};
    GstVideoFrame *frame = wrapped->Frame->Get();
    const auto *bits = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(frame, 0));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0);
    const int width = GST_VIDEO_FRAME_WIDTH(frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(frame);
    // The picture owns `wrapped` from here on and frees it with its data.
    return QImage(bits, width, height, stride, QImage::Format_RGB32, &ReleaseWrapped, wrapped.release());
}

} // namespace dd
