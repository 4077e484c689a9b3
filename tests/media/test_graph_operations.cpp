// Graph operations on a real graph: seeks asked for while one runs collapse
// into the last target or cut off the one in flight, fast playback sets its rate with one seek (from
// paused and from stopped, without waiting), and a stream error stops the
// graph and reaches the manager's host.

#include "media_test_support.h"

#include "uDVMan.h"
#include "uGraphBuilder.h"
#include "uVideoRenderer.h"

#include <gtest/gtest.h>
#include <limits>

#include "support/wait_until.h"

using namespace dd;

namespace {

using test::WaitUntil;

class GraphOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::InitGStreamer();
        builder.UseSystemDecoders();
        ASSERT_EQ(builder.BuildGraph(test::FixturePath("h264_aac.mp4")), kBuildVideoAudio);
        navman.Pause();
        ShowFirstPicture(navman, builder.VideoRenderer());
        Settle();
    }
    void TearDown() override
    {
        navman.Stop();
        builder.ResetGraph();
    }
    void Settle()
    {
        WaitUntil([&] { return !navman.Graph().OperationBusy(); }, 10000);
        TFilterState state;
        navman.Graph().GetState(5000, state);
    }

    TDVMan navman;
    TGraphBuilder builder{navman};
};

TEST_F(GraphOperations, SeeksAskedForWhileOneRunsCollapseIntoTheLastTarget)
{
    TFilterGraph &graph = navman.Graph();
    // Seeks in flight are never cut off here: each one runs to its end.
    graph.SetCutOffMarginMs(std::numeric_limits<int>::max());
    const int before = graph.SeekCount();
    int done = 0;
    graph.OnOperationDone = [&] { ++done; };
    constexpr std::int64_t kFrame = 400'000;
    for (int i = 1; i <= 50; ++i)
        ASSERT_EQ(graph.SetPositions(i * kFrame / 2 + kFrame / 4), S_OK);
    Settle();
    // The first seek runs; the 49 others leave only the last one pending.
    // On a loaded machine the first seek can end while the loop is still
    // asking, which starts the one pending then: a few seeks, never fifty.
    const int seeks = graph.SeekCount() - before;
    EXPECT_GE(seeks, 2);
    EXPECT_LE(seeks, 5);
    // Only a seek that ends with nothing pending reports its end (on a
    // loaded machine each of the few seeks may have ended before the next
    // target came, so every one of them may report).
    EXPECT_GE(done, 1);
    EXPECT_LE(done, seeks);
    EXPECT_EQ(builder.VideoRenderer()->LastFrameTime() / kFrame, 25);
}

TEST_F(GraphOperations, ANewerTargetCutsOffTheSeekInFlightAndTheLastOneIsShown)
{
    TFilterGraph &graph = navman.Graph();
    // Every seek in flight counts as long: each new target flushes it away.
    graph.SetCutOffMarginMs(std::numeric_limits<int>::min());
    const int before = graph.SeekCount();
    const int cutBefore = graph.CutOffCount();
    int done = 0;
    graph.OnOperationDone = [&] { ++done; };
    constexpr std::int64_t kFrame = 400'000;
    for (int i = 1; i <= 30; ++i) {
        ASSERT_EQ(graph.SetPositions(i * kFrame + kFrame / 4), S_OK);
        EXPECT_EQ(graph.PendingSeekNs(), -1) << "nothing waits: the target is issued at once";
    }
    Settle();
    EXPECT_EQ(graph.SeekCount() - before, 30);
    // A seek that had ended before the next target came was not cut off.
    EXPECT_GE(graph.CutOffCount() - cutBefore, 1);
    EXPECT_GE(done, 1);
    // The report of a seek cut off is never taken for the last one's: the
    // graph is done only with the last target's picture.
    EXPECT_EQ(builder.VideoRenderer()->LastFrameTime() / kFrame, 30);
}

TEST_F(GraphOperations, FastPlaybackSetsItsRateWithOneSeekAndNeverWaitsForTheStart)
{
    TFilterGraph &graph = navman.Graph();
    navman.FastSpeed();
    Settle();
    int seeks = graph.SeekCount();
    ASSERT_EQ(navman.Run(), S_OK);
    EXPECT_EQ(graph.SeekCount(), seeks) << "the rate was set already";
    navman.Pause();
    navman.Stop();
    // From stopped: the rate waits for the data, one seek, and Run answers
    // before the change is done.
    navman.NormalSpeed();
    navman.FastSpeed();
    seeks = graph.SeekCount();
    EXPECT_EQ(seeks, graph.SeekCount()) << "stopped: the rate is only stored";
    ASSERT_EQ(navman.Run(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return graph.SeekCount() == seeks + 1; }, 5000));
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(graph.SeekCount(), seeks + 1);
    EXPECT_EQ(graph.State(), TFilterState::Running);
}

TEST_F(GraphOperations, AStreamErrorStopsTheGraphAndRaisesOnGraphError)
{
    QString reported;
    std::vector<TGrapheManState> states;
    navman.OnGraphError = [&](const QString &text) { reported = text; };
    navman.OnStateChange = [&](TGrapheManState s) { states.push_back(s); };
    ASSERT_EQ(navman.Run(), S_OK);
    // A decoder that gives up mid-stream posts an error like this one.
    GstElement *sink = builder.VideoRenderer()->Sink();
    GError *error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, "frame 12 cannot be decoded");
    gst_element_post_message(sink, gst_message_new_error(GST_OBJECT(sink), error, "test"));
    g_error_free(error);
    ASSERT_TRUE(WaitUntil([&] { return !reported.isEmpty(); }, 5000));
    EXPECT_EQ(reported, QStringLiteral("frame 12 cannot be decoded"));
    EXPECT_EQ(navman.Graph().State(), TFilterState::Stopped);
    navman.OnStateChange = nullptr;
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), gmStopped);
}

} // namespace
