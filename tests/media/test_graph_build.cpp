// Builds through the real graph on the media fixtures: the build thread, the
// start and finished steps, the results of every kind of file, the collapse
// of requests, fast speed, the end of stream and frame steps.

#include "media_test_support.h"

#include "uBuildThread.h"
#include "uCapsMediaType.h"
#include "uDVMan.h"
#include "uDecoderMan.h"
#include "uGraphBuilder.h"
#include "uVideoRenderer.h"
#include "uDecoderSlots.h"
#include "uScriptedDialogService.h"
#include "uSettingsHive.h"
#include "uSplitterSource.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "support/scoped_hive.h"
#include "support/wait_until.h"

using namespace dd;

namespace {

using test::WaitUntil;

class GraphBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::InitGStreamer();
        navman = std::make_unique<TDVMan>();
        builder = std::make_unique<TGraphBuilder>(*navman);
        builder->UseSystemDecoders();
        mainWindow = std::make_unique<TMessageWindow>([this](TMessage &m) {
            if (m.Msg == WM_BUILD_START) {
                ++starts;
                if (OnStart)
                    OnStart();
                navman->Stop();
            } else if (m.Msg == WM_BUILD_FINISHED) {
                results.push_back(int(m.WParam));
                if (m.WParam != kBuildFailed) {
                    navman->Pause();
                    ShowFirstPicture(*navman, builder->VideoRenderer());
                }
            }
        });
        thread = std::make_unique<TBuildThread>(mainWindow->Handle(), [this](const QString &path) {
            builtPaths.push_back(path);
            return builder->BuildGraph(path);
        });
    }

    void TearDown() override
    {
        thread->Terminate();
        thread.reset();
        navman->Stop();
        builder->ResetGraph();
    }

    int Build(const char *fixture, int timeoutMs = 20000)
    {
        const std::size_t before = results.size();
        thread->RequestBuild(test::FixturePath(fixture));
        if (!WaitUntil([&] { return results.size() > before; }, timeoutMs))
            return -1;
        return results.back();
    }

    std::int64_t Position()
    {
        std::int64_t position = -1;
        navman->Graph().GetCurrentPosition(position);
        return position;
    }

    // The rate of play over about `wallMs`, in media time per wall time.  The
    // wall clock starts before the first position and is read after the last
    // one, so the figure exceeds the true rate by no more than a step of the
    // sinks' position; a loaded machine can only make it lower (a late frame,
    // a slow decoder), hence the wider margin below than above.
    double MeasureRate(int wallMs)
    {
        QElapsedTimer clock;
        clock.start();
        const std::int64_t from = Position();
        WaitUntil([] { return false; }, wallMs);
        const std::int64_t to = Position();
        return double(to - from) / 10'000.0 / double(clock.elapsed());
    }

    std::unique_ptr<TDVMan> navman;
    std::unique_ptr<TGraphBuilder> builder;
    std::unique_ptr<TMessageWindow> mainWindow;
    std::unique_ptr<TBuildThread> thread;
    std::function<void()> OnStart;
    // Decoder managers a test hands to the builder (reset with the graph).
    TDecoderLinks builtinLinks, userLinks;
    std::unique_ptr<TDecoderMan> decoderMan;
    std::vector<int> results;
    std::vector<QString> builtPaths;
    int starts = 0;
};

struct TResultCase {
    const char *fixture;
    int result;
};

TEST_F(GraphBuild, ResultsByStreamsAndFailuresLeaveTheGraphReady)
{
    const TResultCase cases[] = {
        {"h264_aac.mp4", kBuildVideoAudio}, {"pal_dv.avi", kBuildVideoAudio},  {"video_only.mp4", kBuildVideoOnly},
        {"audio_only.m4a", kBuildAudioOnly}, {"cut_noindex.mp4", kBuildFailed}, {"random.mp4", kBuildFailed},
        {"empty.mp4", kBuildFailed},        {"no_such_file.mp4", kBuildFailed}, {"h264_aac.mp4", kBuildVideoAudio},
    };
    for (const TResultCase &c : cases) {
        SCOPED_TRACE(c.fixture);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(Build(c.fixture), c.result) << builder->FailureText().toStdString();
        // Every wait of a build has a limit: the splitter's watchdog, the
        // state waits of the steps.
        EXPECT_LT(clock.elapsed(), 15000);
        TFilterGraph &graph = navman->Graph();
        const bool video = c.result == kBuildVideoAudio || c.result == kBuildVideoOnly;
        const bool audio = c.result == kBuildVideoAudio || c.result == kBuildAudioOnly;
        if (c.result != kBuildFailed) {
            EXPECT_EQ(graph.Contains(builder->VideoRendererElement()), video);
            EXPECT_EQ(graph.Contains(builder->VideoNotifier()), video);
            EXPECT_EQ(graph.Contains(builder->AudioRendererElement()), audio);
            EXPECT_EQ(graph.Contains(builder->AudioNotifier()), audio);
            EXPECT_TRUE(navman->StateCompleted());
            if (video) {
                EXPECT_GT(builder->VideoRenderer()->FramesDrawn(), 0);
            }
            std::int64_t duration = 0;
            EXPECT_EQ(graph.GetDuration(duration), S_OK);
            EXPECT_GT(duration, 10'000'000); // the clips last 2 s
        }
    }
}

TEST_F(GraphBuild, TheFiltersOfAFileLeftForTheNextOneAreReleased)
{
    ASSERT_EQ(Build("h264_aac.mp4"), kBuildVideoAudio);
    // Played a moment, so that every filter has reported on the bus.
    ASSERT_EQ(navman->Run(), S_OK);
    WaitUntil([] { return false; }, 300);
    struct {
        const char *name;
        GstElement *element;
        gpointer weak;
    } filters[] = {
        {"video notifier", builder->VideoNotifier(), nullptr},
        {"audio notifier", builder->AudioNotifier(), nullptr},
        {"splitter", builder->SourceSlot->Instance(), nullptr},
        {"video decoder", builder->VideoSlot->Instance(), nullptr},
    };
    for (auto &f : filters) {
        ASSERT_NE(f.element, nullptr) << f.name;
        f.weak = f.element;
        g_object_add_weak_pointer(G_OBJECT(f.element), &f.weak);
    }
    ASSERT_EQ(Build("video_only.mp4"), kBuildVideoOnly);
    for (auto &f : filters) {
        EXPECT_TRUE(WaitUntil([&] { return f.weak == nullptr; }, 3000)) << "the " << f.name << " is still alive";
        if (f.weak)
            g_object_remove_weak_pointer(G_OBJECT(f.weak), &f.weak);
    }
}

TEST_F(GraphBuild, RequestsDuringABuildCollapseIntoOneRebuildOfTheLastPath)
{
    // While the first build waits for its start step, three more requests.
    OnStart = [&] {
        if (starts == 1) {
            thread->RequestBuild(test::FixturePath("audio_only.m4a"));
            thread->RequestBuild(test::FixturePath("h264_aac.mp4"));
            thread->RequestBuild(test::FixturePath("video_only.mp4"));
        }
    };
    thread->RequestBuild(test::FixturePath("pal_dv.avi"));
    ASSERT_TRUE(WaitUntil([&] { return results.size() >= 2; }, 30000));
    // Nothing more comes.
    WaitUntil([] { return false; }, 1000);
    ASSERT_EQ(builtPaths.size(), 2u);
    EXPECT_EQ(builtPaths[1], test::FixturePath("video_only.mp4"));
    EXPECT_EQ(results, (std::vector<int>{kBuildVideoOnly, kBuildVideoOnly}));
}

TEST_F(GraphBuild, AnExceptionInsideABuildIsResultFourAndTheThreadGoesOn)
{
    thread->Terminate();
    int calls = 0;
    thread = std::make_unique<TBuildThread>(mainWindow->Handle(), [&](const QString &path) -> std::uint8_t {
        if (++calls == 1)
            throw std::runtime_error("broken decoder");
        return builder->BuildGraph(path);
    });
    EXPECT_EQ(Build("h264_aac.mp4"), kBuildFailed);
    EXPECT_EQ(Build("h264_aac.mp4"), kBuildVideoAudio);
}

TEST_F(GraphBuild, FastSpeedPlaysAtFourTimesAndNormalSpeedSetsOneWhilePlaying)
{
    ASSERT_EQ(Build("h264_aac.mp4"), kBuildVideoAudio);
    std::vector<bool> fastEvents;
    navman->OnVitesseRapide = [&](bool on) { fastEvents.push_back(on); };
    navman->FastSpeed();
    ASSERT_EQ(navman->Run(), S_OK);
    EXPECT_EQ(navman->Graph().Rate(), 4.0);
    WaitUntil([] { return false; }, 100); // past the flushing start
    const double fast = MeasureRate(250); // 2 s of media: stays clear of the end
    EXPECT_GT(fast, 2.5);
    EXPECT_LT(fast, 4.4);

    navman->NormalSpeed();
    EXPECT_EQ(navman->Graph().Rate(), 1.0);
    EXPECT_EQ(navman->Graph().State(), TFilterState::Running);
    navman->Graph().SetPositions(0);
    WaitUntil([] { return false; }, 150);
    const double normal = MeasureRate(400);
    EXPECT_GT(normal, 0.6);
    EXPECT_LT(normal, 1.1);
    EXPECT_EQ(fastEvents, (std::vector<bool>{true, false}));
}

TEST_F(GraphBuild, EndOfStreamRaisesGraphCompletedOnTheMainThread)
{
    ASSERT_EQ(Build("video_only.mp4"), kBuildVideoOnly);
    QThread *raisedOn = nullptr;
    navman->OnGraphCompleted = [&] { raisedOn = QThread::currentThread(); };
    navman->FastSpeed();
    navman->Run();
    ASSERT_TRUE(WaitUntil([&] { return raisedOn != nullptr; }, 8000));
    EXPECT_EQ(raisedOn, QCoreApplication::instance()->thread());
}

TEST_F(GraphBuild, FrameStepsLandOnTheNeighbouringFrames)
{
    ASSERT_EQ(Build("h264_aac.mp4"), kBuildVideoAudio);
    TVideoRenderer *renderer = builder->VideoRenderer();
    ASSERT_TRUE(renderer->WaitForFrameAfter(0, 3000));
    // A step asked for while the first picture's seek is still in flight
    // waits behind it and starts from the main thread's events: the waits
    // below run them.
    const auto drawnAfter = [&](int count) {
        return WaitUntil([&] { return renderer->FramesDrawn() > count && !navman->Graph().OperationBusy(); },
                         3000);
    };
    ASSERT_TRUE(WaitUntil([&] { return !navman->Graph().OperationBusy(); }, 3000));
    const std::int64_t first = renderer->LastFrameTime();
    constexpr std::int64_t kFrame = 400'000; // 25 frames per second
    for (int i = 1; i <= 3; ++i) {
        const int count = renderer->FramesDrawn();
        ASSERT_EQ(StepForward(*navman, renderer), S_OK);
        ASSERT_TRUE(drawnAfter(count));
        EXPECT_EQ(renderer->LastFrameTime(), first + i * kFrame);
    }
    const int count = renderer->FramesDrawn();
    ASSERT_EQ(StepBackward(*navman, renderer, kFrame), S_OK);
    ASSERT_TRUE(drawnAfter(count));
    EXPECT_EQ(renderer->LastFrameTime(), first + 2 * kFrame);
}

TEST_F(GraphBuild, PrivateModuleThatDoesNotLoadFailsAndSwitchingBackLeavesNoStaleFilter)
{
    QTemporaryDir dir;
    test::TScopedHive hive(dir.filePath("hive.db3"));
    TScriptedDialogService dialogs; // the missing settings file is told here
    // A splitter module that is no plugin: the private records serve, and
    // their source makes no filter.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("LAV")));
    {
        QFile module(dir.filePath("LAV/LAVSplitter.ax"));
        ASSERT_TRUE(module.open(QIODevice::WriteOnly));
        module.write("not a module");
    }
    {
        TDecoderSlots decoders;
        decoders.SetBuilder(builder.get());
        decoders.waPrivateFolder->SetValue(dir.path() + "/");
        decoders.baUsePrivateFilters->Apply(); // off: the system decoders
        ASSERT_EQ(Build("h264_aac.mp4"), kBuildVideoAudio);
        const int filters = navman->Graph().FilterCount();

        decoders.baUsePrivateFilters->SetValue(true);
        ASSERT_NE(builder->SourceSlot, nullptr);
        EXPECT_EQ(builder->SourceSlot->Kind, kPrivateFilter);
        EXPECT_EQ(Build("h264_aac.mp4"), kBuildFailed);

        decoders.baUsePrivateFilters->SetValue(false);
        bool streamError = false;
        navman->Graph().OnError = [&](const QString &) { streamError = true; };
        EXPECT_EQ(Build("h264_aac.mp4"), kBuildVideoAudio);
        EXPECT_EQ(navman->Graph().FilterCount(), filters);
        EXPECT_NE(navman->Graph().FindFilterByName("LAV Splitter Source"), nullptr);
        EXPECT_EQ(navman->Graph().FindFilterByName("LAV Splitter Source_1"), nullptr);
        navman->Run();
        WaitUntil([] { return false; }, 300);
        EXPECT_FALSE(streamError);
        decoders.Shutdown();
    }
}

TEST_F(GraphBuild, WithoutTheClockTheGraphRunsAsFastAsItDecodes)
{
    ASSERT_EQ(Build("h264_aac.mp4"), kBuildVideoAudio);
    bool ended = false;
    navman->OnGraphCompleted = [&] { ended = true; };
    navman->Graph().RemoveReferenceClock();
    std::int64_t duration = 0;
    ASSERT_EQ(navman->Graph().GetDuration(duration), S_OK);
    QElapsedTimer clock;
    clock.start();
    navman->Run();
    ASSERT_TRUE(WaitUntil([&] { return ended; }, 10000));
    // With the clock the media takes its own length to play; without it the
    // graph only waits for its decoders.
    EXPECT_LT(clock.elapsed(), duration / 10'000) << "played at the clock's pace";

    // Restored: back to the media's own pace, from the current frame.
    navman->Graph().SetPositions(0);
    navman->Graph().RestoreReferenceClock();
    navman->Run();
    WaitUntil([] { return false; }, 200);
    const double rate = MeasureRate(400);
    EXPECT_GT(rate, 0.6);
    EXPECT_LT(rate, 1.1);
}

// The stream's caps as the decoder receives them.
TGstRef<GstCaps> BranchCaps(GstElement *upstream)
{
    return TGstRef<GstCaps>::Adopt(gst_pad_get_current_caps(OutputPin(upstream).Get()));
}

TEST_F(GraphBuild, NextDecoderTakesEachOtherDecoderInTurnThenStartsOver)
{
    decoderMan = std::make_unique<TDecoderMan>(builtinLinks, userLinks, DecoderLists().NoAudioDecoder, false);
    builder->AudioDecoderMan = decoderMan.get();
    ASSERT_EQ(Build("h264_aac.mp4"), kBuildVideoAudio);
    TFilterState state;
    ASSERT_EQ(navman->Graph().GetState(5000, state), S_OK);
    TDecoderPolicy audio;
    audio.Video = false;
    const QStringList candidates = TDecoderBin::Candidates(audio, BranchCaps(builder->AudioNotifier()).Get());
    if (candidates.size() < 2)
        GTEST_SKIP() << "one AAC decoder on this machine";
    const QString first = TDecoderBin::FromElement(builder->AudioSlot->Instance())->DecoderName();
    EXPECT_EQ(first, candidates.front());

    QStringList used{first};
    for (int step = 0; step < candidates.size(); ++step) {
        SCOPED_TRACE(step);
        const QString name = decoderMan->NextDecoder();
        ASSERT_FALSE(name.isEmpty());
        const QString factory = TDecoderBin::FromElement(decoderMan->DecoderFilter())->DecoderName();
        used << factory;
        // Paused again with the new decoder prerolled, and remembered for the
        // stream's type as a registered filter.
        EXPECT_EQ(navman->Graph().GetState(5000, state), S_OK);
        EXPECT_EQ(state, TFilterState::Paused);
        ASSERT_EQ(userLinks.Count(), 1);
        EXPECT_EQ(userLinks[0].Record, decoderMan->CurrentDecoder());
        EXPECT_EQ(decoderMan->CurrentDecoder()->Kind, kRegisteredFilter);
        EXPECT_EQ(decoderMan->CurrentDecoder()->ClassId, FactoryClassId(factory));
        EXPECT_EQ(decoderMan->CurrentDecoder()->Name, name);
        EXPECT_EQ(decoderMan->TrialState(), 2);
        if (factory == first)
            break;
    }
    // Every decoder once, then the round starts over with the best one.
    ASSERT_GE(used.size(), 3);
    EXPECT_EQ(used.back(), first);
    used.removeLast();
    EXPECT_EQ(QSet<QString>(used.begin(), used.end()).size(), used.size()) << used.join(u' ').toStdString();

    // The graph plays through the decoder in place, and a rebuild takes it
    // out with the rest.
    bool streamError = false;
    navman->Graph().OnError = [&](const QString &) { streamError = true; };
    navman->Run();
    ASSERT_TRUE(WaitUntil([&] { return Position() > 3'000'000; }, 5000));
    EXPECT_FALSE(streamError);
    ASSERT_EQ(Build("h264_aac.mp4"), kBuildVideoAudio);
    EXPECT_EQ(navman->Graph().FindFilterByName("Audio decoder"), nullptr);
}

TEST_F(GraphBuild, NextDecoderWhilePlayingKeepsPlayingWithTheFramesNotifierAfterTheDecoder)
{
    TFilterRec notifier(classids::FramesNotifier, QStringLiteral("Vantrel's FramesNotifier"), kGivenInstance);
    const TGstRef<GstElement> identity = TGstRef<GstElement>::Sink(gst_element_factory_make("identity", nullptr));
    notifier.SetInstance(identity.Get());
    decoderMan = std::make_unique<TDecoderMan>(DecoderLists().BuiltinVideoLinks, userLinks,
                                               DecoderLists().NoVideoDecoder, true, &notifier);
    builder->VideoDecoderMan = decoderMan.get();
    ASSERT_EQ(Build("h264_aac.mp4"), kBuildVideoAudio);
    navman->Run();
    TVideoRenderer *renderer = builder->VideoRenderer();
    ASSERT_TRUE(renderer->WaitForFrameAfter(0, 3000));

    // H.264 has one software decoder here: the step comes back to it.
    const QString name = decoderMan->NextDecoder();
    EXPECT_EQ(name, FactoryLongName(QStringLiteral("avdec_h264")));
    EXPECT_TRUE(decoderMan->Exclusions().contains(classids::DtvVideoDecoder.ToString()));
    EXPECT_EQ(navman->Graph().State(), TFilterState::Running);
    const int count = renderer->FramesDrawn();
    EXPECT_TRUE(renderer->WaitForFrameAfter(count + 5, 3000));
    // decoder -> frames notifier -> renderer
    const TGstRef<GstPad> rendererPeer = TGstRef<GstPad>::Adopt(gst_pad_get_peer(InputPin(builder->VideoRendererElement()).Get()));
    ASSERT_TRUE(rendererPeer);
    EXPECT_EQ(GST_OBJECT_PARENT(rendererPeer.Get()), GST_OBJECT(identity.Get()));
    const TGstRef<GstPad> notifierPeer = TGstRef<GstPad>::Adopt(gst_pad_get_peer(InputPin(identity.Get()).Get()));
    ASSERT_TRUE(notifierPeer);
    EXPECT_EQ(GST_OBJECT_PARENT(notifierPeer.Get()), GST_OBJECT(decoderMan->DecoderFilter()));
    navman->Stop();
    builder->ResetGraph();
    EXPECT_FALSE(navman->Graph().Contains(identity.Get()));
}

TEST_F(GraphBuild, NextDecoderThatFindsNoOtherKeepsTheDecoderInUseAndPlaysOn)
{
    decoderMan = std::make_unique<TDecoderMan>(builtinLinks, userLinks, DecoderLists().NoAudioDecoder, false);
    builder->AudioDecoderMan = decoderMan.get();
    ASSERT_EQ(Build("h264_aac.mp4"), kBuildVideoAudio);
    TDecoderPolicy audio;
    audio.Video = false;
    const TGstRef<GstCaps> caps = BranchCaps(builder->AudioNotifier());
    const QStringList candidates = TDecoderBin::Candidates(audio, caps.Get());
    // Every AAC decoder of the machine is a built-in link (which a step
    // refuses), each under a key that fits the stream: the step finds none.
    const TMediaType type = MediaTypeFromCaps(caps.Get());
    const TGuid keys[][3] = {{TGuid{}, TGuid{}, TGuid{}},
                             {type.MajorType, TGuid{}, TGuid{}},
                             {type.MajorType, type.SubType, TGuid{}},
                             {type.MajorType, type.SubType, type.FormatType}};
    ASSERT_LE(candidates.size(), 4);
    for (int i = 0; i < candidates.size(); ++i)
        builtinLinks.SetLink(keys[i][0], keys[i][1], keys[i][2],
                             DecoderLists().AddRecord(FactoryClassId(candidates[i]), FactoryLongName(candidates[i]),
                                                      kRegisteredFilter));
    GstElement *inUse = builder->AudioSlot->Instance();
    bool streamError = false;
    navman->Graph().OnError = [&](const QString &) { streamError = true; };
    navman->Run();
    ASSERT_TRUE(WaitUntil([&] { return Position() > 2'000'000; }, 5000));

    EXPECT_TRUE(decoderMan->NextDecoder().isEmpty());
    // The decoder in use is back in its place and the graph plays on.
    EXPECT_TRUE(navman->Graph().Contains(inUse));
    EXPECT_EQ(navman->Graph().State(), TFilterState::Running);
    const std::int64_t after = Position();
    EXPECT_TRUE(WaitUntil([&] { return Position() > after + 2'000'000; }, 5000));
    EXPECT_FALSE(streamError);
    navman->Stop();
}

TEST(DecoderMan, WithoutABranchTheStepDoesNothing)
{
    TDecoderLinks builtin, user;
    TDecoderMan man(builtin, user, DecoderLists().NoAudioDecoder, false);
    EXPECT_TRUE(man.NextDecoder().isEmpty());
    EXPECT_EQ(user.Count(), 0);
    EXPECT_EQ(man.SelectedFilter(QStringLiteral("{00000000-0000-0000-0000-000000000000}")), S_OK);
}

} // namespace
