#include "uVideoRenderer.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>

namespace dd {

TGstRef<GstElement> TVideoRenderer::Create(TOutput output)
{
    TGstRef<GstElement> bin = TGstRef<GstElement>::Sink(gst_bin_new(kName));
    GstElement *convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    if (!convert || !sink) {
        for (GstElement *e : {convert, sink})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        return {};
    }
    // Converting a 1080p picture on one core while the decoder's threads work
    // on the next pictures takes over 20 ms: the first picture of a file
    // waits for it.  Share it among the cores (no cost when it passes
    // through).
    g_object_set(convert, "n-threads", guint(std::max(1, QThread::idealThreadCount())), nullptr);
    const char *capsText = output == TOutput::BGRx ? "video/x-raw,format=BGRx"
                                                   : "video/x-raw,format={I420,NV12}";
    TGstRef<GstCaps> caps = TGstRef<GstCaps>::Adopt(gst_caps_from_string(capsText));
    g_object_set(sink, "caps", caps.Get(), "max-buffers", 2u, "drop", FALSE, "qos", FALSE, "sync", TRUE,
                 "emit-signals", FALSE, nullptr);
    // The bin takes the floating references.
    gst_bin_add_many(GST_BIN(bin.Get()), convert, sink, nullptr);
    if (!gst_element_link(convert, sink))
        return {};
    const TGstRef<GstPad> target = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(convert, "sink"));
    gst_element_add_pad(bin.Get(), gst_ghost_pad_new("sink", target.Get()));

    auto *renderer = new TVideoRenderer;
    renderer->m_sink = sink;
    Attach(bin.Get(), renderer);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = &TVideoRenderer::OnPreroll;
    callbacks.new_sample = &TVideoRenderer::OnSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, renderer, nullptr);
    return bin;
}

namespace {

// A video frame mapped for as long as the object lives.
class TMappedFrame {
public:
    TMappedFrame(GstVideoInfo *info, GstBuffer *buffer, GstMapFlags flags)
        : m_mapped(gst_video_frame_map(&m_frame, info, buffer, flags))
    {
    }
    ~TMappedFrame()
    {
        if (m_mapped)
            gst_video_frame_unmap(&m_frame);
    }
    TMappedFrame(const TMappedFrame &) = delete;
    TMappedFrame &operator=(const TMappedFrame &) = delete;

    explicit operator bool() const { return m_mapped; }
    GstVideoFrame *Get() { return &m_frame; }

private:
    GstVideoFrame m_frame{};
    bool m_mapped = false;
};

struct TConverterFree {
    void operator()(GstVideoConverter *converter) const { gst_video_converter_free(converter); }
};

} // namespace

QImage FrameToImage(GstSample *sample)
{
    GstCaps *caps = sample ? gst_sample_get_caps(sample) : nullptr;
    GstBuffer *buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    GstVideoInfo in;
    if (!caps || !buffer || !gst_video_info_from_caps(&in, caps) || in.width <= 0 || in.height <= 0)
        return {};
    // Mapped as a video frame, the buffer's own strides and plane offsets
    // (its video meta) are used, not those the caps would imply.
    TMappedFrame source(&in, buffer, GST_MAP_READ);
    if (!source)
        return {};
    QImage image(in.width, in.height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Format_RGB32 holds 0xffRRGGBB words: BGRx bytes on a little-endian
    // machine, xRGB on a big-endian one; the image's own line length.
    GstVideoInfo out;
    gst_video_info_set_format(&out, Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? GST_VIDEO_FORMAT_BGRx : GST_VIDEO_FORMAT_xRGB,
                              guint(in.width), guint(in.height));
    // The converter changes the pixels only: what describes the frame's
    // timing and layout stays.
    out.fps_n = in.fps_n;
    out.fps_d = in.fps_d;
    out.par_n = in.par_n;
    out.par_d = in.par_d;
    out.interlace_mode = in.interlace_mode;
    const gsize size = gsize(image.sizeInBytes());
    out.stride[0] = int(image.bytesPerLine());
    out.size = size;
    // The image's pixels wrapped without a copy; the wrapper goes before the
    // image does.
    const TGstRef<GstBuffer> target = TGstRef<GstBuffer>::Adopt(
        gst_buffer_new_wrapped_full(GstMemoryFlags(0), image.bits(), size, 0, size, nullptr, nullptr));
    TMappedFrame destination(&out, target.Get(), GST_MAP_WRITE);
    const std::unique_ptr<GstVideoConverter, TConverterFree> converter(gst_video_converter_new(&in, &out, nullptr));
    if (!destination || !converter)
        return {};
    gst_video_converter_frame(converter.get(), source.Get(), destination.Get());
    return image;
}

QImage TVideoRenderer::Snapshot() const
{
    return FrameToImage(LastFrame().Get());
}

TVideoRenderer *TVideoRenderer::FromElement(GstElement *element)
{
    return dynamic_cast<TVideoRenderer *>(TFilterObject::Of(element));
}

GstFlowReturn TVideoRenderer::OnPreroll(GstAppSink *sink, gpointer self)
{
    static_cast<TVideoRenderer *>(self)->Deliver(gst_app_sink_pull_preroll(sink));
    return GST_FLOW_OK;
}

GstFlowReturn TVideoRenderer::OnSample(GstAppSink *sink, gpointer self)
{
    static_cast<TVideoRenderer *>(self)->Deliver(gst_app_sink_pull_sample(sink));
    return GST_FLOW_OK;
}

void TVideoRenderer::Deliver(GstSample *raw)
{
    TGstRef<GstSample> sample = TGstRef<GstSample>::Adopt(raw);
    if (!sample)
        return;
    GstBuffer *buffer = gst_sample_get_buffer(sample.Get());
    std::int64_t time = -1;
    if (buffer && GST_BUFFER_PTS_IS_VALID(buffer)) {
        // Positions are stream time: compare like with like.
        const GstSegment *segment = gst_sample_get_segment(sample.Get());
        const GstClockTime streamTime =
            segment ? gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer))
                    : GST_BUFFER_PTS(buffer);
        if (GST_CLOCK_TIME_IS_VALID(streamTime))
            time = std::int64_t(streamTime);
    }
    const std::int64_t duration =
        buffer && GST_BUFFER_DURATION_IS_VALID(buffer) ? std::int64_t(GST_BUFFER_DURATION(buffer)) : -1;
    int count = 0;
    {
        std::lock_guard lock(m_lock);
        // A prerolled picture comes again as the first played one: the same
        // buffer counts once.
        if (buffer == m_lastBuffer && m_last)
            return;
        m_lastBuffer = buffer;
        m_last = sample;
        m_lastTimeNs = time;
        m_lastDurationNs = duration;
        count = ++m_framesDrawn;
        if (count == 1)
            m_firstArrival = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    }
    m_frameArrived.notify_all();
    if (const TMessageHandle receiver = m_receiver)
        TMessageWindow::PostMessage(receiver, kFrameMessage, std::uintptr_t(count), 0, sample);
}

void TVideoRenderer::ResetCount()
{
    std::lock_guard lock(m_lock);
    m_framesDrawn = 0;
    m_firstArrival = 0;
}

TGstRef<GstSample> TVideoRenderer::LastFrame() const
{
    std::lock_guard lock(m_lock);
    return m_last;
}

std::int64_t TVideoRenderer::LastFrameTime() const
{
    std::lock_guard lock(m_lock);
    return m_lastTimeNs < 0 ? -1 : m_lastTimeNs / 100;
}

std::int64_t TVideoRenderer::LastFrameTimeNs() const
{
    std::lock_guard lock(m_lock);
    return m_lastTimeNs;
}

std::int64_t TVideoRenderer::LastFrameDurationNs() const
{
    std::lock_guard lock(m_lock);
    return m_lastDurationNs;
}

bool TVideoRenderer::WaitForFrameAfter(int count, int timeoutMs) const
{
    std::unique_lock lock(m_lock);
    return m_frameArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return m_framesDrawn > count; });
}

} // namespace dd
