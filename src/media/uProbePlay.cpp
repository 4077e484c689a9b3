/*
 * Runs one file through the player's build path with no display and reports on standard output,
 * for probing. TProbePlayer wires a graph builder and a navigation manager to five message
 * windows, asks a build thread to build the graph, and prints one keyword line per event. When the
 * build finishes it pauses, shows the first picture, waits for a frame, prints the duration and
 * the first-frame time, then starts a reader thread that posts each line of standard input to the
 * command window. Each command is carried out in the window's handler, followed by a wait for a
 * newly drawn frame and a POSITION line.
 */
#include "uProbePlay.h"

#include "uAudioNotifier.h"
#include "uBuildThread.h"
#include "uDVMan.h"
#include "uFormatNames.h"
#include "uGraphBuilder.h"
#include "uVideoRenderer.h"
#include "uNotifierBase.h"
#include "uVideoNotifier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace dd {

namespace {

// Message ids handled only by the command window: one per input line, and one when standard input
// ends.
enum : unsigned { kCommandLine = 1, kEndOfInput = 2 };

// How long, in milliseconds, the first picture and each command wait for a new frame before giving
// up.
constexpr int kFrameWaitMs = 3000;

class TProbePlayer {
public:
    // m_builder is handed m_navman in its constructor; this works because m_navman is declared
    // before m_builder and is therefore constructed first.
    explicit TProbePlayer(const QString &path)
        : m_path(path), m_builder(m_navman),
          m_main([this](TMessage &m) { MainWindow(m); }),
          m_videoManager([](TMessage &m) {
              // The pointer form of any_cast yields null for any other payload, so messages
              // without video data are ignored.
              if (const auto *d = std::any_cast<TVideoData>(&m.Data))
                  std::printf("WM_VID_FORMAT name=\"%s\" size=%dx%d avgtimeperframe=%lld\n",
                              d->DescribedName.toUtf8().constData(), d->Width, d->Height,
                              static_cast<long long>(d->AvgTimePerFrame));
          }),
          m_navigation([this](TMessage &m) {
              // The duration reported here takes precedence over the notifier's average when
              // stepping backwards (see FrameDuration).
              if (m.Msg == WM_NAV_FRAMEDURATION) {
                  m_frameDuration = std::int64_t(m.WParam);
                  std::printf("WM_NAV_FRAMEDURATION duration=%lld\n", static_cast<long long>(m_frameDuration));
              }
          }),
          m_audioManager([](TMessage &m) {
              if (const auto *d = std::any_cast<TAudioData>(&m.Data))
                  std::printf("WM_AUD_NOTIFY kind=%u description=\"%s\"\n", unsigned(m.WParam),
                              d->Description.toUtf8().constData());
          }),
          m_commands([this](TMessage &m) { Command(m); })
    {
        // The manager windows are attached to the builder before any build is requested, so the
        // first notifier messages already reach them.
        m_builder.UseSystemDecoders();
        m_builder.VideoManagerWindow = m_videoManager.Handle();
        m_builder.AudioManagerWindow = m_audioManager.Handle();
        m_builder.NavigationWindow = m_navigation.Handle();
        m_navman.SetGraphEdit(true);
    }

    int Exec()
    {
        m_thread = std::make_unique<TBuildThread>(m_main.Handle(),
                                                  [this](const QString &p) { return m_builder.BuildGraph(p); });
        // Steady-clock time just before the request; BUILD ms and FIRSTFRAME ms are both measured
        // from it.
        m_requested = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
        m_thread->RequestBuild(m_path);
        // Returns when quit, the end of the input or a failed build calls exit.
        const int status = QCoreApplication::exec();
        m_thread->Terminate();
        // The reader is detached, not joined: it may be blocked in getline, and joining would keep
        // the process from ending.
        if (m_reader.joinable())
            m_reader.detach(); // blocked in a read of standard input; the process ends
        // Stop and reset may throw; the error is printed so the exit status is still returned.
        try {
            m_navman.Stop();
            m_builder.ResetGraph();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "dodidove-probe: %s\n", e.what());
        }
        // m_status stays -1 only when none of those three paths set it; then the event loop's
        // status is used.
        return m_status >= 0 ? m_status : status;
    }

private:
    void MainWindow(TMessage &m)
    {
        if (m.Msg == WM_BUILD_START) {
            try {
                // Stops the manager when a build starts; an exception is printed instead of
                // escaping the message handler.
                m_navman.Stop();
            } catch (const std::exception &e) {
                std::fprintf(stderr, "dodidove-probe: %s\n", e.what());
            }
        } else if (m.Msg == WM_BUILD_FINISHED) {
            Finished(int(m.WParam));
        }
    }

    void Finished(int result)
    {
        // From the build request to the finished step: the build's time.
        const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        // For example, a request at 1,000,000,000 ns and now at 1,250,000,000 ns prints ms=250.0.
        std::printf("BUILD result=%d ms=%.1f\n", result, double(now - m_requested) / 1e6);
        // On failure no reader is started: the reason is printed, the status is set to 1 and the
        // loop ends.
        if (result == kBuildFailed) {
            std::printf("FAILURE reason=\"%s\"\n", m_builder.FailureText().toUtf8().constData());
            m_status = 1;
            std::fflush(stdout);
            QCoreApplication::exit(1);
            return;
        }
        m_navman.Pause();
        // An audio-only graph has no renderer, so the frame wait and the first-frame time are
        // skipped.
        TVideoRenderer *renderer = result == kBuildAudioOnly ? nullptr : m_builder.VideoRenderer();
        ShowFirstPicture(m_navman, renderer);
        m_navman.Pause();
        if (renderer)
            renderer->WaitForFrameAfter(0, kFrameWaitMs);
        // Dispatches the events already posted before the DURATION line is printed.
        QCoreApplication::sendPostedEvents();
        // -1 is printed when GetDuration leaves the value untouched.
        std::int64_t duration = -1;
        m_navman.Graph().GetDuration(duration);
        std::printf("DURATION value=%lld\n", static_cast<long long>(duration));
        // From the build request to the arrival of the first frame.
        const std::int64_t arrival = renderer ? renderer->FirstFrameArrival() : 0;
        // An arrival of 0 (no frame, or no renderer) prints -1.0.
        std::printf("FIRSTFRAME ms=%.1f\n", arrival ? double(arrival - m_requested) / 1e6 : -1.0);
        std::fflush(stdout);
        // The reader starts only after the build report has been flushed, so command replies never
        // interleave with it.
        StartReader();
    }

    void StartReader()
    {
        const TMessageHandle target = m_commands.Handle();
        // Only the window handle is captured: the reader never touches the player and reaches it
        // solely by posting messages.
        m_reader = std::thread([target] {
            std::string line;
            while (std::getline(std::cin, line))
                TMessageWindow::PostMessage(target, kCommandLine, 0, 0, QString::fromStdString(line));
            // End of input is posted as its own message, so the command window ends the run with
            // status 0, as quit does.
            TMessageWindow::PostMessage(target, kEndOfInput);
        });
    }

    void Command(TMessage &m)
    {
        if (m.Msg == kEndOfInput) {
            m_status = 0;
            QCoreApplication::exit(0);
            return;
        }
        const auto *text = std::any_cast<QString>(&m.Data);
        // simplified() collapses whitespace, so "  seek   5000 " becomes the two words "seek" and
        // "5000"; a message without text gives no words and is ignored.
        const QStringList words = text ? text->simplified().split(u' ', Qt::SkipEmptyParts) : QStringList{};
        if (words.isEmpty())
            return;
        TVideoRenderer *renderer = m_builder.VideoRenderer();
        // The frame count before the command lets WaitForFrameAfter wait for a frame drawn because
        // of it.
        const int before = renderer ? renderer->FramesDrawn() : 0;
        HRESULT hr = S_OK;
        const QString verb = words[0];
        if (verb == u"quit") {
            m_status = 0;
            QCoreApplication::exit(0);
            return;
        } else if (verb == u"play") {
            hr = m_navman.Run();
        } else if (verb == u"pause") {
            hr = m_navman.Pause();
        } else if (verb == u"seek" && words.size() == 2) {
            // toLongLong gives 0 for text that is not a number, so "seek abc" seeks to 0.
            hr = m_navman.Graph().SetPositions(words[1].toLongLong());
        } else if (verb == u"step" && words.size() == 2 && words[1] == u"+1") {
            hr = StepForward(m_navman, renderer);
        } else if (verb == u"step" && words.size() == 2 && words[1] == u"-1") {
            hr = StepBackward(m_navman, renderer, FrameDuration());
        } else if (verb == u"rate" && words.size() == 2) {
            // Any rate that is not exactly kFastRate, compared as a double, selects normal speed.
            if (words[1].toDouble() == TGrapheMan::kFastRate)
                m_navman.FastSpeed();
            else
                m_navman.NormalSpeed();
        } else {
            // An unknown verb or a wrong argument count prints ERROR and skips the frame wait and
            // the POSITION line; text is non-null here because words is not empty.
            std::printf("ERROR command=\"%s\"\n", text->toUtf8().constData());
            std::fflush(stdout);
            return;
        }
        // delivered is 0 when there is no renderer or no new frame is drawn within kFrameWaitMs.
        const bool delivered = renderer && renderer->WaitForFrameAfter(before, kFrameWaitMs);
        std::int64_t position = -1;
        m_navman.Graph().GetCurrentPosition(position);
        std::printf("POSITION command=\"%s\" hr=0x%08X position=%lld frame=%lld delivered=%d\n",
                    text->toUtf8().constData(), unsigned(hr), static_cast<long long>(position),
                    static_cast<long long>(renderer ? renderer->LastFrameTime() : -1), int(delivered));
        std::fflush(stdout);
    }

    // Order of preference: the duration from WM_NAV_FRAMEDURATION, then the video notifier's
    // average time per frame, else 0.
    std::int64_t FrameDuration() const
    {
        if (m_frameDuration > 0)
            return m_frameDuration;
        if (auto *v = TVideoNotifier::FromElement(m_builder.VideoNotifier()))
            return v->CurrentVideoData().AvgTimePerFrame;
        return 0;
    }

    QString m_path;
    TDVMan m_navman;
    TGraphBuilder m_builder;
    TMessageWindow m_main;
    TMessageWindow m_videoManager;
    TMessageWindow m_navigation;
    TMessageWindow m_audioManager;
    TMessageWindow m_commands;
    std::unique_ptr<TBuildThread> m_thread;
    std::thread m_reader;
    std::int64_t m_requested = 0; // steady clock, nanoseconds
    std::int64_t m_frameDuration = 0;
    // -1 until quit, the end of the input or a failed build sets the exit status.
    int m_status = -1;
};

} // namespace

int RunProbePlay(const QStringList &arguments)
{
    // Exactly one argument, the file path, is accepted; any other count is a usage error with
    // status 2.
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: dodidove-probe --play FILE\n");
        return 2;
    }
    // The notifier elements must be registered before the player builds a graph that contains
    // them.
    if (!RegisterNotifierElements()) {
        std::fprintf(stderr, "dodidove-probe: cannot register the notifier elements\n");
        return 1;
    }
    TProbePlayer player(arguments[0]);
    return player.Exec();
}

} // namespace dd
