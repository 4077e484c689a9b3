#pragma once
// Helpers shared by the playback tests: GStreamer start-up, the fixture
// folder and raw frames as a decoder with its own buffer layout delivers
// them (each line longer than needed, noise in the padding, the strides and
// offsets in a video meta); and a player for the navigation tests: the navigation manager, the graph
// builder, the build thread and the main window's start and finished steps,
// on the media fixtures.

#include "uBuildThread.h"
#include "uGraphBuilder.h"
#include "uGstRef.h"
#include "uTimerNavMan.h"
#include "uVideoRenderer.h"

#include "support/wait_until.h"

#include <gst/video/video.h>

#include <QString>
#include <functional>
#include <memory>

namespace dd::test {

// gst_init once per process and the notifier elements registered.
void InitGStreamer();
QString FixturePath(const char *name);

// Red left of `split`, blue from it on (limited-range BT.601 I420 or NV12).
TGstRef<GstSample> SplitFrame(GstVideoFormat format, int width, int height, int split, int padding = 24);

// Smooth gradients in luma and both chroma planes (I420 or NV12).
TGstRef<GstSample> GradientFrame(GstVideoFormat format, int width, int height, int padding);

class TTestPlayer {
public:
    TTestPlayer();
    ~TTestPlayer();

    // Builds `fixture` and waits for the finished step (first picture shown,
    // paused at the start); the build result, -1 on time-out.
    int Open(const char *fixture, int timeoutMs = 20000);
    // Waits until the graph has no operation in flight and the picture is
    // settled.
    void Settle(int timeoutMs = 10000);

    TTimerNavman &Navman() { return *m_navman; }
    TGraphBuilder &Builder() { return *m_builder; }
    TVideoRenderer *Renderer() { return m_builder->VideoRenderer(); }
    TBuildThread &Thread() { return *m_thread; }
    // The stream time of the frame shown, ns.
    std::int64_t ShownNs() { return Renderer() ? Renderer()->LastFrameTimeNs() : -1; }

    std::function<void()> OnStart;

private:
    std::unique_ptr<TTimerNavman> m_navman;
    std::unique_ptr<TGraphBuilder> m_builder;
    std::unique_ptr<TMessageWindow> m_main;
    std::unique_ptr<TBuildThread> m_thread;
    int m_result = 0;
    bool m_finished = false;
};

} // namespace dd::test
