#pragma once
// TFrameCache: decoded frames of one stretch of the file that plays, so that
// frame steps backwards are served without a seek of the graph.
//
// A fill decodes, on a pipeline of its own (file -> decoder -> the frame
// format the video renderer delivers -> appsink, unsynchronised), from the key
// frame at or before a first time up to the frame that covers a last time,
// and keeps the frames as they come.  Memory is bounded: when a frame would
// pass the limit the oldest frame goes, so the cache keeps the frames nearest
// the last time.  Frames are identified by their stream time (nanoseconds),
// the time the video renderer reports for the same frame of the graph.
//
// Threads: Open, Fill, Drop and the lookups run on the main thread; the
// frames arrive on the fill pipeline's streaming thread (the framework's),
// which only stores them under the cache's lock.  The fill pipeline is made
// on the first fill and kept until Drop or Open of another file; it prerolls
// on its own threads, and the main thread starts the fill when told it has
// (a message to the cache's own message window), so Fill never waits.

#include "uGstRef.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace dd {

class TMessageWindow;

class TFrameCache {
public:
    // 256 MiB: about 80 frames of 1080p I420.
    static constexpr std::size_t kDefaultLimitBytes = std::size_t(256) << 20;

    explicit TFrameCache(std::size_t limitBytes = kDefaultLimitBytes);
    ~TFrameCache();
    TFrameCache(const TFrameCache &) = delete;
    TFrameCache &operator=(const TFrameCache &) = delete;

    // The file to decode and the caps of the frames the renderer delivers
    // (format, width and height are kept).  Drops what was there when the
    // file or the format changes.
    void Open(const QString &path, GstCaps *frameCaps);
    bool IsOpen() const { return !m_path.isEmpty(); }
    // Frames and fill pipeline gone; the file forgotten.
    void Drop();
    // Frames gone (a fill in progress is stopped); the pipeline kept.
    void Clear();

    // Starts a fill from the key frame at or before `fromNs` up to the frame
    // that covers `uptoNs` (stream time), without waiting for it.  The frames
    // already there are replaced.  False when the pipeline cannot be made or
    // refuses the seek.
    bool Fill(std::int64_t fromNs, std::int64_t uptoNs);
    bool Filling() const;
    // The fill under way will deliver the frame that covers `ns` (it has not
    // passed it, and it lies between the fill's key frame and its end).
    bool Coming(std::int64_t ns) const;
    // Kept already, or coming.
    bool CoversOrComing(std::int64_t ns) const;

    // The kept frame that covers `ns` (its time <= ns < time + duration).
    // While a fill runs that has not passed `ns` yet, waits for it up to
    // `timeoutMs`, letting the main thread's events run.  Null when none.
    TGstRef<GstSample> Frame(std::int64_t ns, int timeoutMs = 0);
    // Its stream time and duration (ns) for a sample from Frame.
    static std::int64_t SampleTimeNs(GstSample *sample);
    static std::int64_t SampleDurationNs(GstSample *sample);

    // A kept frame covers `ns` (no wait).
    bool Covers(std::int64_t ns) const;
    // Time of the first kept frame and end of the last one; -1 when empty.
    std::int64_t FirstNs() const;
    std::int64_t EndNs() const;
    int Count() const;
    std::size_t Bytes() const;
    std::size_t LimitBytes() const { return m_limitBytes; }
    // Fills started since creation (for tests and figures).
    int FillCount() const { return m_fills; }
    // The framework's text of the last fill error; empty when none.
    QString ErrorText() const;

private:
    struct TEntry {
        std::int64_t TimeNs;
        std::int64_t DurationNs;
        std::size_t Bytes;
        TGstRef<GstSample> Sample;
    };
    static GstFlowReturn OnSample(GstElement *sink, gpointer self);
    static void OnPadAdded(GstElement *decodebin, GstPad *pad, gpointer self);
    static GstBusSyncReply OnBusMessage(GstBus *bus, GstMessage *message, gpointer self);
    GstFlowReturn Store(TGstRef<GstSample> sample);
    bool MakePipeline();
    void StopPipeline();
    // The pipeline has prerolled: a fill asked for meanwhile starts.
    void Prerolled();
    // The fill's seek to its key frame, and the pipeline set running.
    bool StartFill();
    const TEntry *FindLocked(std::int64_t ns) const;
    bool ComingLocked(std::int64_t ns) const;

    const std::size_t m_limitBytes;
    QString m_path;
    TGstRef<GstCaps> m_caps;
    TGstRef<GstElement> m_pipeline;
    GstElement *m_convert = nullptr; // owned by the pipeline
    int m_fills = 0;
    std::unique_ptr<TMessageWindow> m_window; // made with the first pipeline
    std::uint32_t m_windowHandle = 0;
    std::atomic<int> m_pipelineNumber{0}; // names the pipeline in its messages
    bool m_prerolled = false;
    std::atomic<bool> m_broken{false}; // the pipeline reported an error

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<TEntry> m_frames;  // by time, under m_lock
    std::size_t m_bytes = 0;      // under m_lock
    std::int64_t m_fromNs = -1;   // the running fill's first time, under m_lock
    std::int64_t m_uptoNs = -1;   // the running fill's last time, under m_lock
    std::int64_t m_firstNs = -1;  // the time of its first frame (its key frame), under m_lock
    bool m_filling = false;       // under m_lock
    std::int64_t m_reachedNs = -1; // end of the last frame the fill delivered, under m_lock
    QString m_error;              // under m_lock
};

} // namespace dd
