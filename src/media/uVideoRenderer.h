#pragma once
// TVideoRenderer: the video renderer "Kw VideoWindow", a bin of
//   deinterlace ! videoconvertscale ! capsfilter ! appsink
// (appsink: max-buffers=2, no QoS drops, so fast playback drops nothing).
// Interlaced material (DV, interlaced MPEG-2) is deinterlaced, one picture
// per frame with the frame's own time stamp; progressive material passes
// through untouched.  The output is chosen at creation:
//   Planar  I420 or NV12 at the native size, for a surface that converts the
//           colours itself (the GPU);
//   BGRx    converted and scaled in one pass to the target size (the size of
//           the picture on screen, SetTargetSize), for a surface that paints
//           it 1:1.  The caps follow the target size.
//
// Every new frame (a prerolled picture, a played one or a presented one) is
// kept as the last frame, counted in FramesDrawn and put into a one-slot
// mailbox: the slot holds only the latest frame, and the receiver window is
// posted kFrameMessage only when the slot goes from empty to full.  The
// receiver takes the frame with TakeFrame, so a busy receiver never handles a
// backlog and never pins more than the slot's frame.
//
// Threads: frames arrive on the streaming thread; every operation may be
// called from any thread.  Ownership: the element owns the TVideoRenderer;
// the object lives exactly as long as the element.

#include "uFilterGraph.h"
#include "uVideoFrames.h"

#include <gst/app/gstappsink.h>

#include <QImage>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <optional>

namespace dd {

// What the renderer delivers (see above).  At namespace level so that
// headers can name it without this one.
enum class TVideoOutput { Planar, BGRx };

class TVideoRenderer : public TFilterObject {
public:
    static constexpr const char *kName = "Kw VideoWindow";
    // Posted to the receiver window when the mailbox receives a frame while
    // empty.
    static constexpr unsigned kFrameMessage = 0x2450;

    using TOutput = TVideoOutput;

    static TGstRef<GstElement> Create(TOutput output = TOutput::Planar);
    static TVideoRenderer *FromElement(GstElement *element);

    TOutput Output() const { return m_output; }
    // The appsink (borrowed; the bin owns it).
    GstElement *Sink() const { return m_sink; }

    // One frame as the renderer hands it on.
    struct TFrame {
        // What a surface paints: the Planar output at the native size, or
        // BGRx at the target size.  Null in the frame that tells of a reset
        // (ClearFrames).
        TGstRef<GstSample> Shown;
        // The frame as the renderer received it, deinterlaced, at the native
        // size (the same sample as Shown for the Planar output).
        TGstRef<GstSample> Decoded;
        // Its time stamp in stream time (nanoseconds, -1 when unknown).
        std::int64_t StreamTimeNs = -1;
        // FramesDrawn once it arrived.
        int Count = 0;
    };

    // The window told of new frames (0: none).
    // A frame waiting in the slot is told of at once.
    void SetReceiver(TMessageHandle window);
    // The latest frame not taken yet, emptying the slot; nullopt when the
    // slot is empty.
    std::optional<TFrame> TakeFrame();

    // BGRx output: the size frames are scaled to (device pixels); an empty
    // size gives the native size.  The frames already on their way keep the
    // size they had.
    void SetTargetSize(QSize size);
    QSize TargetSize() const;

    // Presents a frame exactly as if it had just been played: kept as the
    // last frame, counted, and handed to the mailbox (converted and scaled
    // for the BGRx output first).  A frame whose buffer is the last frame's
    // changes nothing (a prerolled picture played afterwards counts once
    // too).  `decoded` is raw progressive video at the
    // native size, as LastFrame gives it (for instance a frame kept earlier
    // to step back without decoding again).  Meant for a paused or stopped
    // graph; the renderer takes its own reference.
    void Present(GstSample *decoded);

    // The graph is being reset: forgets the last frame and the counts, and
    // puts a frame without a picture into the mailbox so that the receiver
    // stops showing the previous file.
    void ClearFrames();

    // Frames delivered since the renderer was created, ResetCount or
    // ClearFrames.
    int FramesDrawn() const { return m_framesDrawn; }
    void ResetCount();
    // The last frame as received (TFrame::Decoded; null before the first);
    // its time stamp in stream time (100-ns units, -1 when unknown).
    TGstRef<GstSample> LastFrame() const;
    std::int64_t LastFrameTime() const;
    // The same in nanoseconds, and the frame's duration (-1 when unknown).
    std::int64_t LastFrameTimeNs() const;
    std::int64_t LastFrameDurationNs() const;
    // The last frame as a picture for a snapshot (QImage::Format_RGB32,
    // the frame's native size); null before the first frame.
    QImage Snapshot() const;
    // When the first frame since the renderer was created or ResetCount
    // arrived (std::chrono::steady_clock, nanoseconds); 0 before it.
    std::int64_t FirstFrameArrival() const { return m_firstArrival; }
    // Waits until FramesDrawn exceeds `count`; false after `timeoutMs`.
    bool WaitForFrameAfter(int count, int timeoutMs) const;

private:
    explicit TVideoRenderer(TOutput output) : m_output(output) {}
    static GstFlowReturn OnPreroll(GstAppSink *sink, gpointer self);
    static GstFlowReturn OnSample(GstAppSink *sink, gpointer self);
    static GstPadProbeReturn OnConverterInput(GstPad *pad, GstPadProbeInfo *info, gpointer self);
    static GstPadProbeReturn OnDeinterlacerCaps(GstPad *pad, GstPadProbeInfo *info, gpointer self);
    // A sample from the appsink (the reference is taken).
    void Receive(GstSample *sample);
    void Deliver(TGstRef<GstSample> shown, TGstRef<GstSample> decoded);
    void ApplyTargetCaps();

    const TOutput m_output;
    GstElement *m_sink = nullptr;        // owned by the bin
    GstElement *m_capsFilter = nullptr;  // owned by the bin
    GstElement *m_deinterlace = nullptr; // owned by the bin
    std::atomic<TMessageHandle> m_receiver{0};
    std::atomic<int> m_framesDrawn{0};
    std::atomic<std::int64_t> m_firstArrival{0};
    mutable std::mutex m_lock;
    mutable std::condition_variable m_frameArrived;
    // Under m_lock.
    TGstRef<GstSample> m_last;
    GstBuffer *m_lastBuffer = nullptr; // identity only, never dereferenced
    std::int64_t m_lastTimeNs = -1;
    std::int64_t m_lastDurationNs = -1;
    std::optional<TFrame> m_mailbox;
    QSize m_targetSize;
    // The frame entering the converter (BGRx output): the decoded frame of
    // the next sample the appsink hands over.
    TGstRef<GstSample> m_converterInput;
};

} // namespace dd
