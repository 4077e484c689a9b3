#pragma once
// TFrameStepper: moves the picture of the graph to a given frame the
// cheapest exact way.
//   - Paused, with the graph's own frame shown, the next frame is a step
//     event to the video renderer's sink (a few milliseconds).
//   - A frame the frame cache holds is presented from the cache; the graph is
//     not moved.  The first step backwards into a stretch the cache does not
//     hold is an accurate seek of the graph; once it has landed
//     (OperationDone) a fill of the cache starts: the frames from the key
//     frame before the target up to the target are decoded once, in the
//     background, on the cache's pipeline.  A step
//     backwards to a frame that fill has still to deliver waits for it (it
//     comes sooner than a seek's would); the next steps backwards inside the
//     stretch need no decoding at all.
//   - Everything else is an accurate seek of the graph (pending behind an
//     operation in flight, see TFilterGraph).  A seek outside the cache
//     drops the cached frames.
// Before the graph runs from a presented frame, PrepareRun moves the graph to
// it.  Frames are named by a time inside them (stream time, nanoseconds).
//
// Main thread.  The graph and the renderer (found in the graph by its name)
// are not owned.

#include "uFrameCache.h"
#include "uHResult.h"

#include <cstdint>
#include <functional>

namespace dd {

class TFilterGraph;
class TVideoRenderer;

class TFrameStepper {
public:
    // How the last ShowFrame moved the picture.
    enum class TWay { None, Same, Step, Cache, Fill, Seek };
    // Longest wait for a frame that a fill decodes.
    static constexpr int kFillTimeoutMs = 10000;
    // Steps backwards further than this many frames are seeks.
    static constexpr int kMaxFillBackFrames = 10;

    explicit TFrameStepper(TFilterGraph &graph);

    // Shows the frame nearest `targetNs`, counted in frames from the one
    // shown (or the one asked for while an operation is in flight); `frameNs`
    // is the nominal frame duration (used when the shown frame carries none).
    // Without a picture, a plain accurate seek to `targetNs`.  The graph's answer
    // (S_OK when the picture is on its way or shown).
    HRESULT ShowFrame(std::int64_t targetNs, std::int64_t frameNs);
    // The stream time of the frame shown (ns); -1 when no picture.
    std::int64_t ShownNs() const;
    // The renderer's count of frames handed on, read when called (a step is
    // done once it grows).
    std::function<int()> ShownCount() const;
    // The frame last asked for, or the one shown when none is on its way.
    std::int64_t RequestedNs();
    // A cached frame is shown while the graph holds another one.
    bool Presenting() const { return m_presenting; }
    // Before the graph runs: a presented frame becomes the graph's own (an
    // accurate seek to it); the cache is dropped.
    void PrepareRun();
    // New media or a reset graph: the cache and what it knew are dropped.
    void Reset();
    // The graph has delivered the picture of its last operation: a fill
    // that waited for it starts.
    void OperationDone();

    // The file the graph reads (its file source's location); empty when none.
    QString MediaPath() const;

    TWay LastWay() const { return m_lastWay; }
    TFrameCache &Cache() { return m_cache; }
    TVideoRenderer *Renderer() const;

private:
    HRESULT Seek(std::int64_t targetNs);
    // An accurate seek a quarter frame into the frame starting at
    // `frameStartNs`, remembered so that the clipped time stamp it delivers
    // is read as that frame's start.
    HRESULT SeekFrame(std::int64_t frameStartNs, std::int64_t insideNs);
    void Present(GstSample *sample);

    TFilterGraph &m_graph;
    TFrameCache m_cache;
    bool m_presenting = false;
    std::int64_t m_graphFrameNs = -1; // the graph's own frame while presenting
    std::int64_t m_requestedNs = -1;
    std::int64_t m_seekNs = -1;      // the last frame seek's target
    std::int64_t m_seekFrameNs = -1; // and the start of its frame
    // The fill that starts when the graph's seek has landed: from, up to
    // (-1: none), and the lowest seek target that keeps it.
    std::int64_t m_fillFromNs = -1;
    std::int64_t m_fillUptoNs = -1;
    std::int64_t m_fillLowNs = -1;
    TWay m_lastWay = TWay::None;
};

} // namespace dd
