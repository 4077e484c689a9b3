// A decoder that starts but fails on the stream's first data is replaced by
// the next candidate.  No installed decoder fails on demand, so this test
// registers two of its own, ranked above every real H.264 decoder: each one
// refuses the first buffer it is given with a decode error.

#include "media_test_support.h"

#include "uBuildThread.h"
#include "uDVMan.h"
#include "uDecoderBin.h"
#include "uDecoders.h"
#include "uGraphBuilder.h"
#include "uVideoRenderer.h"

#include <QSet>
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

#include "support/wait_until.h"

using namespace dd;

namespace {

using test::WaitUntil;

const char *const kFailingA = "ddtestfailh264a";
const char *const kFailingB = "ddtestfailh264b";

std::mutex g_triesLock;
std::map<std::string, int> g_tries; // buffers each failing factory was given

int Tries(const char *factory)
{
    std::lock_guard lock(g_triesLock);
    return g_tries[factory];
}

GstStaticPadTemplate g_sinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-h264"));
GstStaticPadTemplate g_srcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw"));

GstFlowReturn FailingChain(GstPad *, GstObject *parent, GstBuffer *buffer)
{
    gst_buffer_unref(buffer);
    {
        std::lock_guard lock(g_triesLock);
        ++g_tries[GST_OBJECT_NAME(gst_element_get_factory(GST_ELEMENT(parent)))];
    }
    GST_ELEMENT_ERROR(parent, STREAM, DECODE, ("this decoder cannot take the stream"), (nullptr));
    return GST_FLOW_ERROR;
}

// Takes the stream's caps and segment like a decoder that starts well.
gboolean AcceptEvent(GstPad *, GstObject *, GstEvent *event)
{
    gst_event_unref(event);
    return TRUE;
}

void FailingInit(GTypeInstance *instance, gpointer)
{
    GstPad *sink = gst_pad_new_from_static_template(&g_sinkTemplate, "sink");
    gst_pad_set_chain_function(sink, FailingChain);
    gst_pad_set_event_function(sink, AcceptEvent);
    gst_element_add_pad(GST_ELEMENT(instance), sink);
    gst_element_add_pad(GST_ELEMENT(instance), gst_pad_new_from_static_template(&g_srcTemplate, "src"));
}

void FailingClassInit(gpointer klass, gpointer)
{
    GstElementClass *element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &g_sinkTemplate);
    gst_element_class_add_static_pad_template(element, &g_srcTemplate);
    gst_element_class_set_static_metadata(element, "Failing H.264 decoder", "Codec/Decoder/Video",
                                          "Fails on the first buffer", "tests");
}

void RegisterFailingDecoders()
{
    static const bool done = [] {
        // A type each: an element knows the factory of its class.
        const auto type = [](const char *name) {
            return g_type_register_static_simple(GST_TYPE_ELEMENT, name, sizeof(GstElementClass), FailingClassInit,
                                                 sizeof(GstElement), FailingInit, GTypeFlags(0));
        };
        return gst_element_register(nullptr, kFailingA, GST_RANK_PRIMARY + 200, type("DdTestFailingDecoderA")) &&
               gst_element_register(nullptr, kFailingB, GST_RANK_PRIMARY + 100, type("DdTestFailingDecoderB"));
    }();
    ASSERT_TRUE(done);
}

QStringList H264Candidates()
{
    const TGstRef<GstCaps> caps =
        TGstRef<GstCaps>::Adopt(gst_caps_from_string("video/x-h264, stream-format=avc, alignment=au"));
    return TDecoderBin::Candidates(TDecoderPolicy{}, caps.Get());
}

class DecoderFallback : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::InitGStreamer();
        RegisterFailingDecoders();
        {
            std::lock_guard lock(g_triesLock);
            g_tries.clear();
        }
        navman = std::make_unique<TDVMan>();
        navman->OnGraphError = [this](const QString &text) { errors << text; };
        builder = std::make_unique<TGraphBuilder>(*navman);
        builder->UseSystemDecoders();
        mainWindow = std::make_unique<TMessageWindow>([this](TMessage &m) {
            if (m.Msg == WM_BUILD_START) {
                navman->Stop();
            } else if (m.Msg == WM_BUILD_FINISHED) {
                result = int(m.WParam);
                if (m.WParam != kBuildFailed)
                    navman->Pause();
            }
        });
        thread = std::make_unique<TBuildThread>(mainWindow->Handle(),
                                                [this](const QString &path) { return builder->BuildGraph(path); });
    }

    void TearDown() override
    {
        thread->Terminate();
        thread.reset();
        navman->Stop();
        builder->ResetGraph();
        for (const auto &[feature, rank] : demoted)
            gst_plugin_feature_set_rank(feature.Get(), rank);
    }

    int Build(const char *fixture)
    {
        thread->RequestBuild(test::FixturePath(fixture));
        return WaitUntil([&] { return result >= 0; }, 20000) ? result : -1;
    }

    TDecoderBin *VideoDecoder() const { return TDecoderBin::FromElement(builder->VideoSlot->Instance()); }

    std::int64_t Position()
    {
        std::int64_t position = -1;
        navman->Graph().GetCurrentPosition(position);
        return position;
    }

    // Leaves only the failing decoders for H.264 (put back at tear-down).
    void DemoteRealDecoders()
    {
        for (const QString &name : H264Candidates()) {
            if (name == QLatin1String(kFailingA) || name == QLatin1String(kFailingB))
                continue;
            auto feature = TGstRef<GstPluginFeature>::Adopt(
                GST_PLUGIN_FEATURE(gst_element_factory_find(name.toUtf8().constData())));
            demoted.emplace_back(feature, gst_plugin_feature_get_rank(feature.Get()));
            gst_plugin_feature_set_rank(feature.Get(), GST_RANK_NONE);
        }
    }

    std::unique_ptr<TDVMan> navman;
    std::unique_ptr<TGraphBuilder> builder;
    std::unique_ptr<TMessageWindow> mainWindow;
    std::unique_ptr<TBuildThread> thread;
    std::vector<std::pair<TGstRef<GstPluginFeature>, guint>> demoted;
    QStringList errors;
    int result = -1;
};

TEST_F(DecoderFallback, DecodersFailingOnTheFirstDataGiveWayToTheNextCandidate)
{
    const QStringList candidates = H264Candidates();
    ASSERT_GE(candidates.size(), 3) << "no software H.264 decoder after the failing ones";
    ASSERT_EQ(candidates.mid(0, 2), (QStringList{kFailingA, kFailingB}));

    ASSERT_EQ(Build("video_only.mp4"), kBuildVideoOnly);
    // The paused graph's picture comes from the first real decoder, which
    // was given the stream from its start; each failing one was tried once.
    TVideoRenderer *renderer = builder->VideoRenderer();
    ASSERT_TRUE(renderer->WaitForFrameAfter(0, 10000));
    EXPECT_EQ(renderer->LastFrameTimeNs(), 0) << "the first picture was lost in the swap";
    EXPECT_EQ(VideoDecoder()->DecoderName(), candidates[2]);
    EXPECT_EQ(VideoDecoder()->FailedDecoders(), (QStringList{kFailingA, kFailingB}));
    EXPECT_EQ(Tries(kFailingA), 1);
    EXPECT_EQ(Tries(kFailingB), 1);

    // Playing on and seeking back keep the decoder found: nothing is retried
    // and no error reaches the graph.
    navman->Run();
    ASSERT_TRUE(WaitUntil([&] { return Position() > 5'000'000; }, 10000));
    navman->Graph().SetPositions(0);
    ASSERT_TRUE(WaitUntil([&] { return Position() > 5'000'000; }, 10000));
    EXPECT_EQ(Tries(kFailingA), 1);
    EXPECT_EQ(Tries(kFailingB), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(DecoderFallback, WhenEveryCandidateFailsOneErrorNamesThemAllAndNoneIsRetried)
{
    DemoteRealDecoders();
    ASSERT_EQ(H264Candidates(), (QStringList{kFailingA, kFailingB}));

    ASSERT_EQ(Build("video_only.mp4"), kBuildVideoOnly);
    // The round ends after the last candidate: the error reaches the window
    // and names each decoder with what it reported.
    const auto named = [&] {
        for (const QString &text : errors)
            if (text.contains(QLatin1String(kFailingA)) && text.contains(QLatin1String(kFailingB)))
                return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil(named, 10000)) << errors.join(u'\n').toStdString();
    const QString text = *std::find_if(errors.begin(), errors.end(), [](const QString &t) {
        return t.contains(QLatin1String(kFailingA));
    });
    EXPECT_TRUE(text.contains(QStringLiteral("this decoder cannot take the stream"))) << text.toStdString();
    EXPECT_EQ(navman->Graph().State(), TFilterState::Stopped);
    EXPECT_EQ(Tries(kFailingA), 1);
    EXPECT_EQ(Tries(kFailingB), 1);
    // Neither failing decoder's own error reached the graph.
    for (const QString &error : errors)
        EXPECT_FALSE(error.contains(QStringLiteral("cannot take")) && !error.contains(QLatin1String(kFailingA)))
            << error.toStdString();
}

} // namespace
