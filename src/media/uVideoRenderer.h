#pragma once
// TVideoRenderer: the video renderer "Kw VideoWindow", a bin ending in an
// appsink (max-buffers=2, no QoS drops, so fast playback drops nothing).
// Raw video is delivered as I420 or NV12 when the consumer converts the
// colours itself (the default), or as BGRx converted on the CPU.  Every
// new frame (a prerolled picture or a played one) is kept as the last frame,
// counted in FramesDrawn, and, when a receiver window is set, posted to it as
// kFrameMessage with the sample in Data (TGstRef<GstSample>).
//
// Threads: frames arrive on the streaming thread; the counters, the last
// frame and its snapshot may be read from any thread.  Ownership: the element owns the
// TVideoRenderer.

#include "uFilterGraph.h"

#include <gst/app/gstappsink.h>

#include <QImage>

#include <atomic>
#include <condition_variable>

namespace dd {

// A raw video sample (any format the framework converts from, e.g. I420,
// NV12, BGRx, with the strides and plane offsets of its buffer) as a
// QImage::Format_RGB32 picture of the same size; null for a sample that is
// not raw video.
QImage FrameToImage(GstSample *sample);

// What the renderer delivers: planar I420/NV12 for a consumer that converts
// the colours itself, or BGRx converted on the CPU.  At namespace level so
// that headers can name it without this one.
enum class TVideoOutput { Planar, BGRx };

class TVideoRenderer : public TFilterObject {
public:
    static constexpr const char *kName = "Kw VideoWindow";
    // Posted to the receiver window for each new frame; WParam is the frame
    // count after it.
    static constexpr unsigned kFrameMessage = 0x2450;

    using TOutput = TVideoOutput;

    static TGstRef<GstElement> Create(TOutput output = TOutput::Planar);
    static TVideoRenderer *FromElement(GstElement *element);

    // The appsink (borrowed; the bin owns it).
    GstElement *Sink() const { return m_sink; }
    void SetReceiver(TMessageHandle window) { m_receiver = window; }

    // Frames delivered since the renderer was created or ResetCount.
    int FramesDrawn() const { return m_framesDrawn; }
    void ResetCount();
    // The last frame (null before the first); its time stamp in stream time
    // (100-ns units, -1 when unknown).
    TGstRef<GstSample> LastFrame() const;
    std::int64_t LastFrameTime() const;
    // The same in nanoseconds, and the frame's duration (-1 when unknown).
    std::int64_t LastFrameTimeNs() const;
    std::int64_t LastFrameDurationNs() const;
    // The last frame as a picture for a snapshot (QImage::Format_RGB32,
    // the frame's own size); null before the first frame.
    QImage Snapshot() const;
    // When the first frame since the renderer was created or ResetCount
    // arrived (std::chrono::steady_clock, nanoseconds); 0 before it.
    std::int64_t FirstFrameArrival() const { return m_firstArrival; }
    // Waits until FramesDrawn exceeds `count`; false after `timeoutMs`.
    bool WaitForFrameAfter(int count, int timeoutMs) const;

private:
    static GstFlowReturn OnPreroll(GstAppSink *sink, gpointer self);
    static GstFlowReturn OnSample(GstAppSink *sink, gpointer self);
    void Deliver(GstSample *sample); // takes the reference

    GstElement *m_sink = nullptr; // owned by the bin
    std::atomic<TMessageHandle> m_receiver{0};
    std::atomic<int> m_framesDrawn{0};
    std::atomic<std::int64_t> m_firstArrival{0};
    mutable std::mutex m_lock;
    mutable std::condition_variable m_frameArrived;
    TGstRef<GstSample> m_last; // under m_lock
    GstBuffer *m_lastBuffer = nullptr; // identity only, never dereferenced
    std::int64_t m_lastTimeNs = -1;
    std::int64_t m_lastDurationNs = -1;
};

} // namespace dd
