// The video renderer on real graphs: the one-slot mailbox under a receiver
// that does not keep up, the raster output scaled to the target size with
// the decoded frame kept beside it, presenting a frame from outside, the
// reset that forgets the kept frame, and deinterlaced DV.

#include "media_test_support.h"

#include "uDVMan.h"
#include "uGraphBuilder.h"
#include "uVideoRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace dd;

namespace {

// Builds a real graph around a renderer element made by the test and keeps the raw renderer
// pointer that FromElement derives from it. TearDown cleans up only when navman exists, so a test
// that stopped and reset the graph itself can null navman to skip the second cleanup.
class VideoRenderer : public ::testing::Test {
protected:
    // Order matters: GStreamer is set up before the element is created, and the element exists
    // before the builder that is handed it. The builder must then report that same renderer as its
    // own.
    void Build(const char *fixture, TVideoOutput output)
    {
        test::InitGStreamer();
        navman = std::make_unique<TDVMan>();
        rendererElement = TVideoRenderer::Create(output);
        ASSERT_TRUE(rendererElement);
        builder = std::make_unique<TGraphBuilder>(*navman, rendererElement.Get(), nullptr);
        builder->UseSystemDecoders();
        // Any result other than kBuildFailed counts as built here. On failure, the builder's own
        // text explains why.
        ASSERT_NE(builder->BuildGraph(test::FixturePath(fixture)), kBuildFailed) << builder->FailureText().toStdString();
        renderer = TVideoRenderer::FromElement(rendererElement.Get());
        ASSERT_EQ(renderer, builder->VideoRenderer()) << "the builder uses the renderer it was handed";
    }

    // Stopping before resetting the graph means no frame is drawn while the graph is torn down.
    void TearDown() override
    {
        if (navman) {
            navman->Stop();
            builder->ResetGraph();
        }
    }

    std::unique_ptr<TDVMan> navman;
    TGstRef<GstElement> rendererElement;
    std::unique_ptr<TGraphBuilder> builder;
    TVideoRenderer *renderer = nullptr;
};

// Presentation time of the sample's buffer. It is used to tell whether two samples carry the same
// frame.
GstClockTime Pts(const TGstRef<GstSample> &sample)
{
    return GST_BUFFER_PTS(gst_sample_get_buffer(sample.Get()));
}

// The handler only counts kFrameMessage. Nothing runs the event loop while frames are drawn, so
// every frame after the first lands in the one slot without a second message being queued.
TEST_F(VideoRenderer, ABusyReceiverIsToldOnceAndTakesOnlyTheLatestFrame)
{
    Build("h264_aac.mp4", TVideoOutput::Planar);
    int told = 0;
    TMessageWindow receiver([&](TMessage &m) {
        if (m.Msg == TVideoRenderer::kFrameMessage)
            ++told;
    });
    renderer->SetReceiver(receiver.Handle());
    navman->Run();
    // The main thread handles no event meanwhile: a GUI thread that is busy.
    ASSERT_TRUE(renderer->WaitForFrameAfter(10, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 1);

    // Taking empties the slot; that is what lets the next drawn frame post a new message.
    const auto frame = renderer->TakeFrame();
    ASSERT_TRUE(frame.has_value());
    EXPECT_GE(frame->Count, 10);
    EXPECT_TRUE(frame->Shown);
    EXPECT_EQ(frame->Shown.Get(), frame->Decoded.Get()) << "the planar output shows what it received";
    EXPECT_FALSE(renderer->TakeFrame().has_value()) << "the slot holds one frame";

    // Once taken, the next frame is told of again.
    const int count = renderer->FramesDrawn();
    ASSERT_TRUE(renderer->WaitForFrameAfter(count, 3000));
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 2);
    // Detaches the receiver before the local window goes out of scope.
    renderer->SetReceiver(0);
}

// With BGRx output the shown sample is scaled to the target size, while Decoded keeps the
// fixture's 320x240.
TEST_F(VideoRenderer, RasterOutputFollowsTheTargetSizeAndKeepsTheDecodedFrame)
{
    Build("h264_aac.mp4", TVideoOutput::BGRx);
    renderer->SetTargetSize(QSize(161, 91));
    navman->Run();
    // Frames in flight when the size changed may keep the old size.
    std::optional<TVideoRenderer::TFrame> frame;
    QElapsedTimer timer;
    timer.start();
    // Polls the slot every 10 ms for up to 5 s, discarding frames still at the old size.
    while (timer.elapsed() < 5000) {
        frame = renderer->TakeFrame();
        if (frame && SampleSize(frame->Shown.Get()) == QSize(161, 91))
            break;
        QThread::msleep(10);
    }
    ASSERT_TRUE(frame && frame->Shown);
    EXPECT_EQ(SampleSize(frame->Shown.Get()), QSize(161, 91));
    ASSERT_TRUE(frame->Decoded);
    EXPECT_EQ(SampleSize(frame->Decoded.Get()), QSize(320, 240));
    EXPECT_EQ(Pts(frame->Shown), Pts(frame->Decoded)) << "the decoded frame is the one shown";
    EXPECT_FALSE(WrapBGRxSample(frame->Shown.Get()).isNull());
    EXPECT_EQ(renderer->Snapshot().size(), QSize(320, 240)) << "snapshots keep the native size";
}

TEST_F(VideoRenderer, APresentedFrameIsKeptCountedAndMailedLikeAPlayedOne)
{
    // Each pass builds and fully tears down its own graph. The builder is reset before navman,
    // which it was constructed with.
    for (TVideoOutput output : {TVideoOutput::Planar, TVideoOutput::BGRx}) {
        SCOPED_TRACE(output == TVideoOutput::Planar ? "planar" : "BGRx");
        Build("h264_aac.mp4", output);
        renderer->SetTargetSize(QSize(100, 80));
        navman->Pause();
        ASSERT_TRUE(renderer->WaitForFrameAfter(0, 5000));
        const TGstRef<GstSample> first = renderer->LastFrame();
        // The next frame, then the first one presented again.
        navman->Graph().StepFrame(renderer->Sink());
        ASSERT_TRUE(renderer->WaitForFrameAfter(1, 5000));
        (void)renderer->TakeFrame();
        const int count = renderer->FramesDrawn();

        // Presenting from outside counts as one drawn frame, becomes LastFrame, and carries stream
        // time 0. Only BGRx scales Shown to 100x80; planar shows the 320x240 sample as is.
        renderer->Present(first.Get());
        EXPECT_EQ(renderer->FramesDrawn(), count + 1);
        EXPECT_EQ(renderer->LastFrame().Get(), first.Get());
        EXPECT_EQ(renderer->LastFrameTimeNs(), 0);
        const auto frame = renderer->TakeFrame();
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->Decoded.Get(), first.Get());
        EXPECT_EQ(frame->StreamTimeNs, 0);
        EXPECT_EQ(SampleSize(frame->Shown.Get()), output == TVideoOutput::BGRx ? QSize(100, 80) : QSize(320, 240));

        renderer->Present(first.Get());
        EXPECT_EQ(renderer->FramesDrawn(), count + 1) << "the same frame again changes nothing";
        navman->Stop();
        builder->ResetGraph();
        builder.reset();
        navman.reset();
    }
}

// After ResetGraph the renderer holds no frame and its count is back to 0. The slot receives a
// frame whose Shown is empty, so a receiver learns the picture is gone.
TEST_F(VideoRenderer, AGraphResetForgetsTheKeptFrameAndTellsTheReceiver)
{
    Build("h264_aac.mp4", TVideoOutput::Planar);
    navman->Pause();
    ASSERT_TRUE(renderer->WaitForFrameAfter(0, 5000));
    (void)renderer->TakeFrame();
    navman->Stop();
    builder->ResetGraph();
    EXPECT_FALSE(renderer->LastFrame());
    EXPECT_EQ(renderer->FramesDrawn(), 0);
    EXPECT_TRUE(renderer->Snapshot().isNull());
    const auto frame = renderer->TakeFrame();
    ASSERT_TRUE(frame.has_value()) << "the receiver learns that the picture is gone";
    EXPECT_FALSE(frame->Shown);

    // An audio-only build after it shows nothing either.
    ASSERT_EQ(builder->BuildGraph(test::FixturePath("audio_only.m4a")), kBuildAudioOnly);
    navman->Pause();
    EXPECT_FALSE(renderer->LastFrame());
}

// PAL DV runs at 25 fps, so each step advances the frame time by 40,000,000 ns. The first four
// frames are therefore at 0, 40, 80 and 120 ms.
TEST_F(VideoRenderer, InterlacedDVIsDeinterlacedOnePicturePerFrameWithItsOwnTime)
{
    Build("pal_dv.avi", TVideoOutput::Planar);
    navman->Pause();
    ASSERT_TRUE(renderer->WaitForFrameAfter(0, 5000));
    std::vector<std::int64_t> times{renderer->LastFrameTimeNs()};
    for (int i = 1; i < 4; ++i) {
        navman->Graph().StepFrame(renderer->Sink());
        ASSERT_TRUE(renderer->WaitForFrameAfter(i, 5000));
        times.push_back(renderer->LastFrameTimeNs());
    }
    EXPECT_EQ(times, (std::vector<std::int64_t>{0, 40'000'000, 80'000'000, 120'000'000}));

    GstVideoInfo info;
    ASSERT_TRUE(SampleVideoInfo(renderer->LastFrame().Get(), info));
    EXPECT_EQ(GST_VIDEO_INFO_INTERLACE_MODE(&info), GST_VIDEO_INTERLACE_MODE_PROGRESSIVE);
    EXPECT_EQ(info.width, 720);
    EXPECT_EQ(info.height, 576);
}

} // namespace
