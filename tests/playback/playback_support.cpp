/*
 * Starts GStreamer once per process, builds fixture paths, makes padded raw video frames and runs
 * a test player that builds a graph on a build thread. MakeFrame lays the planes out with padded
 * strides, fills the whole buffer with noise, writes the requested samples over it and records the
 * real layout in a video meta. SplitFrame and GradientFrame only supply the sample functions.
 * TTestPlayer wires the navigation manager, graph builder, message window and build thread
 * together in its constructor. Open requests a build and waits for the finished message, then
 * Settle waits for the graph to go idle.
 */
#include "playback_support.h"

#include "uNotifierBase.h"

#include <QCoreApplication>

#include <cstdint>
#include <functional>

namespace dd::test {

void InitGStreamer()
{
    // A static local's initialiser runs once per process, even across threads, so repeated calls
    // from every test and player neither re-initialise GStreamer nor register the elements again.
    static const bool ready = [] {
        gst_init(nullptr, nullptr);
        return RegisterNotifierElements();
    }();
    (void)ready;
}

QString FixturePath(const char *name)
{
    // DODIDOVE_FIXTURES_DIR is a string-literal macro joined with "/" at compile time, so
    // "h264_aac.mp4" becomes that folder plus "/h264_aac.mp4".
    return QStringLiteral(DODIDOVE_FIXTURES_DIR "/") + QString::fromUtf8(name);
}

namespace {

// A padded frame whose samples `luma(x, y)` and `chroma(cx, cy)` (U, V)
// give.
TGstRef<GstSample> MakeFrame(GstVideoFormat format, int width, int height, int padding,
                             const std::function<std::uint8_t(int, int)> &luma,
                             const std::function<std::pair<std::uint8_t, std::uint8_t>(int, int)> &chroma)
{
    GstVideoInfo info;
    gst_video_info_set_format(&info, format, guint(width), guint(height));
    const guint planes = GST_VIDEO_INFO_N_PLANES(&info);
    gsize offset[GST_VIDEO_MAX_PLANES] = {};
    gint stride[GST_VIDEO_MAX_PLANES] = {};
    // Chroma is halved in both directions with rounding up, so a width of 5 gives 3 chroma
    // columns.
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    gsize size = 0;
    for (guint p = 0; p < planes; ++p) {
        // NV12's second plane interleaves U and V, so it needs two bytes per chroma sample; I420
        // has separate U and V planes. For width 64 and padding 24 the strides are 88 and 88 for
        // NV12, and 88, 56, 56 for I420.
        const int bytes = p == 0 ? width : (format == GST_VIDEO_FORMAT_NV12 ? 2 * chromaWidth : chromaWidth);
        stride[p] = bytes + padding;
        offset[p] = size;
        // Planes lie back to back. I420 64x48 with padding 24 gives plane 0 at 0 (88*48 = 4224
        // bytes), U at 4224 (56*24 = 1344), V at 5568, for a total of 6912.
        size += gsize(stride[p]) * gsize(p == 0 ? height : chromaHeight);
    }
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    // Every byte, padding included, starts as noise, so a reader that ignores the strides or
    // offsets reads wrong values.
    for (gsize i = 0; i < size; ++i)
        map.data[i] = std::uint8_t((i * 7919u) >> 3); // noise, padding included
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            map.data[offset[0] + gsize(y) * gsize(stride[0]) + gsize(x)] = luma(x, y);
    for (int y = 0; y < chromaHeight; ++y) {
        for (int x = 0; x < chromaWidth; ++x) {
            // The chroma callback takes chroma coordinates, not luma ones.
            const auto [u, v] = chroma(x, y);
            if (format == GST_VIDEO_FORMAT_NV12) {
                std::uint8_t *line = map.data + offset[1] + gsize(y) * gsize(stride[1]);
                line[2 * x] = u;
                line[2 * x + 1] = v;
            } else {
                map.data[offset[1] + gsize(y) * gsize(stride[1]) + gsize(x)] = u;
                map.data[offset[2] + gsize(y) * gsize(stride[2]) + gsize(x)] = v;
            }
        }
    }
    gst_buffer_unmap(buffer, &map);
    // The caps made from `info` carry no strides, so only this meta tells a consumer about the
    // padded layout.
    gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, format, guint(width), guint(height), planes,
                                   offset, stride);
    // One frame at time 0 lasting 40 ms, which is one frame at 25 fps.
    GST_BUFFER_PTS(buffer) = 0;
    GST_BUFFER_DURATION(buffer) = 40 * GST_MSECOND;
    const TGstRef<GstCaps> caps = TGstRef<GstCaps>::Adopt(gst_video_info_to_caps(&info));
    const TGstRef<GstBuffer> owned = TGstRef<GstBuffer>::Adopt(buffer);
    // gst_sample_new takes its own references to the buffer and caps, so the adopted wrappers can
    // drop theirs on return.
    return TGstRef<GstSample>::Adopt(gst_sample_new(owned.Get(), caps.Get(), nullptr, nullptr));
}

} // namespace

TGstRef<GstSample> SplitFrame(GstVideoFormat format, int width, int height, int split, int padding)
{
    // Red: Y 81 U 90 V 240; blue: Y 41 U 240 V 110.
    return MakeFrame(
        format, width, height, padding, [&](int x, int) { return std::uint8_t(x < split ? 81 : 41); },
        [&](int cx, int) {
            // Chroma column cx covers luma columns 2cx and 2cx+1. With split 33, chroma column 16
            // (luma 32 and 33) is still red.
            return 2 * cx < split ? std::pair<std::uint8_t, std::uint8_t>{90, 240}
                                  : std::pair<std::uint8_t, std::uint8_t>{240, 110};
        });
}

TGstRef<GstSample> GradientFrame(GstVideoFormat format, int width, int height, int padding)
{
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    return MakeFrame(
        format, width, height, padding, [&](int x, int) { return std::uint8_t(30 + x * 190 / width); },
        [&](int cx, int cy) {
            // Luma rises from 30 toward 220 across the width; for width 64, x = 32 gives 30 + 95 =
            // 125. U rises from 70 toward 180 down the frame, and V falls from 190 toward 70
            // across it.
            return std::pair<std::uint8_t, std::uint8_t>{std::uint8_t(70 + cy * 110 / chromaHeight),
                                                         std::uint8_t(190 - cx * 120 / chromaWidth)};
        });
}

TTestPlayer::TTestPlayer()
{
    InitGStreamer();
    m_navman = std::make_unique<TTimerNavman>();
    m_navman->CreateNew();
    m_builder = std::make_unique<TGraphBuilder>(*m_navman);
    m_builder->UseSystemDecoders();
    m_builder->NavigationWindow = m_navman->Handle();
    m_builder->OnResetMedia = [h = m_navman->Handle()] { TTimerNavman::PostResetMedia(h); };
    // A TBuildStep on the navigation manager lives for the whole handler. A start message runs
    // OnStart and stops playback. A finished message stores the result, pauses and shows the first
    // picture unless the build failed, then sets m_finished for Open.
    m_main = std::make_unique<TMessageWindow>([this](TMessage &m) {
        TGrapheMan::TBuildStep step(*m_navman);
        if (m.Msg == WM_BUILD_START) {
            if (OnStart)
                OnStart();
            m_navman->Stop();
        } else if (m.Msg == WM_BUILD_FINISHED) {
            m_result = int(m.WParam);
            if (m_result != kBuildFailed) {
                m_navman->Pause();
                ShowFirstPicture(*m_navman, Renderer());
            }
            m_finished = true;
        }
    });
    // The thread gets the main window's handle and a callback that runs BuildGraph on the builder
    // for each requested path.
    m_thread = std::make_unique<TBuildThread>(m_main->Handle(),
                                              [this](const QString &path) { return m_builder->BuildGraph(path); });
    m_navman->SetBuildThread(m_thread.get());
}

TTestPlayer::~TTestPlayer()
{
    // The thread is terminated first, so no build runs while it is detached and the graph is
    // reset.
    m_thread->Terminate();
    m_navman->SetBuildThread(nullptr);
    m_navman->Stop();
    m_builder->ResetGraph();
}

int TTestPlayer::Open(const char *fixture, int timeoutMs)
{
    // This is cleared before the request, so a flag left set by an earlier Open cannot end the
    // wait at once.
    m_finished = false;
    m_thread->RequestBuild(FixturePath(fixture));
    if (!WaitUntil([&] { return m_finished; }, timeoutMs))
        return -1;
    Settle();
    return m_result;
}

void TTestPlayer::Settle(int timeoutMs)
{
    // The time-out result is ignored. GetState then waits for the state change, and processEvents
    // handles events queued meanwhile before returning.
    WaitUntil([&] { return !m_navman->Graph().OperationBusy(); }, timeoutMs);
    TFilterState state;
    m_navman->Graph().GetState(timeoutMs, state);
    QCoreApplication::processEvents();
}

} // namespace dd::test
