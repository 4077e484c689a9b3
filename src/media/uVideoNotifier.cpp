/*
 * Turns TVideoNotifier into a GStreamer in-place base transform. The GObject instance carries the
 * C++ object in raw storage, built in instance init and destroyed in finalize, and each transform
 * virtual method forwards to it. Start resets the per-run state. Set-caps stores the connection
 * type and switches passthrough off for DV, so those buffers arrive writable. Transform then reads
 * each buffer: it fills a missing frame duration, parses MPEG-2 sequence headers or DV frames,
 * logs every frame in a 48-slot ring, feeds DV frames to the scene detector and posts messages.
 * State read from other threads sits under m_lock; the window handles and notify flags are atomics
 * set from the main thread.
 */
#include "uVideoNotifier.h"

#include "uCapsMediaType.h"

#include <memory>
#include <new>
#include <vector>

// The GObject side of the element: a GstBaseTransform whose instance embeds
// the TVideoNotifier, constructed in instance_init and destroyed in finalize.
namespace {

struct DdVideoNotifier {
    GstBaseTransform parent;
    // GObject allocates this block but runs no C++ constructor, so the notifier is placed into it
    // by hand.
    alignas(dd::TVideoNotifier) unsigned char storage[sizeof(dd::TVideoNotifier)];
};

struct DdVideoNotifierClass {
    GstBaseTransformClass parent_class;
};

G_DEFINE_TYPE(DdVideoNotifier, dd_video_notifier, GST_TYPE_BASE_TRANSFORM)

dd::TVideoNotifier *State(gpointer instance)
{
    // std::launder is needed because the object was created in the byte array with construct_at.
    return std::launder(reinterpret_cast<dd::TVideoNotifier *>(static_cast<DdVideoNotifier *>(instance)->storage));
}

GstStaticPadTemplate sinkTemplate = GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

void dd_video_notifier_finalize(GObject *object)
{
    // The destructor runs while the instance memory is still valid; the parent's finalize is
    // chained last.
    std::destroy_at(State(object));
    G_OBJECT_CLASS(dd_video_notifier_parent_class)->finalize(object);
}

gboolean dd_video_notifier_start(GstBaseTransform *trans)
{
    State(trans)->StartStreaming();
    return TRUE;
}

gboolean dd_video_notifier_set_caps(GstBaseTransform *trans, GstCaps *inCaps, GstCaps *outCaps)
{
    return State(trans)->SetCaps(inCaps, outCaps);
}

gboolean dd_video_notifier_accept_caps(GstBaseTransform *trans, GstPadDirection direction, GstCaps *caps)
{
    // Sink caps the notifier cannot take are refused before the parent's own check;
    // source-direction caps go straight to the parent.
    if (direction == GST_PAD_SINK && dd::Failed(State(trans)->CheckInputType(dd::MediaTypeFromCaps(caps))))
        return FALSE;
    return GST_BASE_TRANSFORM_CLASS(dd_video_notifier_parent_class)->accept_caps(trans, direction, caps);
}

gboolean dd_video_notifier_sink_event(GstBaseTransform *trans, GstEvent *event)
{
    // The type is read here because once the parent has taken the event it may no longer be valid.
    const bool segment = GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT;
    // The event's reference passes to the parent class.
    const gboolean result = GST_BASE_TRANSFORM_CLASS(dd_video_notifier_parent_class)->sink_event(trans, event);
    // Only a flag is set; the next Transform reads it to restart scene detection.
    if (segment)
        State(trans)->NewSegment();
    return result;
}

GstFlowReturn dd_video_notifier_transform_ip(GstBaseTransform *trans, GstBuffer *buffer)
{
    return State(trans)->Transform(buffer);
}

void dd_video_notifier_class_init(DdVideoNotifierClass *klass)
{
    G_OBJECT_CLASS(klass)->finalize = dd_video_notifier_finalize;
    auto *elementClass = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(elementClass, dd::TVideoNotifier::kFriendlyName, "Filter/Analyzer/Video",
                                          "Reports the format and frame duration of the compressed video it passes on",
                                          "DoDidove");
    gst_element_class_add_metadata(elementClass, "class-id",
                                   dd::TVideoNotifier::kClassId.ToString().toLatin1().constData());
    gst_element_class_add_static_pad_template(elementClass, &sinkTemplate);
    gst_element_class_add_static_pad_template(elementClass, &srcTemplate);
    auto *transClass = GST_BASE_TRANSFORM_CLASS(klass);
    transClass->start = dd_video_notifier_start;
    transClass->set_caps = dd_video_notifier_set_caps;
    transClass->accept_caps = dd_video_notifier_accept_caps;
    transClass->sink_event = dd_video_notifier_sink_event;
    transClass->transform_ip = dd_video_notifier_transform_ip;
    // Without this, Transform would never see buffers in passthrough mode, and non-DV streams
    // would go unanalysed.
    transClass->transform_ip_on_passthrough = TRUE;
}

void dd_video_notifier_init(DdVideoNotifier *self)
{
    // Passthrough starts on; SetCaps turns it off once the caps show a DV stream.
    std::construct_at(State(self), GST_BASE_TRANSFORM(self));
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(self), TRUE);
}

} // namespace

namespace dd {

GType TVideoNotifier::ElementType()
{
    return dd_video_notifier_get_type();
}

TGstRef<GstElement> TVideoNotifier::Create(const char *name)
{
    RegisterNotifierElements();
    // Sink takes over the floating reference the factory returns.
    return TGstRef<GstElement>::Sink(gst_element_factory_make(kFactoryName, name));
}

TVideoNotifier *TVideoNotifier::FromElement(GstElement *element)
{
    // The type check keeps State from reading storage that only our own instances have.
    if (!element || !G_TYPE_CHECK_INSTANCE_TYPE(element, ElementType()))
        return nullptr;
    return State(element);
}

void TVideoNotifier::SetNotify(bool on)
{
    m_formatNotify = on;
    // Transform does nothing until this has been called once; SetFormatNotify alone does not
    // activate the element.
    m_active = true;
}

TVideoData TVideoNotifier::CurrentVideoData() const
{
    std::lock_guard lock(m_lock);
    return m_video;
}

TDVframeData TVideoNotifier::CurrentDVData() const
{
    std::lock_guard lock(m_lock);
    return m_dv;
}

int TVideoNotifier::DVRingIndex() const
{
    std::lock_guard lock(m_lock);
    return m_dvRingIndex;
}

TVideoNotifier::TDVRingEntry TVideoNotifier::DVRingEntry(int slot) const
{
    std::lock_guard lock(m_lock);
    // Slots are 1-based, matching DVRingIndex; an out-of-range slot gives a default entry whose
    // StreamTime is GST_CLOCK_TIME_NONE.
    if (slot < 1 || slot > kRingSize)
        return {};
    return m_dvRing[slot - 1];
}

void TVideoNotifier::StartStreaming()
{
    std::lock_guard lock(m_lock);
    const TMediaType input = InputConnectionType();
    if (!input.MajorType.IsNull())
        StoreConnectionType(input);
    // The first buffer reports the format. FrameNumber -1 makes that buffer frame 0, because
    // Transform adds one to the previous record.
    m_firstSample = true;
    m_dv.FrameNumber = -1;
    m_dv.EarliestDate = 0;
    // This is a full restart, unlike the reset after a seek in Transform, which passes false.
    m_scenes.Reset(true);
}

bool TVideoNotifier::SetCaps(GstCaps *inCaps, GstCaps *outCaps)
{
    const TMediaType input = MediaTypeFromCaps(inCaps);
    // Caps that CheckTransform rejects are refused before any state is stored.
    if (Failed(CheckTransform(input, MediaTypeFromCaps(outCaps))))
        return false;
    std::lock_guard lock(m_lock);
    StoreConnectionType(input);
    // DV frames get their header bytes repaired on the way through, so they
    // must arrive in buffers of our own; other streams are only read.
    gst_base_transform_set_passthrough(m_element, !IsDVStream());
    // The first caps of a run are the connection type: the first sample
    // reports it.  Caps that change later report at once.
    SetMediaType(input, !m_firstSample);
    return true;
}

void TVideoNotifier::NewSegment()
{
    m_newSegment = true;
}

void TVideoNotifier::SetMediaType(const TMediaType &mediaType, bool notify)
{
    // The caps replace the whole record. When they carry no frame rate, AvgTimePerFrame is zero or
    // less, and Transform fills it in from the buffers.
    m_video = GetVideoData(mediaType);
    if (notify && m_video.Valid && m_formatNotify)
        NotifyFormat();
}

bool TVideoNotifier::IsDVStream() const
{
    // The FourCC is taken from the first field of the subtype GUID.
    const QString subtype = FourCCText(m_subType.Data1);
    const bool dvInVideoInfo = (m_formatType == guids::FormatVideoInfo || m_formatType == guids::FormatVideoInfo2) &&
                               (subtype == u"dvsd" || subtype == u"dvcp");
    return dvInVideoInfo || m_formatType == guids::FormatDvInfo;
}

void TVideoNotifier::NotifyFormat()
{
    // The frame duration is posted only when it differs from the last one posted. For example, 25
    // fps gives 400000 units of 100 ns, which fits in 32 bits.
    if (m_frameDurationNotify && m_video.AvgTimePerFrame != std::int64_t(m_lastFrameDuration)) {
        const auto low = static_cast<std::uint32_t>(m_video.AvgTimePerFrame);
        TMessageWindow::PostMessage(m_navigationWindow, WM_NAV_FRAMEDURATION, low);
        m_lastFrameDuration = static_cast<std::int32_t>(low);
    }
    if (m_formatNotify)
        TMessageWindow::PostMessage(m_managerWindow, WM_VID_FORMAT, 0, 0, m_video);
}

void TVideoNotifier::AnalyseMpeg2(std::span<const std::uint8_t> d)
{
    // A sequence header: 00 00 01 B3, then 12 bits width, 12 bits height,
    // 4 bits aspect ratio information, 4 bits frame rate code.
    if (d.size() < 8 || d[0] != 0x00 || d[1] != 0x00 || d[2] != 0x01 || d[3] != 0xB3)
        return;
    // An aspect code or frame-rate code of 0 is forbidden, so such a header is ignored.
    if ((d[7] >> 4) == 0 || (d[7] & 0x0F) == 0)
        return;
    // For example, bytes 2D 02 40 give width 45*16+0 = 720 and height 2*256+64 = 576.
    m_video.Width = d[4] * 16 + (d[5] >> 4);
    m_video.Height = (d[5] & 0x0F) * 256 + d[6];
    switch (d[7] >> 4) {
    case 2:
        m_video.AspectX = 4;
        m_video.AspectY = 3;
        m_video.DisplayWidth = m_video.Width;
        // The display size is derived from the coded width: 720 gives 540 at 4:3 and 405 at 16:9.
        m_video.DisplayHeight = m_video.Width * 3 / 4;
        break;
    case 3:
        m_video.AspectX = 16;
        m_video.AspectY = 9;
        m_video.DisplayWidth = m_video.Width;
        m_video.DisplayHeight = m_video.Width * 9 / 16;
        break;
    default:
        break; // other codes leave the aspect as it was
    }
    FinishVideoData(m_video);
}

GstFlowReturn TVideoNotifier::Transform(GstBuffer *buffer)
{
    if (!m_active)
        return GST_FLOW_OK;
    std::lock_guard lock(m_lock);
    // Caps without a frame rate give no frame duration: take the buffers'
    // own (or the distance between their decoding times).
    if (m_video.AvgTimePerFrame <= 0) {
        // The duration is in nanoseconds. The DTS distance is used only when both decoding times
        // are valid and increasing.
        GstClockTime duration = GST_BUFFER_DURATION(buffer);
        if (!GST_CLOCK_TIME_IS_VALID(duration) && GST_BUFFER_DTS_IS_VALID(buffer) &&
            GST_CLOCK_TIME_IS_VALID(m_lastDts) && GST_BUFFER_DTS(buffer) > m_lastDts)
            duration = GST_BUFFER_DTS(buffer) - m_lastDts;
        // Durations under 100 ns would round to zero units of 100 ns; 40 ms becomes 400000.
        if (GST_CLOCK_TIME_IS_VALID(duration) && duration >= 100) {
            m_video.AvgTimePerFrame = std::int64_t(duration / 100);
            // On the first sample the report just below covers this change, so only one message is
            // posted.
            if (!m_firstSample)
                NotifyFormat();
        }
    }
    m_lastDts = GST_BUFFER_DTS(buffer);
    if (m_firstSample)
        NotifyFormat();
    // These snapshots number the frame and are compared with the new state to detect a format
    // change.
    m_previousDV = m_dv;
    m_previousVideo = m_video;

    const bool isMpeg2 = m_formatType == guids::FormatMpeg2Video && m_subType == guids::SubtypeMpeg2Video;
    const bool isDVType1 = m_formatType == guids::FormatDvInfo;
    // IsDVStream is also true for the DvInfo format, so type 1 is excluded here to keep the two
    // analysers apart.
    const bool isDV = !isDVType1 && IsDVStream();
    if (isMpeg2) {
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            AnalyseMpeg2({map.data, map.size});
            gst_buffer_unmap(buffer, &map);
        }
    } else if (isDV || isDVType1) {
        const auto analyse = [&](std::span<std::uint8_t> frame) {
            if (isDV)
                AnalyseDV(frame, m_video, m_dv);
            else
                AnalyseDVType1(frame, m_video, m_dv);
        };
        GstMapInfo map;
        // With passthrough off for DV, the buffer is normally writable, and the repaired header
        // bytes travel on to the decoder.
        if (gst_buffer_is_writable(buffer) && gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) {
            analyse({map.data, map.size});
            gst_buffer_unmap(buffer, &map);
        } else if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            // Shared buffer: analyse a copy; the header repair does not
            // reach the decoder for this frame.
            std::vector<std::uint8_t> copy(map.data, map.data + map.size);
            gst_buffer_unmap(buffer, &map);
            analyse(copy);
        }
    }

    m_dv.FrameNumber = m_previousDV.FrameNumber + 1;
    // An EarliestDate of 0 means no recording date has been seen yet; the smallest positive
    // RecDate is kept.
    if (m_dv.RecDate > 0 && (m_dv.EarliestDate == 0 || m_dv.EarliestDate > m_dv.RecDate))
        m_dv.EarliestDate = m_dv.RecDate;

    GstClockTime streamTime = GST_CLOCK_TIME_NONE;
    if (GST_BUFFER_PTS_IS_VALID(buffer) && m_element->segment.format == GST_FORMAT_TIME)
        streamTime = gst_segment_to_stream_time(&m_element->segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    // The index cycles 1..48: 0 becomes 1, 47 becomes 48, and 48 wraps to 1.
    m_dvRingIndex = m_dvRingIndex % kRingSize + 1;
    m_dvRing[m_dvRingIndex - 1] = TDVRingEntry{m_dv, streamTime};

    if (isDV || isDVType1) {
        // After a seek the frames before are unknown: start over without a
        // scene start of its own.
        if (m_newSegment && !m_firstSample)
            m_scenes.Reset(false);
        // -1 tells the detector that the frame's time is unknown.
        const std::int64_t time = GST_CLOCK_TIME_IS_VALID(streamTime) ? std::int64_t(streamTime) : -1;
        for (const TSceneDetector::TMark &mark : m_scenes.Frame(m_dv, m_video, time, m_video.AvgTimePerFrame))
            TMessageWindow::PostMessage(m_navigationWindow, WM_DV_SCENE, 0, mark.Start ? 0 : 1,
                                        TDVSceneMark{mark.Frame, mark.StreamTimeNs});
    }

    // A format change that the analysis finds in the samples is reported against the snapshot
    // taken before it.
    if (m_formatNotify && VideoFormatChanged(m_video, m_previousVideo))
        NotifyFormat();

    // Both flags are cleared per buffer, so a segment affects only the first frame after it.
    m_firstSample = false;
    m_newSegment = false;
    return GST_FLOW_OK;
}

} // namespace dd
