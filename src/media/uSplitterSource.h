#pragma once
// TSplitterSource: the splitter source filter, a bin of filesrc + decodebin.
// decodebin is told to expose a stream wherever it would plug a decoder, so
// the bin's output pins carry the demuxed, parsed, still compressed streams
// with fixed caps; each one gets a queue at its head (one streaming thread
// feeds every stream, and a branch without a queue deadlocks the preroll).
//
// Load prerolls the bin on its own: each new stream is held by a blocking
// probe until the graph starts (GraphStarting), when linked streams are let
// through and unused ones get a probe that drops their buffers.  Load waits
// for the end of the stream discovery, an error, or the watchdog.
//
// Ownership: Create returns the element; the element owns the TSplitterSource.
// Load runs on the build thread; GraphStarting on the thread that starts the
// graph.

#include "uFilterGraph.h"

#include <condition_variable>
#include <optional>
#include <vector>

namespace dd {

class TSplitterSource : public TFilterObject {
public:
    // Longest wait for the streams of a file.
    static constexpr int kWatchdogMs = 5000;

    static TGstRef<GstElement> Create(const char *name = nullptr);
    static TSplitterSource *FromElement(GstElement *element);

    // S_OK when the file is open and its streams are known; E_FAIL for a
    // file that does not open, holds no stream or times out (the reason in
    // ErrorText).  A filter loads once.
    HRESULT Load(const QString &path);
    QString ErrorText() const;

    // The first output pin whose stream is of `kind` and that is not
    // connected yet; null when none.
    TGstRef<GstPad> FindPin(TStreamKind kind) const;
    int StreamCount() const;

    void GraphStarting() override;

    // Bin glue (streaming threads).
    void StreamAdded(GstPad *pad);
    void StreamsComplete();
    // True when the message was an error during the load (then kept here).
    bool LoadError(GstMessage *message);

private:
    struct TStream {
        TGstRef<GstPad> DecodePad; // decodebin's pad
        TGstRef<GstPad> Output;    // our ghost pad
        gulong BlockProbe = 0;
        std::optional<TStreamKind> Kind; // none: neither video nor audio
    };

    GstElement *m_bin = nullptr;    // the element owns us
    GstElement *m_source = nullptr; // owned by the bin
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<TStream> m_streams; // under m_lock
    bool m_complete = false;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_released = false;
    QString m_error;
};

} // namespace dd
