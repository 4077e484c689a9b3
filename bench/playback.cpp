// Playback benchmark on the 1080p benchmark media: time to the first frame,
// frame-step latency and exactness, decode throughput with the clock
// removed, and the fast rate, each against a reference measured in the same
// run (an in-process playbin, mpv, an accurate seek).  Prints medians over
// the runs and the ratios.
//
//   bench_playback MEDIA_DIR PROBE_TOOL [SECTION...]   (see bench/playback.sh)
//
// SECTION is one of first, process, steps, navsteps, rate, decode (default:
// all of them).  navsteps measures the frame moves of the navigation
// manager (step events forward, the decoded-frame cache backwards, slider
// drags) against an accurate seek to the same frame.
// With BENCH_VERBOSE set in the environment every run is printed as well.

#include "uAudioRenderer.h"
#include "uBuildThread.h"
#include "uDVMan.h"
#include "uGraphBuilder.h"
#include "uVideoRenderer.h"
#include "uNotifierBase.h"
#include "uTimerNavMan.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <tuple>
#include <vector>

using namespace dd;

extern char **environ;

namespace {

constexpr int kRuns = 10;
constexpr int kThroughputRuns = 3;

// BENCH_VERBOSE set: every run is printed too.
const bool s_verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");

// CPU milliseconds per frame of our I420/NV12 decode, for the ratio.
double s_oursCpuPerFrame = 0;

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Max(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Spin(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
}

// A child process: wall milliseconds and CPU seconds (its own rusage), with
// `input` written to its standard input.
struct TChildRun {
    double WallMs = -1;
    double CpuS = -1;
    int Status = -1;
};

TChildRun RunChild(const std::vector<std::string> &argv, const std::string &input)
{
    TChildRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[0]);
    if (spawned != 0) {
        close(pipeFds[1]);
        return run;
    }
    if (!input.empty() && write(pipeFds[1], input.data(), input.size()) < 0)
        std::perror("bench_playback: write");
    close(pipeFds[1]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.WallMs = double(clock.nsecsElapsed()) / 1e6;
    run.CpuS = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The player's road: graph manager, build thread, start and finished steps.
class TPlayer {
public:
    explicit TPlayer(TVideoRenderer::TOutput output)
        : m_builder(m_navman, output), m_main([this](TMessage &m) { Step(m); })
    {
        m_builder.UseSystemDecoders();
        m_thread = std::make_unique<TBuildThread>(m_main.Handle(),
                                                  [this](const QString &p) { return m_builder.BuildGraph(p); });
    }
    ~TPlayer()
    {
        m_thread->Terminate();
        m_navman.Stop();
        m_builder.ResetGraph();
    }

    // Milliseconds from the request to the first frame drawn; -1 on failure.
    double Open(const QString &path)
    {
        m_finished = false;
        m_started = false; // the count of the previous file does not count
        const std::int64_t requested = SteadyNs();
        m_thread->RequestBuild(path);
        Spin([&] { return m_finished; }, 30000);
        // The first picture is followed by a seek back to the start: let it
        // finish, or its decoding would run into the next measurement.
        TFilterState state;
        m_navman.Graph().GetState(5000, state);
        const std::int64_t arrival = Renderer() ? Renderer()->FirstFrameArrival() : 0;
        return m_result == kBuildFailed || arrival == 0 ? -1 : double(arrival - requested) / 1e6;
    }

    TDVMan &Navman() { return m_navman; }
    TVideoRenderer *Renderer() { return m_builder.VideoRenderer(); }
    std::int64_t Position()
    {
        std::int64_t p = -1;
        m_navman.Graph().GetCurrentPosition(p);
        return p;
    }

private:
    void Step(TMessage &m)
    {
        if (m.Msg == WM_BUILD_START) {
            m_started = false;
            m_navman.Stop();
            if (Renderer())
                Renderer()->ResetCount();
            m_started = true;
        } else if (m.Msg == WM_BUILD_FINISHED) {
            m_result = int(m.WParam);
            if (m_result != kBuildFailed) {
                m_navman.Pause();
                ShowFirstPicture(m_navman, Renderer());
            }
            m_finished = true;
        }
    }

    TDVMan m_navman;
    TGraphBuilder m_builder;
    TMessageWindow m_main;
    std::unique_ptr<TBuildThread> m_thread;
    bool m_finished = false;
    bool m_started = false;
    int m_result = 0;
};

// playbin to its first picture (preroll) with a fake sink taking BGRx.
double PlaybinFirstFrame(const QString &path)
{
    GstElement *playbin = gst_element_factory_make("playbin", nullptr);
    TGstRef<GstElement> pipeline = TGstRef<GstElement>::Sink(playbin);
    GstElement *videoSink = gst_parse_bin_from_description("videoconvert ! video/x-raw,format=BGRx ! fakesink sync=true",
                                                           TRUE, nullptr);
    GstElement *audioSink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(audioSink, "sync", TRUE, nullptr);
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    g_object_set(playbin, "uri", uri.constData(), "video-sink", videoSink, "audio-sink", audioSink, nullptr);
    QElapsedTimer clock;
    clock.start();
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    const bool ok = gst_element_get_state(playbin, nullptr, nullptr, 30 * GST_SECOND) == GST_STATE_CHANGE_SUCCESS;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    gst_element_set_state(playbin, GST_STATE_NULL);
    return ok ? ms : -1;
}

// Accurate seek while paused to `targetNs`; milliseconds to the delivered
// frame and whether its time stamp is `expectNs`.
double TimedSeek(TPlayer &player, std::int64_t targetNs)
{
    TVideoRenderer *r = player.Renderer();
    const int count = r->FramesDrawn();
    QElapsedTimer clock;
    clock.start();
    player.Navman().Graph().SeekNanoseconds(targetNs);
    r->WaitForFrameAfter(count, 10000);
    return double(clock.nsecsElapsed()) / 1e6;
}

void FirstFrame(const QString &file)
{
    std::printf("\n== First frame (%s), median of %d\n", qPrintable(QFileInfo(file).fileName()), kRuns);
    // Ours and playbin are measured in turn, run after run, so that a change
    // of the machine's load during the benchmark weighs on both alike.  Each
    // is warmed up once first (plugins loaded, first graph built), so both are
    // measured warm.  One player at a time: the decoder records are the
    // process's, as in the program, which has one graph.
    PlaybinFirstFrame(file);
    std::vector<double> ours, oursBgrx, playbin, playbinBgrx;
    for (auto [output, times, reference] :
         {std::tuple{TVideoRenderer::TOutput::Planar, &ours, &playbin},
          std::tuple{TVideoRenderer::TOutput::BGRx, &oursBgrx, &playbinBgrx}}) {
        TPlayer player(output);
        player.Open(file);
        for (int i = 0; i < kRuns; ++i) {
            times->push_back(player.Open(file));
            reference->push_back(PlaybinFirstFrame(file));
        }
    }
    const double p = Median(playbin);
    const double pb = Median(playbinBgrx);
    std::printf("build request -> first frame, I420/NV12: %8.1f ms  (%.2fx playbin %.1f ms; target <= 1.10)\n",
                Median(ours), Median(ours) / p, p);
    std::printf("build request -> first frame, BGRx:      %8.1f ms  (%.2fx playbin %.1f ms)\n", Median(oursBgrx),
                Median(oursBgrx) / pb, pb);
    std::printf("(playbin: set to paused -> prerolled, fakesink taking BGRx, measured in turn with ours)\n");
    if (s_verbose)
        for (int i = 0; i < kRuns; ++i)
            std::printf("run %d: ours %.1f playbin %.1f | ours BGRx %.1f playbin %.1f\n", i, ours[i], playbin[i],
                        oursBgrx[i], playbinBgrx[i]);
}

void WholeProcess(const QString &file, const QString &probe)
{
    std::printf("\n== Whole process to the first frame (%s), median of %d\n", qPrintable(QFileInfo(file).fileName()),
                kRuns);
    std::vector<double> probeMs, mpvMs;
    const bool haveMpv = !QStandardPaths::findExecutable("mpv").isEmpty();
    for (int i = 0; i < kRuns; ++i) {
        probeMs.push_back(RunChild({probe.toStdString(), "--play", file.toStdString()}, "quit\n").WallMs);
        if (haveMpv)
            mpvMs.push_back(RunChild({"mpv", "--no-config", "--vo=null", "--ao=null", "--frames=1", file.toStdString()},
                                     "")
                                .WallMs);
    }
    std::printf("dodidove-probe --play (whole process):   %8.1f ms", Median(probeMs));
    if (haveMpv)
        std::printf("  (%.2fx mpv --frames=1: %.1f ms)\n", Median(probeMs) / Median(mpvMs), Median(mpvMs));
    else
        std::printf("  (mpv not installed: no reference)\n");
}

void FrameSteps(const QString &file)
{
    std::printf("\n== Frame steps while paused (%s)\n", qPrintable(QFileInfo(file).fileName()));
    TPlayer player(TVideoRenderer::TOutput::Planar);
    if (player.Open(file) < 0) {
        std::printf("build failed\n");
        return;
    }
    TVideoRenderer *r = player.Renderer();
    // Into the middle of the first long group of pictures.
    const std::int64_t frameNs = 1'000'000'000 / 30;
    TimedSeek(player, 150 * frameNs + 1);
    std::vector<double> forward, paced, backward, seek;
    int exact = 0, steps = 0;
    // +1 steps back to back (each as soon as the last frame came: the decoder
    // must keep up), then at the pace of a held key (the decoder has the
    // next frame ready).
    for (auto [times, paceMs] : {std::pair{&forward, 0}, std::pair{&paced, 40}}) {
        for (int i = 0; i < 30; ++i) {
            if (paceMs > 0)
                Spin([] { return false; }, paceMs);
            const std::int64_t before = r->LastFrameTimeNs();
            const std::int64_t duration = r->LastFrameDurationNs();
            const int count = r->FramesDrawn();
            QElapsedTimer clock;
            clock.start();
            StepForward(player.Navman(), r);
            r->WaitForFrameAfter(count, 5000);
            times->push_back(double(clock.nsecsElapsed()) / 1e6);
            ++steps;
            exact += std::llabs(r->LastFrameTimeNs() - (before + duration)) <= 1;
        }
    }
    for (int i = 0; i < kRuns; ++i) {
        const std::int64_t before = r->LastFrameTimeNs();
        const std::int64_t duration = r->LastFrameDurationNs();
        const int count = r->FramesDrawn();
        QElapsedTimer clock;
        clock.start();
        StepBackward(player.Navman(), r, 0);
        r->WaitForFrameAfter(count, 10000);
        backward.push_back(double(clock.nsecsElapsed()) / 1e6);
        ++steps;
        exact += std::llabs(r->LastFrameTimeNs() - (before - duration)) <= 1;
        // The same frame again by an accurate seek, for reference.
        const std::int64_t target = r->LastFrameTimeNs();
        TimedSeek(player, target + frameNs); // away
        seek.push_back(TimedSeek(player, target + 1));
    }
    if (s_verbose) {
        std::printf("+1 back to back:");
        for (double v : forward)
            std::printf(" %.1f", v);
        std::printf("\n");
    }
    std::printf("+1 frame (step event), back to back: median %6.1f ms  max %6.1f ms  (targets 10 / 30)\n",
                Median(forward), Max(forward));
    std::printf("+1 frame (step event), every 40 ms:  median %6.1f ms  max %6.1f ms\n", Median(paced), Max(paced));
    std::printf("-1 frame (accurate seek): median %6.1f ms  max %6.1f ms\n", Median(backward), Max(backward));
    std::printf("accurate seek, same frame: median %6.1f ms  (-1 / seek = %.2f; target <= 1.00)\n", Median(seek),
                Median(backward) / Median(seek));
    std::printf("frames landing exactly on the requested one: %d of %d\n", exact, steps);
}

// The navigation manager on the player's road, as the main window wires it.
class TNavPlayer {
public:
    TNavPlayer() : m_builder(m_navman), m_main([this](TMessage &m) { Step(m); })
    {
        m_navman.CreateNew();
        m_builder.UseSystemDecoders();
        m_builder.NavigationWindow = m_navman.Handle();
        m_builder.OnResetMedia = [h = m_navman.Handle()] { TTimerNavman::PostResetMedia(h); };
        m_thread = std::make_unique<TBuildThread>(m_main.Handle(),
                                                  [this](const QString &p) { return m_builder.BuildGraph(p); });
        m_navman.SetBuildThread(m_thread.get());
    }
    ~TNavPlayer()
    {
        m_thread->Terminate();
        m_navman.SetBuildThread(nullptr);
        m_navman.Stop();
        m_builder.ResetGraph();
    }
    bool Open(const QString &path)
    {
        m_finished = false;
        m_thread->RequestBuild(path);
        Spin([&] { return m_finished; }, 30000);
        Settle();
        Spin([&] { return m_navman.FrameDuration() > 1; }, 5000);
        return m_result != kBuildFailed;
    }
    // Until the picture asked for is there.
    void Settle()
    {
        Spin([&] { return !m_navman.Graph().OperationBusy(); }, 20000);
        TFilterState state;
        m_navman.Graph().GetState(10000, state);
        // The graph's report taken now, as the program's next event would.
        m_navman.Graph().CatchUp();
    }
    TTimerNavman &Nav() { return m_navman; }
    TVideoRenderer *Renderer() { return m_builder.VideoRenderer(); }

private:
    void Step(TMessage &m)
    {
        TGrapheMan::TBuildStep step(m_navman);
        if (m.Msg == WM_BUILD_START) {
            m_navman.Stop();
        } else if (m.Msg == WM_BUILD_FINISHED) {
            m_result = int(m.WParam);
            if (m_result != kBuildFailed) {
                m_navman.Pause();
                ShowFirstPicture(m_navman, Renderer());
            }
            m_finished = true;
        }
    }

    TTimerNavman m_navman;
    TGraphBuilder m_builder;
    TMessageWindow m_main;
    std::unique_ptr<TBuildThread> m_thread;
    bool m_finished = false;
    int m_result = 0;
};

// Milliseconds until `action` has delivered its picture.
double TimedAction(TNavPlayer &player, TCustomAbstractAction *action)
{
    QElapsedTimer clock;
    clock.start();
    action->Execute();
    player.Settle();
    return double(clock.nsecsElapsed()) / 1e6;
}

// The machine's load averages, as uptime prints them.
QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

void NavigationSteps(const QString &file)
{
    std::printf("\n== Frame moves of the navigation manager while paused (%s; load %s)\n",
                qPrintable(QFileInfo(file).fileName()), qPrintable(LoadAverage()));
    TNavPlayer player;
    if (!player.Open(file)) {
        std::printf("build failed\n");
        return;
    }
    TTimerNavman &nav = player.Nav();
    TVideoRenderer *r = player.Renderer();
    TFrameCache &cache = nav.Stepper().Cache();
    const std::int64_t frame = nav.FrameDuration();
    const std::int64_t frameNs = frame * 100;
    const auto shownFrame = [&] { return (r->LastFrameTimeNs() + frameNs / 2) / frameNs; };
    const auto timedSeek = [&](std::int64_t toFrame) {
        QElapsedTimer clock;
        clock.start();
        nav.SeekTo(toFrame * frame);
        player.Settle();
        return double(clock.nsecsElapsed()) / 1e6;
    };
    // Until the cache's fill has ended (ms).
    const auto cacheReady = [&] {
        QElapsedTimer clock;
        clock.start();
        Spin([&] { return !cache.Filling() && cache.Count() > 0; }, 20000);
        return double(clock.nsecsElapsed()) / 1e6;
    };
    std::vector<double> forward, backward, firsts, seeks, readies, seconds;
    int exact = 0, moves = 0;
    const auto check = [&](std::int64_t expected) {
        ++moves;
        exact += shownFrame() == expected;
    };
    // Into the middle of the first long group of pictures.
    nav.SeekTo(150 * frame);
    player.Settle();
    for (int i = 0; i < 30; ++i) {
        const std::int64_t before = shownFrame();
        if (s_verbose) {
            QElapsedTimer clock;
            clock.start();
            nav.naAvanceFrame->Execute();
            const double issued = double(clock.nsecsElapsed()) / 1e6;
            Spin([&] { return r->FramesDrawn() > 0 && shownFrame() == before + 1; }, 5000);
            const double drawn = double(clock.nsecsElapsed()) / 1e6;
            player.Settle();
            forward.push_back(double(clock.nsecsElapsed()) / 1e6);
            std::printf("+1: issued %.2f ms, frame there %.2f ms, settled %.2f ms\n", issued, drawn, forward.back());
        } else {
            forward.push_back(TimedAction(player, nav.naAvanceFrame));
        }
        check(before + 1);
    }
    // The first step back, interleaved with an accurate seek to the frame it
    // lands on (from 20 frames further, as a reference), at five places of
    // the long group; each place is a seek outside the last one's cache.
    std::size_t cacheBytes = 0;
    int cacheFrames = 0;
    for (int run = 0; run < 5; ++run) {
        const std::int64_t at = 120 + 30 * run;
        timedSeek(at + 20);
        seeks.push_back(timedSeek(at - 1));
        nav.SeekTo((at + 20) * frame);
        player.Settle();
        nav.SeekTo(at * frame);
        player.Settle();
        firsts.push_back(TimedAction(player, nav.naReculeFrame));
        check(at - 1);
        if (s_verbose)
            std::printf("first step back from %lld: %.1f ms, way %d, shown %lld, fills %d, filling %d\n",
                        (long long)at, firsts.back(), int(nav.Stepper().LastWay()), (long long)shownFrame(),
                        cache.FillCount(), int(cache.Filling()));
        if (run % 2 == 0) {
            readies.push_back(cacheReady());
        } else {
            // The next step asked for at once waits for the fill.
            const std::int64_t before = shownFrame();
            seconds.push_back(TimedAction(player, nav.naReculeFrame));
            check(before - 1);
            cacheReady();
        }
        cacheBytes = cache.Bytes();
        cacheFrames = cache.Count();
    }
    // Thirty steps back in a row once the cache is ready.
    for (int i = 0; i < 30; ++i) {
        const std::int64_t before = shownFrame();
        backward.push_back(TimedAction(player, nav.naReculeFrame));
        check(before - 1);
    }
    for (int i = 0; i < 33; ++i) { // 100 moves in all
        const std::int64_t before = shownFrame();
        TimedAction(player, i % 3 == 2 ? nav.naReculeFrame : nav.naAvanceFrame);
        check(i % 3 == 2 ? before - 1 : before + 1);
    }
    const double seek = Median(seeks);
    std::printf("+1 frame: median %6.1f ms  max %6.1f ms  (targets 3 / 30)\n", Median(forward), Max(forward));
    std::printf("-1 frame, first: median %6.1f ms; accurate seek to the same frame: median %6.1f ms  (ratio %.2f; "
                "target <= 1.00; 5 runs interleaved)\n",
                Median(firsts), seek, Median(firsts) / seek);
    std::printf("cache filled in the background: ready %6.1f ms after the first step (median of %zu); "
                "a second step asked for at once: %6.1f ms (median of %zu)\n",
                Median(readies), readies.size(), Median(seconds), seconds.size());
    std::printf("-1 frame, 30 in a row once the cache is ready: median %6.1f ms  max %6.1f ms  (targets 20 / 60)\n",
                Median(backward), Max(backward));
    std::printf("cache: %d frames, %.1f MiB (limit %.0f MiB)\n", cacheFrames, double(cacheBytes) / 1048576.0,
                double(cache.LimitBytes()) / 1048576.0);
    std::printf("moves landing exactly on the requested frame: %d of %d\n", exact, moves);

    // A slider dragged: 50 targets in one second; the picture of the last one
    // is measured from the moment it was asked for, against an accurate seek
    // to the same frame measured just before (interleaved).
    std::vector<double> drags, dragSeeks;
    for (int run = 0; run < 4; ++run) {
        // The clip has 900 frames: both starts keep the 50 targets inside it.
        const std::int64_t from = (run % 2 ? 500 : 100) * frame;
        const std::int64_t lastFrame = from / frame + 49 * 7;
        timedSeek(lastFrame - 40);
        dragSeeks.push_back(timedSeek(lastFrame));
        nav.SeekTo(from - 30 * frame);
        player.Settle();
        QElapsedTimer clock;
        std::int64_t last = 0;
        for (int i = 0; i < 50; ++i) {
            last = from + i * 7 * frame;
            clock.start();
            nav.SeekTo(last);
            Spin([] { return false; }, 20);
        }
        player.Settle();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (shownFrame() != last / frame)
            std::printf("drag %d ended on frame %lld, not %lld\n", run, (long long)shownFrame(),
                        (long long)(last / frame));
        drags.push_back(ms);
    }
    std::printf("slider drag, 50 targets in 1 s: last picture %6.1f ms after the last target was asked for; "
                "accurate seek to that frame %6.1f ms (medians of 4 interleaved; ratio %.2f, target <= 1.00; "
                "%d seeks cut off)\n",
                Median(drags), Median(dragSeeks), Median(drags) / Median(dragSeeks), nav.Graph().CutOffCount());
    std::printf("load at the end: %s\n", qPrintable(LoadAverage()));
}

struct TThroughput {
    double Fps = 0;
    double CpuPerFrameMs = 0;
    double CpuS = 0;
};

TThroughput Decode(const QString &file, TVideoRenderer::TOutput output)
{
    TPlayer player(output);
    player.Open(file);
    bool ended = false;
    player.Navman().OnGraphCompleted = [&] { ended = true; };
    player.Navman().Graph().RemoveReferenceClock();
    player.Navman().Graph().SetPositions(0);
    player.Navman().Pause();
    player.Renderer()->ResetCount();
    const double cpu0 = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    player.Navman().Run();
    Spin([&] { return ended; }, 120000);
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const double cpu = CpuSeconds() - cpu0;
    const int frames = player.Renderer()->FramesDrawn();
    return TThroughput{frames / wall, frames ? cpu * 1000 / frames : 0, cpu};
}

void Throughput(const QString &file)
{
    std::printf("\n== Decode throughput, clock removed (%s), median of %d\n", qPrintable(QFileInfo(file).fileName()),
                kThroughputRuns);
    for (auto [output, name] : {std::pair{TVideoRenderer::TOutput::Planar, "I420/NV12"},
                                std::pair{TVideoRenderer::TOutput::BGRx, "BGRx"}}) {
        std::vector<double> fps, cpuPerFrame, cpu;
        for (int i = 0; i < kThroughputRuns; ++i) {
            const TThroughput t = Decode(file, output);
            fps.push_back(t.Fps);
            cpuPerFrame.push_back(t.CpuPerFrameMs);
            cpu.push_back(t.CpuS);
        }
        std::printf("ours, %-9s  %7.1f frames/s  %6.2f CPU s  %6.3f CPU ms/frame\n", name, Median(fps), Median(cpu),
                    Median(cpuPerFrame));
        if (output == TVideoRenderer::TOutput::Planar)
            s_oursCpuPerFrame = Median(cpuPerFrame);
    }
    if (QStandardPaths::findExecutable("mpv").isEmpty()) {
        std::printf("mpv not installed: no reference\n");
        return;
    }
    std::vector<double> fps, cpu;
    const double frames = 900; // 30 s at 30 frames per second
    for (int i = 0; i < kThroughputRuns; ++i) {
        const TChildRun run =
            RunChild({"mpv", "--no-config", "--vo=null", "--ao=null", "--untimed", file.toStdString()}, "");
        fps.push_back(frames / (run.WallMs / 1000));
        cpu.push_back(run.CpuS);
    }
    const double mpvPerFrame = Median(cpu) * 1000 / frames;
    std::printf("mpv --untimed         %7.1f frames/s  %6.2f CPU s  %6.3f CPU ms/frame (whole process)\n", Median(fps),
                Median(cpu), mpvPerFrame);
    std::printf("CPU per frame, ours I420/NV12 / mpv: %.2f (target <= 1.20)\n", s_oursCpuPerFrame / mpvPerFrame);
}

void FastRate(const QString &file)
{
    std::printf("\n== Rate 4.0 (%s)\n", qPrintable(QFileInfo(file).fileName()));
    TPlayer player(TVideoRenderer::TOutput::Planar);
    player.Open(file);
    player.Navman().FastSpeed();
    player.Navman().Run();
    Spin([] { return false; }, 300);
    std::vector<double> rates;
    for (int i = 0; i < 5; ++i) {
        const std::int64_t from = player.Position();
        QElapsedTimer clock;
        clock.start();
        Spin([] { return false; }, 1000);
        rates.push_back(double(player.Position() - from) / 10'000.0 / (double(clock.nsecsElapsed()) / 1e6));
    }
    std::printf("media advance per wall time: median %.3fx (target 4.0 +- 2%%: %s)\n", Median(rates),
                std::abs(Median(rates) - 4.0) <= 0.08 ? "met" : "missed");
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gst_init(&argc, &argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_playback MEDIA_DIR PROBE_TOOL [first|process|steps|navsteps|rate|decode]...\n");
        return 2;
    }
    RegisterNotifierElements();
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString probe = QString::fromLocal8Bit(argv[2]);
    const QString gop300 = dir + "/bench_1080p_gop300.mp4";
    const QString gop30 = dir + "/bench_1080p_gop30.mp4";
    QStringList sections;
    for (int i = 3; i < argc; ++i)
        sections << QString::fromLocal8Bit(argv[i]);
    const auto wanted = [&](const char *name) { return sections.isEmpty() || sections.contains(QLatin1String(name)); };
    std::printf("bench_playback: audio sink %s\n", qPrintable(TAudioRenderer::SinkFactoryName()));
    if (wanted("first"))
        FirstFrame(gop30);
    if (wanted("process"))
        WholeProcess(gop30, probe);
    if (wanted("steps"))
        FrameSteps(gop300);
    if (wanted("navsteps"))
        NavigationSteps(gop300);
    if (wanted("rate"))
        FastRate(gop30);
    if (wanted("decode"))
        Throughput(gop30);
    return 0;
}
