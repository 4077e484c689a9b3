/*
 * Registers a GStreamer in-place transform whose instances each carry a TAudioNotifier, built in
 * instance init and destroyed in finalize, and forwards start, caps, tag events and buffers to it.
 * The notifier keeps the audio format from the negotiated caps, fills in a missing byte rate from
 * the stream's bit-rate tags, and posts its two reports to the manager window. The first sample of
 * a run reports the format; a caps or bit-rate change after it reports again, and before that it
 * only updates the stored data.
 */
#include "uAudioNotifier.h"

#include "uCapsMediaType.h"

#include <memory>
#include <new>

// The GObject side of the element (see uVideoNotifier.cpp).
namespace {

struct DdAudioNotifier {
    GstBaseTransform parent;
    // Raw space for the C++ state inside the GObject instance; placement construction gives it its
    // lifetime.
    alignas(dd::TAudioNotifier) unsigned char storage[sizeof(dd::TAudioNotifier)];
};

struct DdAudioNotifierClass {
    GstBaseTransformClass parent_class;
};

G_DEFINE_TYPE(DdAudioNotifier, dd_audio_notifier, GST_TYPE_BASE_TRANSFORM)

dd::TAudioNotifier *State(gpointer instance)
{
    // std::launder is needed because the object was created in the byte array by
    // std::construct_at.
    return std::launder(reinterpret_cast<dd::TAudioNotifier *>(static_cast<DdAudioNotifier *>(instance)->storage));
}

GstStaticPadTemplate sinkTemplate = GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

void dd_audio_notifier_finalize(GObject *object)
{
    std::destroy_at(State(object));
    G_OBJECT_CLASS(dd_audio_notifier_parent_class)->finalize(object);
}

gboolean dd_audio_notifier_start(GstBaseTransform *trans)
{
    State(trans)->StartStreaming();
    return TRUE;
}

gboolean dd_audio_notifier_set_caps(GstBaseTransform *trans, GstCaps *inCaps, GstCaps *outCaps)
{
    return State(trans)->SetCaps(inCaps, outCaps);
}

gboolean dd_audio_notifier_accept_caps(GstBaseTransform *trans, GstPadDirection direction, GstCaps *caps)
{
    // Only caps arriving on the sink pad are checked against the notifier's input rule; everything
    // else goes to the parent's check.
    if (direction == GST_PAD_SINK && dd::Failed(State(trans)->CheckInputType(dd::MediaTypeFromCaps(caps))))
        return FALSE;
    return GST_BASE_TRANSFORM_CLASS(dd_audio_notifier_parent_class)->accept_caps(trans, direction, caps);
}

GstFlowReturn dd_audio_notifier_transform_ip(GstBaseTransform *trans, GstBuffer *buffer)
{
    return State(trans)->Transform(buffer);
}

gboolean dd_audio_notifier_sink_event(GstBaseTransform *trans, GstEvent *event)
{
    if (GST_EVENT_TYPE(event) == GST_EVENT_TAG) {
        GstTagList *tags = nullptr;
        gst_event_parse_tag(event, &tags);
        guint bitrate = 0;
        // The exact bit rate is preferred; the nominal one is the fallback.
        if (tags && (gst_tag_list_get_uint(tags, GST_TAG_BITRATE, &bitrate) ||
                     gst_tag_list_get_uint(tags, GST_TAG_NOMINAL_BITRATE, &bitrate)))
            State(trans)->StreamBitrate(bitrate);
    }
    // The event's reference passes to the parent class.
    return GST_BASE_TRANSFORM_CLASS(dd_audio_notifier_parent_class)->sink_event(trans, event);
}

void dd_audio_notifier_class_init(DdAudioNotifierClass *klass)
{
    G_OBJECT_CLASS(klass)->finalize = dd_audio_notifier_finalize;
    auto *elementClass = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(elementClass, dd::TAudioNotifier::kFriendlyName, "Filter/Analyzer/Audio",
                                          "Reports the format of the compressed audio it passes on", "DoDidove");
    gst_element_class_add_metadata(elementClass, "class-id",
                                   dd::TAudioNotifier::kClassId.ToString().toLatin1().constData());
    gst_element_class_add_static_pad_template(elementClass, &sinkTemplate);
    gst_element_class_add_static_pad_template(elementClass, &srcTemplate);
    auto *transClass = GST_BASE_TRANSFORM_CLASS(klass);
    transClass->start = dd_audio_notifier_start;
    transClass->set_caps = dd_audio_notifier_set_caps;
    transClass->accept_caps = dd_audio_notifier_accept_caps;
    transClass->sink_event = dd_audio_notifier_sink_event;
    transClass->transform_ip = dd_audio_notifier_transform_ip;
    // Without this the base class would skip transform_ip on a pass-through element, and no sample
    // would ever trigger the report.
    transClass->transform_ip_on_passthrough = TRUE;
}

void dd_audio_notifier_init(DdAudioNotifier *self)
{
    // Constructed before any other callback can reach State.
    std::construct_at(State(self), GST_BASE_TRANSFORM(self));
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(self), TRUE);
}

} // namespace

namespace dd {

GType TAudioNotifier::ElementType()
{
    return dd_audio_notifier_get_type();
}

TGstRef<GstElement> TAudioNotifier::Create(const char *name)
{
    RegisterNotifierElements();
    return TGstRef<GstElement>::Sink(gst_element_factory_make(kFactoryName, name));
}

TAudioNotifier *TAudioNotifier::FromElement(GstElement *element)
{
    // Any other element type, or null, gives nullptr rather than a cast of foreign memory.
    if (!element || !G_TYPE_CHECK_INSTANCE_TYPE(element, ElementType()))
        return nullptr;
    return State(element);
}

void TAudioNotifier::SetNotify(bool on)
{
    m_notify = on;
    // The element becomes active whatever on is; on only decides whether reports are posted.
    m_active = true;
}

TAudioData TAudioNotifier::CurrentAudioData() const
{
    std::lock_guard lock(m_lock);
    return m_audio;
}

void TAudioNotifier::StartStreaming()
{
    std::lock_guard lock(m_lock);
    const TMediaType input = InputConnectionType();
    if (!input.MajorType.IsNull())
        StoreConnectionType(input);
    // Starts a new run: the next buffer reports, and the next bit-rate tag counts again.
    m_firstSample = true;
    m_tagBitrate = 0;
}

TMediaType TAudioNotifier::WithStreamBitrate(TMediaType type) const
{
    // Compressed audio caps often lack the bit rate (AAC, AC-3); the
    // stream's tags carry it.
    if (m_tagBitrate > 0 && type.HasFormat(guids::FormatWaveFormatEx, TWaveFormatEx::kSize)) {
        TWaveFormatEx wave = TWaveFormatEx::Read(type.Format);
        if (wave.AvgBytesPerSec == 0) {
            // Example: a 192,000 bit/s tag gives 24,000 bytes per second; a rate already in the
            // caps is left as it is.
            wave.AvgBytesPerSec = m_tagBitrate / 8;
            type.Format = wave.ToBlock();
        }
    }
    return type;
}

bool TAudioNotifier::SetCaps(GstCaps *inCaps, GstCaps *outCaps)
{
    const TMediaType input = MediaTypeFromCaps(inCaps);
    // Returning false refuses the caps pair.
    if (Failed(CheckTransform(input, MediaTypeFromCaps(outCaps))))
        return false;
    std::lock_guard lock(m_lock);
    StoreConnectionType(input);
    m_input = input;
    // As for video: the first caps of a run are reported by the first sample.
    if (GetAudioData(WithStreamBitrate(input), m_audio) && m_notify && !m_firstSample)
        NotifyAudio();
    return true;
}

void TAudioNotifier::StreamBitrate(std::uint32_t bitsPerSecond)
{
    std::lock_guard lock(m_lock);
    // The first rate of a run is kept: parsers send estimates again and
    // again, which would report the format at every change.
    if (bitsPerSecond == 0 || m_tagBitrate != 0)
        return;
    m_tagBitrate = bitsPerSecond;
    TAudioData data;
    // Nothing new to tell when the added bit rate leaves the description unchanged.
    if (!GetAudioData(WithStreamBitrate(m_input), data) || data.Description == m_audio.Description)
        return;
    m_audio = data;
    // Reported with the first sample, or now when that has passed.
    if (m_notify && !m_firstSample)
        NotifyAudio();
}

void TAudioNotifier::NotifyAudio()
{
    if (!m_notify)
        return;
    // Two posts per report, format text then data, each with a copy of m_audio.
    TMessageWindow::PostMessage(m_managerWindow, WM_AUD_NOTIFY, kNotifyFormatText, 0, m_audio);
    TMessageWindow::PostMessage(m_managerWindow, WM_AUD_NOTIFY, kNotifyData, 0, m_audio);
}

GstFlowReturn TAudioNotifier::Transform(GstBuffer *)
{
    if (!m_active)
        return GST_FLOW_OK;
    std::lock_guard lock(m_lock);
    // The buffer itself is never touched; only the run's first one posts a report.
    if (m_firstSample)
        NotifyAudio();
    m_previousAudio = m_audio;
    m_firstSample = false;
    return GST_FLOW_OK;
}

} // namespace dd
