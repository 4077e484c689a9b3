/*
 * Builds a splitter from a filesrc and a decodebin inside a custom GstBin: decodebin is stopped
 * before any decoder, so the exposed pads carry demuxed or parsed streams. Load locks the bin
 * against its parent's state changes, sets it to PAUSED and waits on m_changed until no-more-pads,
 * an error or the watchdog deadline. Each exposed pad is held by a blocking probe; video and audio
 * pads are routed through a queue to a ghost pad that FindPin hands out. GraphStarting lifts the
 * holds, drops the data of streams nobody linked, and lets the bin follow its parent. m_lock
 * guards the stream list, the error text and the flags, which decodebin's signal callbacks and
 * Load's caller both touch.
 */
#include "uSplitterSource.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace dd {

// ---- the bin type: a GstBin that lets its filter see errors during a load

namespace {

struct KwSplitterBin {
    GstBin parent;
};
struct KwSplitterBinClass {
    GstBinClass parentClass;
};

// Defines kw_splitter_bin_get_type and kw_splitter_bin_parent_class, which the functions below
// use.
G_DEFINE_TYPE(KwSplitterBin, kw_splitter_bin, GST_TYPE_BIN)

void KwSplitterHandleMessage(GstBin *bin, GstMessage *message)
{
    // A message consumed by LoadError is released here and never passed to the parent, so it does
    // not reach the bus during a load.
    if (auto *source = TSplitterSource::FromElement(GST_ELEMENT(bin)); source && source->LoadError(message)) {
        gst_message_unref(message);
        return;
    }
    GST_BIN_CLASS(kw_splitter_bin_parent_class)->handle_message(bin, message);
}

void kw_splitter_bin_class_init(KwSplitterBinClass *klass)
{
    GST_BIN_CLASS(klass)->handle_message = KwSplitterHandleMessage;
}

void kw_splitter_bin_init(KwSplitterBin *) {}

// The same values as decodebin's autoplug-select result: try the factory, or expose the pad.
enum { kAutoplugTry = 0, kAutoplugExpose = 1 };

// Keep demuxers and parsers; expose the stream where a decoder would come.
int AutoplugSelect(GstElement *, GstPad *, GstCaps *, GstElementFactory *factory, gpointer)
{
    const char *klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    // A factory whose class string contains "Decoder", such as "Codec/Decoder/Video", stops
    // autoplugging and exposes the pad; a missing class string means try.
    return klass && std::strstr(klass, "Decoder") ? kAutoplugExpose : kAutoplugTry;
}

void PadAdded(GstElement *, GstPad *pad, gpointer self)
{
    static_cast<TSplitterSource *>(self)->StreamAdded(pad);
}

void NoMorePads(GstElement *, gpointer self)
{
    static_cast<TSplitterSource *>(self)->StreamsComplete();
}

GstPadProbeReturn HoldData(GstPad *, GstPadProbeInfo *info, gpointer)
{
    // Sticky events (stream start, caps, segment) pass, so the stream's caps
    // are known downstream; the data waits.
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_IS_STICKY(event) && GST_EVENT_TYPE(event) != GST_EVENT_EOS)
            return GST_PAD_PROBE_PASS;
    }
    // OK keeps the pad blocked, so buffers and EOS wait here until GraphStarting removes the
    // probe.
    return GST_PAD_PROBE_OK;
}

// Installed on streams nobody linked, so their buffers are discarded rather than pushed into an
// unlinked pad.
GstPadProbeReturn DropData(GstPad *, GstPadProbeInfo *, gpointer)
{
    return GST_PAD_PROBE_DROP;
}

} // namespace

TGstRef<GstElement> TSplitterSource::Create(const char *name)
{
    // When either child cannot be made, the children that were made are destroyed with a ref-sink
    // and an unref, and an empty reference is returned.
    TGstRef<GstElement> bin = TGstRef<GstElement>::Sink(GST_ELEMENT(g_object_new(kw_splitter_bin_get_type(), "name", name, nullptr)));
    GstElement *source = gst_element_factory_make("filesrc", nullptr);
    GstElement *decodebin = gst_element_factory_make("decodebin", nullptr);
    if (!source || !decodebin) {
        for (GstElement *e : {source, decodebin})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        return {};
    }
    auto *splitter = new TSplitterSource;
    splitter->m_bin = bin.Get();
    splitter->m_source = source;
    Attach(bin.Get(), splitter);
    g_signal_connect(decodebin, "autoplug-select", G_CALLBACK(AutoplugSelect), nullptr);
    // The splitter pointer is the signal user data, so it must stay valid for as long as decodebin
    // can emit these signals.
    g_signal_connect(decodebin, "pad-added", G_CALLBACK(PadAdded), splitter);
    g_signal_connect(decodebin, "no-more-pads", G_CALLBACK(NoMorePads), splitter);
    gst_bin_add_many(GST_BIN(bin.Get()), source, decodebin, nullptr); // takes the floating refs
    // Linking follows gst_bin_add_many because both elements must share a parent to be linked.
    gst_element_link(source, decodebin);
    return bin;
}

TSplitterSource *TSplitterSource::FromElement(GstElement *element)
{
    return dynamic_cast<TSplitterSource *>(TFilterObject::Of(element));
}

QString TSplitterSource::ErrorText() const
{
    std::lock_guard lock(m_lock);
    return m_error;
}

bool TSplitterSource::LoadError(GstMessage *message)
{
    // Only errors and warnings can be consumed; every other message goes on to the parent.
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR && GST_MESSAGE_TYPE(message) != GST_MESSAGE_WARNING)
        return false;
    std::lock_guard lock(m_lock);
    // Outside a load, errors and warnings reach the bus as usual.
    if (!m_loading)
        return false;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        // Only the first error's text is kept; warnings are swallowed without being recorded.
        if (m_error.isEmpty())
            m_error = QString::fromUtf8(error ? error->message : "stream error");
        g_clear_error(&error);
        // Wakes the wait in Load, whose predicate stops on a non-empty error.
        m_changed.notify_all();
    }
    return true; // the load reports it; nobody else needs it
}

HRESULT TSplitterSource::Load(const QString &path)
{
    {
        std::lock_guard lock(m_lock);
        // One load per instance: a second or concurrent call gives E_UNEXPECTED.
        if (m_loaded || m_loading)
            return E_UNEXPECTED;
        m_loading = true;
    }
    // encodeName converts the path to the file-system encoding that filesrc's location expects.
    const QByteArray name = QFile::encodeName(path);
    g_object_set(m_source, "location", name.constData(), nullptr);
    // The graph leaves this filter alone until it starts (GraphStarting).
    gst_element_set_locked_state(m_bin, TRUE);
    // A failed state change adds its own text only when no error message has already supplied a
    // better one.
    const bool changed = gst_element_set_state(m_bin, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;

    std::unique_lock lock(m_lock);
    if (!changed && m_error.isEmpty())
        m_error = QStringLiteral("The file does not open");
    // One deadline covers both the wait for the streams and the wait for the state to settle.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWatchdogMs);
    // The predicate is checked before waiting, so a notify that arrives before the wait is not
    // missed.
    bool finished = m_changed.wait_until(lock, deadline, [&] { return m_complete || !m_error.isEmpty(); });
    if (finished && m_error.isEmpty() && !m_streams.empty()) {
        // The streams are known a moment before the filter's own change to
        // paused completes.  A graph that starts within that moment takes the
        // change still running for one of its own and never prerolls: the
        // load ends when the filter has settled.
        lock.unlock();
        // The time left, clamped at 0: for example, with a 5,000 ms watchdog and streams complete
        // after 1,200 ms, about 3,800 ms remain; with 0, get_state returns at once.
        const auto left = std::max<std::int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                   .count());
        const GstStateChangeReturn settled =
            gst_element_get_state(m_bin, nullptr, nullptr, GstClockTime(left) * GST_MSECOND);
        lock.lock();
        if (settled == GST_STATE_CHANGE_FAILURE && m_error.isEmpty())
            m_error = QStringLiteral("The file does not open");
        else if (settled == GST_STATE_CHANGE_ASYNC)
            finished = false;
    }
    // m_loading is cleared under the lock, so errors after this point go to the bus.
    m_loading = false;
    // The timeout text overwrites nothing: a recorded error always ends the wait with finished
    // true.
    if (!finished)
        m_error = QStringLiteral("No stream found within %1 ms").arg(kWatchdogMs);
    else if (m_error.isEmpty() && m_streams.empty())
        m_error = QStringLiteral("The file holds no stream");
    if (!m_error.isEmpty()) {
        lock.unlock();
        // Back to NULL: the pads go, and the graph may drop the filter.
        gst_element_set_state(m_bin, GST_STATE_NULL);
        gst_element_set_locked_state(m_bin, FALSE);
        return E_FAIL;
    }
    m_loaded = true;
    return S_OK;
}

void TSplitterSource::StreamAdded(GstPad *pad)
{
    const TGstRef<GstCaps> caps = TGstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad));
    // Caps may be missing when the pad appears; then the media name is empty, Kind stays unset and
    // the stream gets no ghost pad.
    const char *media = caps && !gst_caps_is_empty(caps.Get()) ? gst_structure_get_name(gst_caps_get_structure(caps.Get(), 0)) : "";
    TStream stream;
    stream.DecodePad = TGstRef<GstPad>::Ref(pad);
    // Image streams count as video.
    if (g_str_has_prefix(media, "video/") || g_str_has_prefix(media, "image/"))
        stream.Kind = TStreamKind::Video;
    else if (g_str_has_prefix(media, "audio/"))
        stream.Kind = TStreamKind::Audio;
    // Every exposed pad is held, including those of unknown kind, until GraphStarting.
    stream.BlockProbe = gst_pad_add_probe(
        pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM), HoldData, nullptr,
        nullptr);
    if (stream.Kind) {
        // Each kept stream goes through its own queue before the ghost pad.
        GstElement *queue = gst_element_factory_make("queue", nullptr);
        gst_bin_add(GST_BIN(m_bin), queue); // takes the floating ref
        const TGstRef<GstPad> queueSink = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(queue, "sink"));
        const TGstRef<GstPad> queueSrc = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(queue, "src"));
        gst_pad_link(pad, queueSink.Get());
        // Brings the new queue to the bin's current state, PAUSED during a load.
        gst_element_sync_state_with_parent(queue);
        // The ghost pad takes the decodebin pad's name.
        GstPad *ghost = gst_ghost_pad_new(GST_PAD_NAME(pad), queueSrc.Get());
        stream.Output = TGstRef<GstPad>::Ref(ghost);
        gst_pad_set_active(ghost, TRUE);
        gst_element_add_pad(m_bin, ghost); // takes the floating ref
    }
    // Only the list append needs the lock; the pad work above is done without it.
    std::lock_guard lock(m_lock);
    m_streams.push_back(std::move(stream));
}

void TSplitterSource::StreamsComplete()
{
    std::lock_guard lock(m_lock);
    m_complete = true;
    m_changed.notify_all();
}

TGstRef<GstPad> TSplitterSource::FindPin(TStreamKind kind) const
{
    std::lock_guard lock(m_lock);
    for (const TStream &s : m_streams) {
        // Returns the first unlinked output of the kind, so with two audio streams a second call
        // returns the other one after the first has been linked.
        if (s.Output && s.Kind == kind && !gst_pad_is_linked(s.Output.Get()))
            return s.Output;
    }
    return {};
}

int TSplitterSource::StreamCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_streams.size());
}

void TSplitterSource::GraphStarting()
{
    std::vector<std::pair<GstPad *, gulong>> release;
    {
        std::lock_guard lock(m_lock);
        // Runs once, and only after a successful load.
        if (!m_loaded || m_released)
            return;
        m_released = true;
        for (TStream &s : m_streams) {
            const bool used = s.Output && gst_pad_is_linked(s.Output.Get());
            // Streams without a linked ghost pad get a drop probe before their hold is lifted, so
            // none of their buffers passes.
            if (!used)
                gst_pad_add_probe(s.DecodePad.Get(), GST_PAD_PROBE_TYPE_BUFFER, DropData, nullptr, nullptr);
            // The probe ids are collected and removed after m_lock is released, because lifting
            // the holds lets data flow at once.
            release.emplace_back(s.DecodePad.Get(), s.BlockProbe);
            s.BlockProbe = 0;
        }
    }
    // From now on the filter follows the graph's state.
    gst_element_set_locked_state(m_bin, FALSE);
    gst_element_sync_state_with_parent(m_bin);
    for (auto [pad, probe] : release)
        if (probe)
            gst_pad_remove_probe(pad, probe);
}

} // namespace dd
