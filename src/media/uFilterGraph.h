#pragma once
// TFilterGraph: the program's one filter graph, a GstPipeline named
// "Filtergraph".  A filter is a GstElement (a bin where one filter needs
// several elements) added under a unique name; a pin is a GstPad.
//
// Results are the media layer's HRESULT codes.  Stop, DisconnectAll and
// RemoveAll throw EGraphError ("<text> ($<code>).") on failure; every other
// call reports by its result alone.
//
// States: Stopped (the pipeline is NULL or READY, or was stopped after it had
// prerolled: a stopped graph keeps its elements paused so that its
// connections survive, as the splitter's pads would vanish in READY),
// Paused, Running.  Play/Pause/Stop answer S_OK while the change may still
// run; GetState answers VFW_S_STATE_INTERMEDIATE until every sink has
// prerolled.
//
// Positions are 100-ns units of stream time.  End of stream and errors reach
// the main thread through the graph's message window (a bus sync handler posts
// and drops every message).
//
// Threads: the main thread, and the build thread while the main thread leaves
// the graph alone (the build framing makes sure of that).  The callbacks run
// on the main thread.

#include "uGstRef.h"
#include "uHResult.h"
#include "uMessageWindow.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace dd {

class EGraphError : public std::runtime_error {
public:
    EGraphError(const QString &text, HRESULT code);
    HRESULT Code() const { return m_code; }

private:
    HRESULT m_code;
};

enum class TFilterState { Uninitialised, Stopped, Paused, Running };

// The two kinds of stream a graph plays.
enum class TStreamKind { Video, Audio };

// Seeking capability bits (the historic values).
enum : unsigned {
    AM_SEEKING_CanSeekAbsolute = 0x1,
    AM_SEEKING_CanSeekForwards = 0x2,
    AM_SEEKING_CanSeekBackwards = 0x4,
    AM_SEEKING_CanGetCurrentPos = 0x8,
    AM_SEEKING_CanGetStopPos = 0x10,
    AM_SEEKING_CanGetDuration = 0x20,
};

// The C++ side of one of our own filters, owned by its element (attached
// with Attach; gone with the element).  The graph asks it before a direct
// connection into the filter and tells it when the graph starts streaming.
class TFilterObject {
public:
    virtual ~TFilterObject() = default;
    // True for a filter that must know the caps of a stream before it is
    // connected (PrepareInput is then called).
    virtual bool WantsInputCaps() const { return false; }
    // The caps that will arrive at `input` are `upstream` (fixed); a failure
    // refuses the connection.  Default: accept.
    virtual HRESULT PrepareInput(GstPad *input, GstCaps *upstream);
    // The graph has just been set to paused or playing.
    virtual void GraphStarting() {}

    static TFilterObject *Of(GstElement *element);

protected:
    // Gives `object` to `element`: freed when the element is finalised.
    static void Attach(GstElement *element, TFilterObject *object);
};

class TFilterGraph {
public:
    // Must be created on the main thread (it owns a message window).
    explicit TFilterGraph(const char *name = "Filtergraph");
    ~TFilterGraph();
    TFilterGraph(const TFilterGraph &) = delete;
    TFilterGraph &operator=(const TFilterGraph &) = delete;

    GstPipeline *Pipeline() const { return GST_PIPELINE(m_pipeline.Get()); }

    // Raised on the main thread: end of stream (S_OK) and stream errors
    // (E_FAIL, with the framework's text).
    std::function<void(HRESULT result)> OnGraphComplete;
    std::function<void(const QString &text)> OnError;
    // Raised on the main thread when a seek or a frame step has delivered its
    // picture and no further one waits (see "operations" below).
    std::function<void()> OnOperationDone;

    // ---- filters
    // Adds `filter` under `name` (the graph takes its own reference).
    // VFW_S_DUPLICATE_NAME, nothing added, when the name is taken; E_POINTER
    // for no filter; E_FAIL when the element refuses.
    HRESULT AddFilter(GstElement *filter, const QString &name);
    // AddFilter under `name`, or "name_1", "name_2", ... when it is taken.
    HRESULT AddFilterNumbered(GstElement *filter, const QString &name);
    // Sets the filter to NULL and takes it out; VFW_E_NOT_FOUND when it is not
    // in the graph.
    HRESULT RemoveFilter(GstElement *filter);
    GstElement *FindFilterByName(const QString &name) const; // borrowed
    bool Contains(GstElement *filter) const;
    int FilterCount() const;
    // Links output pin -> input pin, no type given.  An input belonging to one
    // of our filters is prepared for the upstream caps first.
    HRESULT ConnectDirect(GstPad *output, GstPad *input);
    // Unlinks one pin from its peer; S_FALSE when it was not connected.
    HRESULT Disconnect(GstPad *pin);
    // The graph is set to NULL first.  Throw EGraphError on failure.
    void DisconnectAll();
    void RemoveAll();

    // ---- control
    HRESULT Play();
    HRESULT Pause();
    HRESULT Stop(); // throws EGraphError when the pipeline refuses
    // Waits at most `timeoutMs` for a running change.
    HRESULT GetState(int timeoutMs, TFilterState &state);
    TFilterState State();

    // ---- seeking (100-ns units)
    //
    // Operations: a flushing seek or a frame step is in flight from the moment
    // it is issued until the graph reports it done (the graph prerolled again,
    // or the step completed; at most kOperationTimeoutMs).  A seek asked for
    // meanwhile is kept as the one pending seek, replacing any earlier one not
    // yet started, and issued when the operation in flight is done; so a
    // dragged slider never piles up seeks.  But a seek in flight that would
    // still run longer than the cut-off margin (judged by the length of the
    // last seek that ran to its end) is cut off: the newer target is issued
    // at once and flushes it, so the last target of a drag through long
    // groups of pictures is shown one seek after it was asked for.  Main
    // thread.
    static constexpr int kOperationTimeoutMs = 3000;
    static constexpr int kDefaultCutOffMarginMs = 150;
    void SetCutOffMarginMs(int ms) { m_cutOffMarginMs = ms; }
    // Seeks cut off by a newer one since the graph was created.
    int CutOffCount() const { return m_cutOffs; }
    HRESULT SetTimeFormatMediaTime() { return S_OK; }
    HRESULT GetCapabilities(unsigned &capabilities);
    HRESULT GetCurrentPosition(std::int64_t &position);
    HRESULT GetDuration(std::int64_t &duration);
    // Absolute position, stop unchanged, flushing and accurate; pending while
    // another operation is in flight (S_OK either way).
    HRESULT SetPositions(std::int64_t position);
    // The same in nanoseconds, for frame-exact targets.
    HRESULT SeekNanoseconds(std::int64_t position);
    // A flushing seek at the current position with the new rate.  While
    // stopped (or before the graph has prerolled) the rate is stored and the
    // start applies it with one seek once the data flows, without waiting.
    HRESULT SetRate(double rate);
    double Rate() const { return m_rate; }
    // `frames` frames forward on `videoSink` while paused (a step event).
    // While another operation is in flight the steps are added to a pending
    // step (S_OK); S_FALSE, nothing done, when a seek is pending instead.
    // The sink reports the step before it prerolls the frame after it: with
    // `framesShown` (a count of the frames the sink has handed on) the step
    // is done only once that count has grown too, unless it ran into the end.
    HRESULT StepFrame(GstElement *videoSink, int frames = 1, std::function<int()> framesShown = {});

    // An operation is in flight (and not timed out), or waits.
    bool OperationBusy() const;
    // A seek or steps wait behind the operation in flight.
    bool OperationPending() const;
    // An operation the graph has reported done before the main thread had
    // its report is ended now, and what waited is issued.
    void CatchUp();
    // The target of the pending seek (ns), -1 when none.
    std::int64_t PendingSeekNs() const { return m_pendingSeekNs; }
    // Flushing seeks issued to the framework since the graph was created.
    int SeekCount() const { return m_seekCount; }

    // ---- reference clock
    // Removing leaves every sink unsynchronised (as fast as the data comes);
    // restoring synchronises them again with a flushing seek to the current
    // position.
    void RemoveReferenceClock();
    void RestoreReferenceClock();
    bool ClockRemoved() const { return m_clockRemoved; }

    // ---- volume: 0..10,000 linear, clamped; kept and applied to the audio
    // renderer in the graph (now and whenever it is attached).
    void SetVolume(int volume);
    int Volume() const { return m_volume; }

    // When true, DumpGraph writes <name>.dot into GST_DEBUG_DUMP_DOT_DIR.
    bool GraphEdit() const { return m_graphEdit; }
    void SetGraphEdit(bool on) { m_graphEdit = on; }
    void DumpGraph(const char *name);

    // The framework's text of the last stream error (empty when none since
    // the last RemoveAll).
    QString LastErrorText() const;

    // Every element of the graph (recursively) that is a sink.
    std::vector<TGstRef<GstElement>> Sinks() const;

private:
    enum class TOperation { None, Seek, Step };

    static GstBusSyncReply BusSync(GstBus *bus, GstMessage *message, gpointer self);
    void HandleMessage(TMessage &message);
    void OperationDone(int generation);
    void StartOperation(TOperation kind);
    void ClearOperations();
    // A newer seek target flushes the seek in flight now (see above).
    bool CutsOff() const;
    // A seek just issued whose picture prerolled before it was in flight is
    // reported done.
    void ReportIfSettled();
    bool InFlight() const;
    // The graph has prerolled: a rate stored while stopped is applied.
    void ApplyStartRate();
    HRESULT ChangeState(GstState target);
    // A flushing, accurate seek of the whole graph to `positionNs` (clamped
    // at 0) with `rate`, the stop left as it is; false when refused.
    bool FlushingSeek(double rate, std::int64_t positionNs);
    void ApplyVolume();
    std::vector<TGstRef<GstElement>> Children() const;

    TGstRef<GstElement> m_pipeline;
    std::unique_ptr<TMessageWindow> m_window;
    double m_rate = 1.0;
    bool m_rateOnStart = false; // a rate other than 1 waits for the preroll
    TOperation m_inFlight = TOperation::None;
    std::int64_t m_inFlightSinceMs = 0;
    // Seen by the bus handler (streaming threads) too: the kind and
    // generation of the operation in flight, and the last one reported done.
    std::atomic<int> m_inFlightKind{0};
    std::atomic<int> m_generation{0};
    std::atomic<int> m_completed{0};
    std::int64_t m_pendingSeekNs = -1;
    int m_pendingSteps = 0;
    TGstRef<GstElement> m_pendingStepSink;
    std::function<int()> m_pendingStepShown;
    // The step in flight: the count of frames shown when it began, and
    // whether the sink reported it at the end of the stream.
    std::function<int()> m_stepShown;
    int m_stepShownBefore = 0;
    std::atomic<bool> m_stepAtEnd{false};
    std::atomic<guint32> m_stepSeqnum{0}; // the step event in flight
    int m_seekCount = 0;
    int m_cutOffs = 0;
    std::int64_t m_lastSeekMs = -1; // the last seek that ran to its end
    int m_cutOffMarginMs = kDefaultCutOffMarginMs;
    bool m_stopped = true;
    bool m_clockRemoved = false;
    bool m_graphEdit = false;
    std::atomic<int> m_volume{10000}; // read by the build thread when the renderer is added
    mutable std::mutex m_errorLock;
    QString m_lastError; // under m_errorLock
};

// The text of a result code, as the framework's error text would read.
QString ResultText(HRESULT hr);

// The first input / output pin of a filter ("sink" / "src" pads).
TGstRef<GstPad> InputPin(GstElement *filter);
TGstRef<GstPad> OutputPin(GstElement *filter);

} // namespace dd
