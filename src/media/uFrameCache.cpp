/*
 * Keeps the decoded pictures of one time range of a file in memory, decoded by a pipeline of its
 * own. Open fixes the file and picture format; Fill builds the pipeline on first use, records the
 * range and starts it, or, while the pipeline still prerolls, leaves the start to Prerolled, which
 * the bus handler triggers through the message window on the main thread. StartFill seeks and
 * plays; the appsink's streaming thread hands each sample to Store, which appends it and evicts
 * the oldest beyond the byte limit. The queries read the same frames and range under m_lock, and
 * m_changed wakes a waiting Frame whenever the fill stores, ends or is cleared.
 */
#include "uFrameCache.h"

#include "uMessageWindow.h"

#include <gst/app/gstappsink.h>

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

namespace dd {

namespace {

// The fill pipeline's message to the main thread: it has prerolled (the
// pipeline's number in WParam).
constexpr unsigned kCachePrerolled = 1;

// Maps the PTS into stream time through the sample's segment; -1 when sample, buffer or PTS is
// missing, or the PTS falls outside the segment.
std::int64_t StreamTimeNs(GstSample *sample)
{
    GstBuffer *buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
        return -1;
    const GstSegment *segment = gst_sample_get_segment(sample);
    const GstClockTime t = segment && segment->format == GST_FORMAT_TIME
                               ? gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer))
                               : GST_BUFFER_PTS(buffer);
    return GST_CLOCK_TIME_IS_VALID(t) ? std::int64_t(t) : -1;
}

} // namespace

// limitBytes bounds the sum of the stored buffers' sizes, not the number of frames.
TFrameCache::TFrameCache(std::size_t limitBytes) : m_limitBytes(limitBytes) {}

TFrameCache::~TFrameCache()
{
    // Setting the pipeline to NULL first stops its streaming threads, so no Store runs against
    // members being destroyed.
    Drop();
}

std::int64_t TFrameCache::SampleTimeNs(GstSample *sample)
{
    return StreamTimeNs(sample);
}

std::int64_t TFrameCache::SampleDurationNs(GstSample *sample)
{
    GstBuffer *buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    // -1 when unknown; Store then treats the frame as 1 ns long.
    return buffer && GST_BUFFER_DURATION_IS_VALID(buffer) ? std::int64_t(GST_BUFFER_DURATION(buffer)) : -1;
}

void TFrameCache::Open(const QString &path, GstCaps *frameCaps)
{
    TGstRef<GstCaps> caps;
    // Null or empty caps leave m_caps unset, so such an Open never counts as the same and
    // MakePipeline later refuses to build.
    if (frameCaps && !gst_caps_is_empty(frameCaps)) {
        // Only the picture's format and size: the rest (rate, colorimetry)
        // follows the decoder as it does in the graph.
        const GstStructure *s = gst_caps_get_structure(frameCaps, 0);
        GstCaps *c = gst_caps_new_empty_simple("video/x-raw");
        for (const char *field : {"format", "width", "height"})
            if (const GValue *v = gst_structure_get_value(s, field))
                gst_caps_set_value(c, field, v);
        caps = TGstRef<GstCaps>::Adopt(c);
    }
    // The same file with equal reduced caps keeps the stored frames and the pipeline; anything
    // else drops both.
    const bool same = path == m_path && caps && m_caps && gst_caps_is_equal(caps.Get(), m_caps.Get());
    if (same)
        return;
    Drop();
    m_path = path;
    m_caps = std::move(caps);
}

void TFrameCache::Drop()
{
    // Stopping before Clear means no streaming thread can store into the emptied cache.
    StopPipeline();
    Clear();
    m_path.clear();
    m_caps.Reset();
}

void TFrameCache::Clear()
{
    std::lock_guard lock(m_lock);
    m_filling = false;
    m_frames.clear();
    m_bytes = 0;
    m_fromNs = -1;
    m_uptoNs = -1;
    m_firstNs = -1;
    m_reachedNs = -1;
    // With m_filling false, each waiting Frame wakes and returns empty.
    m_changed.notify_all();
}

void TFrameCache::StopPipeline()
{
    if (!m_pipeline)
        return;
    {
        std::lock_guard lock(m_lock);
        // Cleared under the lock before the state change, so a Store running meanwhile answers EOS
        // instead of storing.
        m_filling = false;
    }
    gst_element_set_state(m_pipeline.Get(), GST_STATE_NULL);
    const TGstRef<GstBus> bus = TGstRef<GstBus>::Adopt(gst_element_get_bus(m_pipeline.Get()));
    // Removing the handler keeps the bus from calling into this object after the pipeline is
    // released.
    gst_bus_set_sync_handler(bus.Get(), nullptr, nullptr, nullptr);
    m_pipeline.Reset();
    m_convert = nullptr;
    m_prerolled = false;
    m_broken = false;
}

bool TFrameCache::MakePipeline()
{
    if (m_pipeline)
        return true;
    if (m_path.isEmpty() || !m_caps)
        return false;
    TGstRef<GstElement> pipeline = TGstRef<GstElement>::Sink(gst_pipeline_new("Frame cache"));
    GstElement *source = gst_element_factory_make("filesrc", nullptr);
    GstElement *decodebin = gst_element_factory_make("decodebin", nullptr);
    GstElement *convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement *scale = gst_element_factory_make("videoscale", nullptr);
    GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    if (!pipeline || !source || !decodebin || !convert || !scale || !filter || !sink) {
        // Elements not yet in a bin are floating; ref_sink then unref frees them.
        for (GstElement *e : {source, decodebin, convert, scale, filter, sink})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        return false;
    }
    g_object_set(source, "location", m_path.toUtf8().constData(), nullptr);
    g_object_set(filter, "caps", m_caps.Get(), nullptr);
    // Decoding is not tied to the clock, so frames arrive as fast as the decoder makes them, and
    // drop FALSE keeps every sample.
    g_object_set(sink, "sync", FALSE, "max-buffers", 1u, "drop", FALSE, "qos", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = [](GstAppSink *s, gpointer self) { return OnSample(GST_ELEMENT(s), self); };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    gst_bin_add_many(GST_BIN(pipeline.Get()), source, decodebin, convert, scale, filter, sink, nullptr);
    // decodebin has no source pad yet; OnPadAdded links it to the converter once the stream is
    // typed.
    if (!gst_element_link(source, decodebin) || !gst_element_link_many(convert, scale, filter, sink, nullptr))
        return false;
    m_convert = convert;
    g_signal_connect(decodebin, "pad-added", G_CALLBACK(&TFrameCache::OnPadAdded), this);
    const TGstRef<GstBus> bus = TGstRef<GstBus>::Adopt(gst_element_get_bus(pipeline.Get()));
    gst_bus_set_sync_handler(bus.Get(), &TFrameCache::OnBusMessage, this, nullptr);
    if (!m_window) {
        // Created once and reused by later pipelines; a preroll message carrying an older pipeline
        // number is ignored.
        m_window = std::make_unique<TMessageWindow>([this](TMessage &m) {
            if (m.Msg == kCachePrerolled && int(m.WParam) == m_pipelineNumber)
                Prerolled();
        });
        m_windowHandle = m_window->Handle();
    }
    m_pipeline = std::move(pipeline);
    m_prerolled = false;
    m_broken = false;
    // Counted before the state change, so the bus handler's ASYNC_DONE already carries this
    // pipeline's number.
    ++m_pipelineNumber;
    {
        std::lock_guard lock(m_lock);
        m_error.clear();
    }
    // The pipeline prerolls on its own threads; the fill's seek is made once
    // it has (Prerolled), so that the caller never waits for it.
    if (gst_element_set_state(m_pipeline.Get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        qWarning().noquote() << "Frame cache: the file does not decode:" << ErrorText();
        StopPipeline();
        return false;
    }
    // A zero timeout only reads the current result: a pipeline already prerolled is marked now,
    // and Fill then starts the fill itself.
    if (gst_element_get_state(m_pipeline.Get(), nullptr, nullptr, 0) == GST_STATE_CHANGE_SUCCESS)
        m_prerolled = true;
    return true;
}

void TFrameCache::Prerolled()
{
    // Only the first preroll of the current pipeline counts; the ASYNC_DONE that follows the
    // fill's flushing seek arrives here too and is ignored.
    if (!m_pipeline || m_prerolled)
        return;
    m_prerolled = true;
    if (Filling())
        StartFill();
}

bool TFrameCache::StartFill()
{
    std::int64_t from = 0;
    {
        std::lock_guard lock(m_lock);
        from = m_fromNs;
    }
    // The stream from the key frame at or before the first time; stored from
    // there on by the streaming thread.
    if (!gst_element_seek(m_pipeline.Get(), 1.0, GST_FORMAT_TIME,
                          GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_SNAP_BEFORE),
                          GST_SEEK_TYPE_SET, std::max<std::int64_t>(0, from), GST_SEEK_TYPE_NONE,
                          GST_CLOCK_TIME_NONE)) {
        Clear();
        return false;
    }
    gst_element_set_state(m_pipeline.Get(), GST_STATE_PLAYING);
    return true;
}

void TFrameCache::OnPadAdded(GstElement *, GstPad *pad, gpointer self)
{
    auto *cache = static_cast<TFrameCache *>(self);
    const TGstRef<GstCaps> caps = TGstRef<GstCaps>::Adopt(gst_pad_query_caps(pad, nullptr));
    const bool video = caps && !gst_caps_is_empty(caps.Get()) &&
                       g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps.Get(), 0)), "video/");
    const TGstRef<GstPad> convertIn = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(cache->m_convert, "sink"));
    // Only the first video pad reaches the converter; a second video stream, any other stream or a
    // failed link goes to a fakesink.
    if (video && !gst_pad_is_linked(convertIn.Get()) && gst_pad_link(pad, convertIn.Get()) == GST_PAD_LINK_OK)
        return;
    // Every other stream ends in a sink of its own, or the demuxer would stop
    // on a stream that leads nowhere.
    GstElement *bin = GST_ELEMENT(gst_element_get_parent(cache->m_convert));
    GstElement *discard = gst_element_factory_make("fakesink", nullptr);
    if (bin && discard) {
        // async FALSE keeps the late sink from holding up preroll; syncing brings it to the
        // pipeline's current state.
        g_object_set(discard, "sync", FALSE, "async", FALSE, nullptr);
        gst_bin_add(GST_BIN(bin), discard);
        const TGstRef<GstPad> in = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(discard, "sink"));
        gst_pad_link(pad, in.Get());
        gst_element_sync_state_with_parent(discard);
    } else if (discard) {
        gst_object_unref(gst_object_ref_sink(discard));
    }
    if (bin)
        gst_object_unref(bin);
}

GstBusSyncReply TFrameCache::OnBusMessage(GstBus *, GstMessage *message, gpointer self)
{
    auto *cache = static_cast<TFrameCache *>(self);
    // Runs on the posting thread; only the pipeline's own ASYNC_DONE is forwarded, not its
    // children's.
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ASYNC_DONE) {
        // The first preroll of the pipeline: the main thread starts the fill.
        if (GST_IS_PIPELINE(GST_MESSAGE_SRC(message)))
            TMessageWindow::PostMessage(cache->m_windowHandle, kCachePrerolled,
                                        std::uintptr_t(cache->m_pipelineNumber.load()));
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        std::lock_guard lock(cache->m_lock);
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            // The next Fill rebuilds a pipeline marked broken.
            cache->m_broken = true;
            GError *error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            cache->m_error = QString::fromUtf8(error ? error->message : "decoding error");
            g_clear_error(&error);
        }
        // Error and end of stream both end the fill and wake a waiting Frame, which then finds
        // nothing coming.
        cache->m_filling = false;
        cache->m_changed.notify_all();
    }
    // Dropped, so released here (it holds its source element).
    gst_message_unref(message);
    return GST_BUS_DROP;
}

GstFlowReturn TFrameCache::OnSample(GstElement *sink, gpointer self)
{
    return static_cast<TFrameCache *>(self)->Store(
        TGstRef<GstSample>::Adopt(gst_app_sink_pull_sample(GST_APP_SINK(sink))));
}

GstFlowReturn TFrameCache::Store(TGstRef<GstSample> sample)
{
    const std::int64_t time = StreamTimeNs(sample.Get());
    std::int64_t duration = SampleDurationNs(sample.Get());
    GstBuffer *buffer = sample ? gst_sample_get_buffer(sample.Get()) : nullptr;
    std::lock_guard lock(m_lock);
    // Outside a fill (or past its end) the stream is told to stop.
    if (!m_filling || !buffer || time < 0)
        return m_filling ? GST_FLOW_OK : GST_FLOW_EOS;
    if (time > m_uptoNs) {
        m_filling = false;
        m_changed.notify_all();
        return GST_FLOW_EOS;
    }
    // An unknown or zero duration counts as 1 ns, so the frame matches only its exact time.
    if (duration <= 0)
        duration = 1;
    const std::size_t bytes = gst_buffer_get_size(buffer);
    // Oldest first until the new frame fits; a frame larger than the whole limit is still stored
    // once the cache is empty.
    while (!m_frames.empty() && m_bytes + bytes > m_limitBytes) {
        m_bytes -= m_frames.front().Bytes;
        m_frames.pop_front();
    }
    m_frames.push_back(TEntry{time, duration, bytes, std::move(sample)});
    m_bytes += bytes;
    if (m_firstNs < 0)
        m_firstNs = time;
    m_reachedNs = time + duration;
    // The frame reaching past uptoNs is the last: with upto at 1,000 ms, a 40 ms frame at 980 ms
    // reaches 1,020 ms, is stored, and EOS is returned.
    const bool last = m_reachedNs > m_uptoNs;
    if (last)
        m_filling = false;
    m_changed.notify_all();
    return last ? GST_FLOW_EOS : GST_FLOW_OK;
}

bool TFrameCache::Fill(std::int64_t fromNs, std::int64_t uptoNs)
{
    // A reversed range, or a pipeline that cannot be made, returns false and leaves stored frames
    // as they were.
    if (uptoNs < fromNs)
        return false;
    // A pipeline that failed is made anew.
    if (m_broken)
        StopPipeline();
    if (!MakePipeline())
        return false;
    // Earlier frames are dropped even when the new range overlaps them.
    Clear();
    ++m_fills;
    {
        std::lock_guard lock(m_lock);
        m_fromNs = std::max<std::int64_t>(0, fromNs);
        m_uptoNs = uptoNs;
        m_filling = true;
    }
    // A pipeline still prerolling starts the fill when it has.
    return !m_prerolled || StartFill();
}

bool TFrameCache::Filling() const
{
    std::lock_guard lock(m_lock);
    return m_filling;
}

const TFrameCache::TEntry *TFrameCache::FindLocked(std::int64_t ns) const
{
    // Half-open spans: a 40 ms frame at 1,000 ms covers 1,000 up to but not including 1,040 ms.
    for (const TEntry &e : m_frames)
        if (e.TimeNs <= ns && ns < e.TimeNs + e.DurationNs)
            return &e;
    return nullptr;
}

// Still to come means: the fill runs, the time lies within its range and the last stored frame's
// end has not passed it.
bool TFrameCache::ComingLocked(std::int64_t ns) const
{
    // Before the fill's first frame its key frame is not known: anything up
    // to its end may come (a wait for a frame before it ends with that first
    // frame).
    return m_filling && ns <= m_uptoNs && m_reachedNs <= ns && (m_firstNs < 0 || ns >= m_firstNs);
}

bool TFrameCache::Coming(std::int64_t ns) const
{
    std::lock_guard lock(m_lock);
    return ComingLocked(ns);
}

bool TFrameCache::CoversOrComing(std::int64_t ns) const
{
    std::lock_guard lock(m_lock);
    return FindLocked(ns) != nullptr || ComingLocked(ns);
}

// The lock is dropped between 10 ms waits and main-thread events are processed, since a call on
// the main thread would otherwise never receive the preroll message that starts the fill. Returns
// an extra reference, or empty on timeout or when the time is not coming.
TGstRef<GstSample> TFrameCache::Frame(std::int64_t ns, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        {
            std::unique_lock lock(m_lock);
            if (const TEntry *e = FindLocked(ns))
                return TGstRef<GstSample>::Ref(e->Sample.Get());
            if (!ComingLocked(ns) || clock.elapsed() >= timeoutMs)
                return {};
            m_changed.wait_for(lock, std::chrono::milliseconds(10));
        }
        QCoreApplication::processEvents();
    }
}

bool TFrameCache::Covers(std::int64_t ns) const
{
    std::lock_guard lock(m_lock);
    return FindLocked(ns) != nullptr;
}

std::int64_t TFrameCache::FirstNs() const
{
    std::lock_guard lock(m_lock);
    // Reports the stored frames, which after eviction or a key-frame snap may differ from the
    // range asked for; -1 when empty.
    return m_frames.empty() ? -1 : m_frames.front().TimeNs;
}

std::int64_t TFrameCache::EndNs() const
{
    std::lock_guard lock(m_lock);
    return m_frames.empty() ? -1 : m_frames.back().TimeNs + m_frames.back().DurationNs;
}

int TFrameCache::Count() const
{
    std::lock_guard lock(m_lock);
    return int(m_frames.size());
}

std::size_t TFrameCache::Bytes() const
{
    std::lock_guard lock(m_lock);
    return m_bytes;
}

QString TFrameCache::ErrorText() const
{
    std::lock_guard lock(m_lock);
    return m_error;
}

} // namespace dd
