#include "uVideoRenderer.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <QThread>

#include <algorithm>
#include <chrono>

namespace dd {

namespace {

// The deinterlacer's "fields" values.
enum : int { kFieldsTop = 1, kFieldsBottom = 2 };

std::int64_t StreamTimeOf(GstSample *sample)
{
    GstBuffer *buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
        return -1;
    // Positions are stream time: compare like with like.
    const GstSegment *segment = gst_sample_get_segment(sample);
    const GstClockTime streamTime =
        segment && segment->format == GST_FORMAT_TIME
            ? gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer))
            : GST_BUFFER_PTS(buffer);
    return GST_CLOCK_TIME_IS_VALID(streamTime) ? std::int64_t(streamTime) : -1;
}

GstElement *Make(const char *factory)
{
    return gst_element_factory_make(factory, nullptr);
}

} // namespace

TGstRef<GstElement> TVideoRenderer::Create(TOutput output)
{
    TGstRef<GstElement> bin = TGstRef<GstElement>::Sink(gst_bin_new(kName));
    GstElement *deinterlace = Make("deinterlace");
    GstElement *convert = Make("videoconvertscale");
    GstElement *filter = Make("capsfilter");
    GstElement *sink = Make("appsink");
    if (!deinterlace || !convert || !filter || !sink) {
        for (GstElement *e : {deinterlace, convert, filter, sink})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        return {};
    }
    // Motion adaptive, one picture per frame (the frame's first field: see
    // OnDeinterlacerCaps), so frame counts, steps and time stamps stay those
    // of the file.
    g_object_set(deinterlace, "method", 2 /* greedyh */, "fields", kFieldsTop, nullptr);
    // Converting a 1080p picture on one core while the decoder's threads work
    // on the next pictures takes over 20 ms: the first picture of a file
    // waits for it.  Share it among the cores (no cost when it passes
    // through).  The picture is stretched to the target size (no borders:
    // the surface letterboxes), with linear chroma and no dithering.
    g_object_set(convert, "n-threads", guint(std::max(1, QThread::idealThreadCount())), "add-borders", FALSE,
                 "dither", 0, "qos", FALSE, nullptr);
    g_object_set(sink, "max-buffers", 2u, "drop", FALSE, "qos", FALSE, "sync", TRUE, "emit-signals", FALSE,
                 nullptr);
    // The bin takes the floating references.
    gst_bin_add_many(GST_BIN(bin.Get()), deinterlace, convert, filter, sink, nullptr);
    if (!gst_element_link_many(deinterlace, convert, filter, sink, nullptr))
        return {};
    const TGstRef<GstPad> target = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(deinterlace, "sink"));
    gst_element_add_pad(bin.Get(), gst_ghost_pad_new("sink", target.Get()));

    auto *renderer = new TVideoRenderer(output);
    renderer->m_sink = sink;
    renderer->m_capsFilter = filter;
    renderer->m_deinterlace = deinterlace;
    Attach(bin.Get(), renderer);
    renderer->ApplyTargetCaps();
    gst_pad_add_probe(target.Get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &TVideoRenderer::OnDeinterlacerCaps,
                      renderer, nullptr);
    if (output == TOutput::BGRx) {
        const TGstRef<GstPad> input = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(convert, "sink"));
        gst_pad_add_probe(input.Get(), GST_PAD_PROBE_TYPE_BUFFER, &TVideoRenderer::OnConverterInput, renderer,
                          nullptr);
    }
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = &TVideoRenderer::OnPreroll;
    callbacks.new_sample = &TVideoRenderer::OnSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, renderer, nullptr);
    return bin;
}

TVideoRenderer *TVideoRenderer::FromElement(GstElement *element)
{
    return dynamic_cast<TVideoRenderer *>(TFilterObject::Of(element));
}

GstPadProbeReturn TVideoRenderer::OnDeinterlacerCaps(GstPad *, GstPadProbeInfo *info, gpointer self)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps *caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const GstStructure *s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    const gchar *order = s ? gst_structure_get_string(s, "field-order") : nullptr;
    // The first field in time carries the frame's time stamp: a bottom-first
    // stream (DV) keeps its bottom fields, any other its top fields.
    const int fields = order && g_str_equal(order, "bottom-field-first") ? kFieldsBottom : kFieldsTop;
    g_object_set(static_cast<TVideoRenderer *>(self)->m_deinterlace, "fields", fields, nullptr);
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn TVideoRenderer::OnConverterInput(GstPad *pad, GstPadProbeInfo *info, gpointer self)
{
    auto *renderer = static_cast<TVideoRenderer *>(self);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const TGstRef<GstCaps> caps = TGstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad));
    const TGstRef<GstEvent> segmentEvent = TGstRef<GstEvent>::Adopt(gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0));
    const GstSegment *segment = nullptr;
    if (segmentEvent)
        gst_event_parse_segment(segmentEvent.Get(), &segment);
    TGstRef<GstSample> sample = TGstRef<GstSample>::Adopt(gst_sample_new(buffer, caps.Get(), segment, nullptr));
    std::lock_guard lock(renderer->m_lock);
    renderer->m_converterInput = std::move(sample);
    return GST_PAD_PROBE_OK;
}

GstFlowReturn TVideoRenderer::OnPreroll(GstAppSink *sink, gpointer self)
{
    static_cast<TVideoRenderer *>(self)->Receive(gst_app_sink_pull_preroll(sink));
    return GST_FLOW_OK;
}

GstFlowReturn TVideoRenderer::OnSample(GstAppSink *sink, gpointer self)
{
    static_cast<TVideoRenderer *>(self)->Receive(gst_app_sink_pull_sample(sink));
    return GST_FLOW_OK;
}

void TVideoRenderer::Receive(GstSample *raw)
{
    TGstRef<GstSample> shown = TGstRef<GstSample>::Adopt(raw);
    if (!shown)
        return;
    TGstRef<GstSample> decoded;
    if (m_output == TOutput::BGRx) {
        // Nothing queues between the converter and the sink: the frame that
        // entered the converter last is this one.  Checked by its time stamp
        // all the same.
        std::lock_guard lock(m_lock);
        GstBuffer *in = m_converterInput ? gst_sample_get_buffer(m_converterInput.Get()) : nullptr;
        GstBuffer *out = gst_sample_get_buffer(shown.Get());
        if (in && out && GST_BUFFER_PTS(in) == GST_BUFFER_PTS(out))
            decoded = m_converterInput;
    } else {
        decoded = shown;
    }
    Deliver(std::move(shown), std::move(decoded));
}

void TVideoRenderer::Present(GstSample *sample)
{
    if (!sample)
        return;
    TGstRef<GstSample> decoded = TGstRef<GstSample>::Ref(sample);
    TGstRef<GstSample> shown = decoded;
    if (m_output == TOutput::BGRx) {
        shown = ConvertSample(sample, GST_VIDEO_FORMAT_BGRx, TargetSize());
        if (!shown)
            return;
    }
    Deliver(std::move(shown), std::move(decoded));
}

void TVideoRenderer::Deliver(TGstRef<GstSample> shown, TGstRef<GstSample> decoded)
{
    GstBuffer *buffer = gst_sample_get_buffer(shown.Get());
    // The decoded frame tells frames apart: the BGRx output converts the
    // same frame into a new buffer each time.
    GstBuffer *identity = decoded ? gst_sample_get_buffer(decoded.Get()) : buffer;
    const std::int64_t time = StreamTimeOf(shown.Get());
    const std::int64_t duration =
        buffer && GST_BUFFER_DURATION_IS_VALID(buffer) ? std::int64_t(GST_BUFFER_DURATION(buffer)) : -1;
    bool wasEmpty = false;
    {
        std::lock_guard lock(m_lock);
        // A prerolled picture comes again as the first played one: the same
        // buffer counts once.
        if (identity == m_lastBuffer && m_last)
            return;
        m_lastBuffer = identity;
        // Without the decoded frame (never expected), the shown one serves.
        m_last = decoded ? decoded : shown;
        m_lastTimeNs = time;
        m_lastDurationNs = duration;
        const int count = ++m_framesDrawn;
        if (count == 1)
            m_firstArrival = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
        wasEmpty = !m_mailbox;
        m_mailbox = TFrame{std::move(shown), m_last, time, count};
    }
    // Told before the waiters wake, so that a waiter finds the message
    // queued.
    if (const TMessageHandle receiver = m_receiver; receiver && wasEmpty)
        TMessageWindow::PostMessage(receiver, kFrameMessage);
    m_frameArrived.notify_all();
}

void TVideoRenderer::SetReceiver(TMessageHandle window)
{
    bool waiting = false;
    {
        std::lock_guard lock(m_lock);
        m_receiver = window;
        waiting = m_mailbox.has_value();
    }
    if (window && waiting)
        TMessageWindow::PostMessage(window, kFrameMessage);
}

std::optional<TVideoRenderer::TFrame> TVideoRenderer::TakeFrame()
{
    std::lock_guard lock(m_lock);
    return std::exchange(m_mailbox, std::nullopt);
}

void TVideoRenderer::ClearFrames()
{
    bool wasEmpty = false;
    {
        std::lock_guard lock(m_lock);
        m_last.Reset();
        m_lastBuffer = nullptr;
        m_lastTimeNs = -1;
        m_lastDurationNs = -1;
        m_converterInput.Reset();
        m_framesDrawn = 0;
        m_firstArrival = 0;
        wasEmpty = !m_mailbox;
        m_mailbox = TFrame{};
    }
    if (const TMessageHandle receiver = m_receiver; receiver && wasEmpty)
        TMessageWindow::PostMessage(receiver, kFrameMessage);
}

void TVideoRenderer::SetTargetSize(QSize size)
{
    {
        std::lock_guard lock(m_lock);
        if (size.isEmpty())
            size = QSize();
        if (size == m_targetSize)
            return;
        m_targetSize = size;
    }
    ApplyTargetCaps();
}

QSize TVideoRenderer::TargetSize() const
{
    std::lock_guard lock(m_lock);
    return m_targetSize;
}

void TVideoRenderer::ApplyTargetCaps()
{
    TGstRef<GstCaps> caps;
    if (m_output == TOutput::Planar) {
        caps = TGstRef<GstCaps>::Adopt(gst_caps_from_string("video/x-raw,format={I420,NV12}"));
    } else {
        const QSize size = TargetSize();
        caps = TGstRef<GstCaps>::Adopt(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr));
        if (!size.isEmpty())
            gst_caps_set_simple(caps.Get(), "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT, size.height(),
                                "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    }
    // The capsfilter asks upstream to negotiate again; the next frame
    // arrives in the new caps.
    g_object_set(m_capsFilter, "caps", caps.Get(), nullptr);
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

QImage TVideoRenderer::Snapshot() const
{
    return FrameToImage(LastFrame().Get());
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
