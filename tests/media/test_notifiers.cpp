// The notifier elements in a real pipeline: appsrc -> notifier -> appsink,
// with message windows as the managers.

#include "media_test_support.h"
#include "uAudioNotifier.h"
#include "uDVCodes.h"
#include "uFilterGraph.h"
#include "uGstRef.h"
#include "uVideoNotifier.h"

#include <QCoreApplication>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dd {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One message as a receiver saw it: its number, its wParam and a copy of its data payload, so a
// test can check it after the window that handled it is gone.
struct TReceived {
    unsigned msg;
    std::uintptr_t wParam;
    std::any data;
};

// A pipeline around one notifier and three receivers that record what they
// are posted, in order, across all three.
class TNotifierRig {
public:
    // Builds appsrc -> notifier -> appsink in one pipeline, with `caps` fixing the stream type the
    // notifier is given. All three windows append to the same m_received, so the order of messages
    // across the video, navigation and audio managers is kept.
    TNotifierRig(bool video, const char *caps)
    {
        test::InitGStreamer();
        // The handlers capture `this`; the windows belong to the rig, so they never write into a
        // vector that is already gone.
        for (auto *window : {&m_videoManager, &m_navigationManager, &m_audioManager})
            *window = std::make_unique<TMessageWindow>(
                [this](TMessage &m) { m_received.push_back({m.Msg, m.WParam, m.Data}); });
        m_pipeline = TGstRef<GstElement>::Sink(gst_pipeline_new("Filtergraph"));
        // Only one notifier kind is made; SwitchOn tells them apart because Video() is null for an
        // audio notifier.
        m_notifier = video ? TVideoNotifier::Create() : TAudioNotifier::Create();
        GstElement *src = gst_element_factory_make("appsrc", nullptr);
        GstElement *sink = gst_element_factory_make("appsink", nullptr);
        const TGstRef<GstCaps> srcCaps = TGstRef<GstCaps>::Adopt(gst_caps_from_string(caps));
        // A time-format source makes the PTS set in Push the stream times the notifier sees, such
        // as the 0, 40 and 80 ms that later appear in the DV ring.
        g_object_set(src, "caps", srcCaps.Get(), "format", GST_FORMAT_TIME, nullptr);
        // Without clock sync the sink hands over each sample at once, so a PTS of 80 ms never
        // makes a pull wait.
        g_object_set(sink, "sync", FALSE, nullptr);
        // The bin takes the reference it is given, so the notifier gets an extra one here;
        // m_notifier keeps its own, and Video() and Audio() stay usable while the pipeline runs.
        gst_bin_add_many(GST_BIN(m_pipeline.Get()), src, GST_ELEMENT(gst_object_ref(m_notifier.Get())), sink,
                         nullptr);
        gst_element_link_many(src, m_notifier.Get(), sink, nullptr);
        m_src = TGstRef<GstElement>::Ref(src);
        m_sink = TGstRef<GstElement>::Ref(sink);
    }
    // Sets the pipeline to NULL before the members drop their references, as GStreamer wants
    // before elements are released.
    ~TNotifierRig() { Stop(); }

    TVideoNotifier *Video() { return TVideoNotifier::FromElement(m_notifier.Get()); }
    TAudioNotifier *Audio() { return TAudioNotifier::FromElement(m_notifier.Get()); }

    // Switches the notifier on the way a build does.
    void SwitchOn()
    {
        // The frame-duration flag and both windows are set before notifying is switched on last.
        if (auto *v = Video()) {
            v->SetFrameDurationNotify(true);
            v->SetNavigationWindow(m_navigationManager->Handle());
            v->SetManagerWindow(m_videoManager->Handle());
            v->SetNotify(true);
        } else {
            Audio()->SetManagerWindow(m_audioManager->Handle());
            Audio()->SetNotify(true);
        }
    }

    // A fatal assertion in a helper returns only from this function, so the calling test goes on
    // after a failed state change.
    void Play() { ASSERT_NE(gst_element_set_state(m_pipeline.Get(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE); }

    void Stop()
    {
        // Also called by the destructor after an explicit Stop; setting NULL again does nothing
        // harmful.
        if (m_pipeline)
            gst_element_set_state(m_pipeline.Get(), GST_STATE_NULL);
    }

    // Pushes one buffer and answers the bytes that came out of the notifier.
    Bytes Push(TGstRef<GstBuffer> buffer, GstClockTime pts = 0)
    {
        // The time is written before the push, and Release hands the reference to appsrc, which
        // takes ownership of pushed buffers.
        GST_BUFFER_PTS(buffer.Get()) = pts;
        // A failed push and a pull timeout both give empty bytes, so a comparison with the input
        // fails instead of hanging.
        if (gst_app_src_push_buffer(GST_APP_SRC(m_src.Get()), buffer.Release()) != GST_FLOW_OK)
            return {};
        // Waits at most 5 s; the notifier passes each buffer on, so one push yields one sample.
        GstSample *raw = gst_app_sink_try_pull_sample(GST_APP_SINK(m_sink.Get()), 5 * GST_SECOND);
        if (!raw)
            return {};
        const TGstRef<GstSample> sample = TGstRef<GstSample>::Adopt(raw);
        GstBuffer *out = gst_sample_get_buffer(sample.Get());
        // Copies the whole output buffer out, so tests can compare it byte for byte with what went
        // in.
        Bytes bytes(gst_buffer_get_size(out));
        gst_buffer_extract(out, 0, bytes.data(), bytes.size());
        return bytes;
    }

    Bytes Push(const Bytes &bytes, GstClockTime pts = 0) { return Push(MakeBuffer(bytes), pts); }

    static TGstRef<GstBuffer> MakeBuffer(const Bytes &bytes)
    {
        // The bytes are copied into new memory, so the vector may go away once the buffer is made.
        return TGstRef<GstBuffer>::Adopt(gst_buffer_new_memdup(bytes.data(), bytes.size()));
    }

    void SetCaps(const char *caps)
    {
        const TGstRef<GstCaps> c = TGstRef<GstCaps>::Adopt(gst_caps_from_string(caps));
        // The new caps go out with the next pushed buffer, and that is when the notifier sees and
        // reports them.
        gst_app_src_set_caps(GST_APP_SRC(m_src.Get()), c.Get());
    }

    // Everything posted so far, handled by the receivers in posting order.
    const std::vector<TReceived> &Received()
    {
        // Posted messages wait in the Qt event queue; until this runs, m_received holds only what
        // earlier calls delivered.
        QCoreApplication::sendPostedEvents();
        return m_received;
    }

    std::vector<TVideoData> VideoFormats()
    {
        std::vector<TVideoData> out;
        // Keeps the payload of each WM_VID_FORMAT in posting order; any_cast throws if a payload
        // is not TVideoData.
        for (const auto &r : Received())
            if (r.msg == WM_VID_FORMAT)
                out.push_back(std::any_cast<TVideoData>(r.data));
        return out;
    }

    // The fields are public so tests can reach the windows and the notifier directly.
    TGstRef<GstElement> m_pipeline;
    TGstRef<GstElement> m_notifier;
    TGstRef<GstElement> m_src;
    TGstRef<GstElement> m_sink;
    std::unique_ptr<TMessageWindow> m_videoManager, m_navigationManager, m_audioManager;
    std::vector<TReceived> m_received;
};

// 25 frames per second is 40 ms per frame, which is 400000 in the 100 ns units that
// WM_NAV_FRAMEDURATION carries.
constexpr const char *kDVCaps = "video/x-dv, systemstream=false, width=720, height=576, framerate=25/1";
constexpr const char *kMpeg2Caps = "video/mpeg, mpegversion=2, systemstream=false, width=720, height=576, "
                                   "framerate=25/1, pixel-aspect-ratio=64/45";

// A zeroed 625-line frame in which byte 3 of DIF sequences 0 to 6, 10 and 11 is 0xBF, and
// sequences 7, 8 and 9 carry 0x3F instead.
Bytes DVFrameWithDamagedHeaders()
{
    Bytes f(kDVFrameSize625, 0);
    for (int k = 0; k < 12; ++k)
        f[k * kDifSequenceSize + 3] = k < 7 || k >= 10 ? 0xBF : 0x3F;
    return f;
}

bool AllHeadersRepaired(const Bytes &f)
{
    // Only sequences 0 to 9 are checked; a short or empty vector, such as a failed Push gives,
    // fails the size test.
    for (int k = 0; k < 10; ++k)
        if (f.size() != kDVFrameSize625 || f[k * kDifSequenceSize + 3] != 0xBF)
            return false;
    return true;
}

TEST(VideoNotifier, RegisteredUnderItsFriendlyNameAndClassId)
{
    test::InitGStreamer();
    for (const auto &[factoryName, friendly, classId] :
         {std::tuple{TVideoNotifier::kFactoryName, TVideoNotifier::kFriendlyName, "{B5876E86-32D4-4CAD-B3B7-772BF0966F73}"},
          std::tuple{TAudioNotifier::kFactoryName, TAudioNotifier::kFriendlyName, "{EEB59708-9EEF-4CBB-A5FA-F1B0C67F72FB}"}}) {
        const TGstRef<GstElementFactory> factory =
            TGstRef<GstElementFactory>::Adopt(gst_element_factory_find(factoryName));
        ASSERT_TRUE(factory) << factoryName;
        EXPECT_STREQ(gst_element_factory_get_metadata(factory.Get(), GST_ELEMENT_METADATA_LONGNAME), friendly);
        EXPECT_STREQ(gst_element_factory_get_metadata(factory.Get(), "class-id"), classId);
        // Building from the parsed class id must give an element of the same factory as the name
        // lookup.
        const TGstRef<GstElement> made = CreateNotifierByClassId(*TGuid::FromString(QString::fromLatin1(classId)));
        ASSERT_TRUE(made);
        EXPECT_STREQ(GST_OBJECT_NAME(gst_element_get_factory(made.Get())), factoryName);
    }
    // A format GUID is not a notifier's class id, so no element is made.
    EXPECT_FALSE(CreateNotifierByClassId(guids::FormatVideoInfo));
}

TEST(VideoNotifier, DVFrameIsRepairedOnTheWayAndReported)
{
    TNotifierRig rig(true, kDVCaps);
    rig.SwitchOn();
    rig.Play();

    // The source keeps a reference, so the buffer is shared: the element must
    // repair a copy of its own and leave the source's bytes alone.
    TGstRef<GstBuffer> shared = TNotifierRig::MakeBuffer(DVFrameWithDamagedHeaders());
    const Bytes out = rig.Push(shared, 0);
    EXPECT_TRUE(AllHeadersRepaired(out));
    GstMapInfo map;
    ASSERT_TRUE(gst_buffer_map(shared.Get(), &map, GST_MAP_READ));
    // Sequence 7 still holds 0x3F in the buffer the test kept, while the output had it repaired.
    EXPECT_EQ(map.data[7 * kDifSequenceSize + 3], 0x3F);
    gst_buffer_unmap(shared.Get(), &map);

    // The later frames carry 40 and 80 ms, which the ring entries must show as their stream times.
    EXPECT_TRUE(AllHeadersRepaired(rig.Push(DVFrameWithDamagedHeaders(), 40 * GST_MSECOND)));
    rig.Push(DVFrameWithDamagedHeaders(), 80 * GST_MSECOND);

    // One frame duration, then the format as the caps say and as the first
    // frame says (4:3); nothing for the later, identical frames.  The stream's
    // first frame also starts its first camcorder scene.
    auto received = rig.Received();
    // `received` is a copy, so erasing scene messages leaves the rig's list alone and VideoFormats
    // below still reads everything; erase_if answers how many it removed.
    const auto scenes = std::erase_if(received, [](const auto &m) { return m.msg == WM_DV_SCENE; });
    EXPECT_EQ(scenes, 1u);
    // Once the scene is taken out: one frame duration and two format reports.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].msg, WM_NAV_FRAMEDURATION);
    EXPECT_EQ(received[0].wParam, 400000u);
    const auto formats = rig.VideoFormats();
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0].DescribedName, QStringLiteral("dvsd - DV Type 2"));
    EXPECT_EQ(formats[1].DescribedName, QStringLiteral("dvsd - DV Type 2 (4x3)"));
    // 4:3 at a width of 720 gives 720 * 3 / 4 = 540 lines.
    EXPECT_EQ(formats[1].SizeText, QStringLiteral("720x540"));

    // The ring holds one DV record per frame with its time stamp.
    TVideoNotifier *v = rig.Video();
    // After three frames the index is 3, and slots 1 to 3 hold frames 0 to 2.
    ASSERT_EQ(v->DVRingIndex(), 3);
    for (int slot = 1; slot <= 3; ++slot) {
        const auto entry = v->DVRingEntry(slot);
        EXPECT_EQ(entry.Data.FrameNumber, slot - 1);
        EXPECT_EQ(entry.Data.System, DV_SYSTEM_625_50);
        EXPECT_TRUE(entry.Data.Analysed);
        EXPECT_EQ(entry.StreamTime, GstClockTime(slot - 1) * 40 * GST_MSECOND);
    }
    EXPECT_EQ(v->CurrentDVData().FrameNumber, 2);
}

TEST(VideoNotifier, NeverSwitchedOnPostsNothingAndChangesNothing)
{
    TNotifierRig rig(true, kDVCaps);
    rig.Video()->SetNavigationWindow(rig.m_navigationManager->Handle());
    rig.Video()->SetManagerWindow(rig.m_videoManager->Handle());
    rig.Play();
    const Bytes frame = DVFrameWithDamagedHeaders();
    // Bytes come out unchanged, damaged headers included, because notifying was never switched on
    // even though both windows are set.
    EXPECT_EQ(rig.Push(frame), frame);
    EXPECT_EQ(rig.Push(frame), frame);
    EXPECT_TRUE(rig.Received().empty());
}

TEST(VideoNotifier, Mpeg2SequenceHeaderReportsTwiceOnTheFirstSample)
{
    TNotifierRig rig(true, kMpeg2Caps);
    rig.SwitchOn();
    rig.Play();
    // 720 x 576, aspect code 3 (16:9), frame rate code 3 (25).
    const Bytes header{0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x33, 0xFF, 0xFF};
    EXPECT_EQ(rig.Push(header), header);
    auto formats = rig.VideoFormats();
    ASSERT_EQ(formats.size(), 2u);
    // The report made from the caps has no aspect; the one made from the header has 16:9, and 720
    // * 9 / 16 = 405 lines.
    EXPECT_EQ(formats[0].AspectKind, TAspectKind::None);
    EXPECT_EQ(formats[1].AspectKind, TAspectKind::Ratio16x9);
    EXPECT_EQ(formats[1].SizeText, QStringLiteral("720x405"));

    // Samples without a usable header change nothing: too short, wrong start
    // code, a zero nibble in byte 7.
    for (const Bytes &other : {Bytes{0x00, 0x00, 0x01}, Bytes{0x00, 0x00, 0x01, 0xB5, 0x2D, 0x02, 0x40, 0x23},
                               Bytes{0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x20}})
        EXPECT_EQ(rig.Push(other), other);
    // The same header again changes nothing either.
    rig.Push(header);
    // Neither the unusable samples nor the repeated header add a report, and the stored aspect
    // stays 16:9.
    EXPECT_EQ(rig.VideoFormats().size(), 2u);
    EXPECT_EQ(rig.Video()->CurrentVideoData().AspectKind, TAspectKind::Ratio16x9);
}

TEST(VideoNotifier, NewCapsReportAtOnceAndTypesAreChecked)
{
    TNotifierRig rig(true, "video/x-h264, stream-format=avc, alignment=au, width=320, height=240, framerate=25/1");
    TVideoNotifier *v = rig.Video();
    TMediaType type;
    EXPECT_EQ(v->GetMediaType(-1, type), E_INVALIDARG);
    EXPECT_EQ(v->GetMediaType(0, type), VFW_S_NO_MORE_ITEMS); // not connected yet
    const TMediaType hevc = {guids::MediaTypeVideo, TGuid::FromFourCC("HEVC"), guids::FormatVideoInfo2, {}};
    EXPECT_EQ(v->CheckInputType(hevc), S_OK); // nothing stored yet: anything goes

    rig.SwitchOn();
    rig.Play();
    // The two samples carry the caps, which is what connects the type that GetMediaType answers.
    rig.Push(Bytes(100, 1));
    rig.Push(Bytes(100, 2));
    // stream-format=avc gives the avc1 subtype; index 1 shows that exactly one type is offered.
    EXPECT_EQ(v->GetMediaType(0, type), S_OK);
    EXPECT_EQ(type.SubType, TGuid::FromFourCC("avc1"));
    EXPECT_EQ(v->GetMediaType(1, type), VFW_S_NO_MORE_ITEMS);
    // Once a type is stored, only that type is accepted as input.
    EXPECT_EQ(v->CheckInputType(hevc), E_FAIL);
    EXPECT_EQ(v->CheckInputType(type), S_OK);
    // An input and an output of different types are refused.
    EXPECT_EQ(TNotifierBase::CheckTransform(type, hevc), VFW_E_TYPE_NOT_ACCEPTED);

    // Same stream type, new frame rate: reported with the next sample's caps.
    rig.SetCaps("video/x-h264, stream-format=avc, alignment=au, width=320, height=240, framerate=50/1");
    // This sample carries the 50 fps caps, and 1 s / 50 = 20 ms = 200000.
    rig.Push(Bytes(100, 3));
    const auto &received = rig.Received();
    std::vector<std::pair<unsigned, std::uintptr_t>> seen;
    for (const auto &r : received)
        seen.emplace_back(r.msg, r.msg == WM_NAV_FRAMEDURATION ? r.wParam : 0);
    const std::vector<std::pair<unsigned, std::uintptr_t>> expected{
        {WM_NAV_FRAMEDURATION, 400000}, {WM_VID_FORMAT, 0}, {WM_NAV_FRAMEDURATION, 200000}, {WM_VID_FORMAT, 0}};
    EXPECT_EQ(seen, expected);
}

TEST(AudioNotifier, ReportsThreeThenNineAndReceiversReadCopies)
{
    // Held through a pointer so the rig can be destroyed halfway through the test.
    auto rig = std::make_unique<TNotifierRig>(false, "audio/x-raw, format=S16LE, layout=interleaved, rate=48000, "
                                                     "channels=2");
    rig->SwitchOn();
    rig->Play();
    // 480 stereo 16-bit frames (4 bytes each), which is 10 ms at 48 kHz; 48000 * 16 * 2 = 1536000
    // bit/s gives the "1536 Kbit/s" below.
    const Bytes pcm(4 * 480, 7);
    EXPECT_EQ(rig->Push(pcm), pcm);
    EXPECT_EQ(rig->Push(pcm), pcm);

    // Tear the whole graph down before the receivers run: what they read is
    // their own copy.
    std::vector<TReceived> received;
    // m_received dies with the rig, so the handler now writes into a local vector.
    rig->m_audioManager->SetHandler([&](TMessage &m) { received.push_back({m.Msg, m.WParam, m.Data}); });
    rig->Stop();
    // The window is moved out so it outlives the rig and still delivers the queued messages.
    auto window = std::move(rig->m_audioManager);
    rig.reset();
    // The pipeline, the notifier and the other windows are gone when these handlers run.
    QCoreApplication::sendPostedEvents();

    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].wParam, TAudioNotifier::kNotifyFormatText);
    EXPECT_EQ(received[1].wParam, TAudioNotifier::kNotifyData);
    for (const auto &r : received) {
        EXPECT_EQ(r.msg, WM_AUD_NOTIFY);
        EXPECT_EQ(std::any_cast<TAudioData>(r.data).Description,
                  QStringLiteral(" 48000 Hz 16 bits  1536 Kbit/s stereo"));
    }
}

} // namespace
} // namespace dd

namespace dd {
namespace {

TEST(VideoNotifier, WithoutAFrameRateTheBuffersDurationIsTheFrameDuration)
{
    TNotifierRig rig(true, "video/x-h264, stream-format=byte-stream, alignment=au, width=320, height=240");
    rig.SwitchOn();
    rig.Play();
    // The caps have no frame rate, so each buffer carries a 40 ms duration.
    for (int i = 0; i < 2; ++i) {
        TGstRef<GstBuffer> buffer = TNotifierRig::MakeBuffer(Bytes(64, 0));
        GST_BUFFER_DURATION(buffer.Get()) = 40 * GST_MSECOND;
        rig.Push(buffer, i * 40 * GST_MSECOND);
    }
    std::vector<std::uintptr_t> durations;
    for (const auto &r : rig.Received())
        if (r.msg == WM_NAV_FRAMEDURATION)
            durations.push_back(r.wParam);
    // Two buffers with the same duration give a single report of 400000.
    EXPECT_EQ(durations, (std::vector<std::uintptr_t>{400000u}));
}

TEST(AudioNotifier, CompressedAudioTakesItsBitRateFromTheStreamsTags)
{
    TNotifierRig rig(false, "audio/mpeg, mpegversion=4, stream-format=raw, rate=48000, channels=2");
    rig.SwitchOn();
    rig.Play();
    rig.Push(Bytes(32, 0));
    // The tag event takes ownership of the list, so it is not freed here.
    GstTagList *tags = gst_tag_list_new(GST_TAG_BITRATE, 96000u, nullptr);
    // The tag goes straight to the notifier's input pad, between the first sample and the second.
    const TGstRef<GstPad> in = InputPin(rig.m_notifier.Get());
    gst_pad_send_event(in.Get(), gst_event_new_tag(tags));
    rig.Push(Bytes(32, 0), 20 * GST_MSECOND);
    TAudioData last;
    // Only the last data report counts, since it is the one made after the tag arrived.
    for (const auto &r : rig.Received())
        if (r.msg == WM_AUD_NOTIFY && r.wParam == TAudioNotifier::kNotifyData)
            last = std::any_cast<TAudioData>(r.data);
    EXPECT_EQ(last.BitRate, 96000);
    EXPECT_TRUE(last.Description.contains(QStringLiteral("96 Kbit/s"))) << last.Description.toStdString();
}

} // namespace
} // namespace dd
