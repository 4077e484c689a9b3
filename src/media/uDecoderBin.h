#pragma once
// TDecoderBin: a video or audio decoder filter.  It is created empty; when the
// graph connects a stream into it (PrepareInput, with the stream's fixed
// caps) it creates the decoder element for those caps: the registry's decoder
// factories for the caps, best rank first, falling back to the next when one
// cannot start.  Which factories qualify is the bin's policy: those of one
// given plugin (a private module), or those of every other plugin; and among
// them the hardware family preferred by the settings when present here,
// software decoders otherwise; a site set in the policy may refuse
// candidates.  Raw streams (PCM, DV audio already raw, raw
// video) need no decoder: the bin passes them through.
//
// A decoder that starts but fails on the stream's first data (an error or a
// refused format before it has delivered anything; typically a hardware
// decoder that cannot take this stream) is replaced in the same way by the
// next candidate, which is given the stream's data again from its start.  The
// data is kept until the decoder in use delivers its first output, within a
// bound (past it the decoder is taken as working).  Each candidate is tried
// at most once: when none is left, the bin posts one error that names every
// decoder that failed and what it reported.  The swap runs on the streaming
// thread; the failing decoder's own error never reaches the graph.
//
// Ownership: Create returns the element; the element owns the TDecoderBin.

#include "uFilterGraph.h"
#include "uMediaTypes.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace dd {

// The hardware families of the "HWAccel" setting, in its numbering.
enum class THardwareDecoder { None = 0, Cuvid = 1, QuickSync = 2, Dxva2CopyBack = 3, Dxva2Native = 4, D3D11 = 5 };

struct TDecoderPolicy {
    bool Video = true;
    // When set, only factories of this plugin file; otherwise only factories
    // of plugins not in `ExcludedFolder` (empty: none excluded).
    QString PluginFile;
    QString ExcludedFolder;
    THardwareDecoder Hardware = THardwareDecoder::None;
    // The graph's site, when set: asked for each candidate with the class id
    // of its factory (FactoryClassId, registry form); a failure skips it.
    std::function<HRESULT(const QString &classId)> SelectedFilter;
};

// The class id that stands for a decoder factory of the framework: a
// name-based GUID of the factory name, the same in every run.
TGuid FactoryClassId(const QString &factoryName);
// The factory's long name ("libav AAC (Advanced Audio Coding) decoder"); the
// factory name when it has none.
QString FactoryLongName(const QString &factoryName);

class TDecoderBin : public TFilterObject {
public:
    static TGstRef<GstElement> Create(const TDecoderPolicy &policy, const char *name = nullptr);
    static TDecoderBin *FromElement(GstElement *element);

    bool WantsInputCaps() const override { return true; }
    HRESULT PrepareInput(GstPad *input, GstCaps *upstream) override;

    // The factory name of the decoder in use ("identity" for a pass-through,
    // empty before PrepareInput).  Any thread.
    QString DecoderName() const;
    // The factory names of the decoders that failed on the stream's first
    // data and were replaced, in the order they were tried.  Any thread.
    QStringList FailedDecoders() const;

    // The candidate factory names for `caps` under `policy`, in the order they
    // are tried.
    static QStringList Candidates(const TDecoderPolicy &policy, GstCaps *caps);

    // The streaming thread's entry into the bin and the handling of its
    // children's errors (public for the element's callbacks).
    GstFlowReturn Chain(GstPad *pad, GstObject *parent, GstBuffer *buffer);
    bool HoldError(GstMessage *message);
    void Delivered();
    void Flushed();

private:
    // Puts the next candidate that starts in the bin; false when none is left.
    bool StartNext(bool streaming);
    void RemoveDecoder();
    void Keep(GstBuffer *buffer);
    void DropKept();
    GstFlowReturn Feed(GstPad *pad, GstObject *parent, GstBuffer *buffer);
    GstFlowReturn Replay(GstPad *pad, GstObject *parent);
    void PostFailure();

    GstElement *m_bin = nullptr; // the element owns us
    TDecoderPolicy m_policy;
    // The candidates the policy admits, and the next one to try.  Set by
    // PrepareInput; then used only by the streaming thread.
    QStringList m_candidates;
    int m_next = 0;
    GstElement *m_element = nullptr; // the decoder in the bin (the bin owns it)
    TGstRef<GstMessage> m_heldError; // the decoder's error, streaming thread
    bool m_exhausted = false;        // every candidate failed, streaming thread
    // Set once the decoder has delivered output (or the kept data outgrew its
    // bound): failures are then the stream's, not the decoder's.
    std::atomic<bool> m_delivered{false};

    mutable std::mutex m_lock;
    QString m_decoderName;           // under m_lock
    QStringList m_failed;            // under m_lock
    QStringList m_failures;          // "<factory>: <text>", under m_lock
    std::vector<TGstRef<GstBuffer>> m_kept; // under m_lock
    std::size_t m_keptBytes = 0;     // under m_lock
};

// The plugin names of a hardware family on this platform; empty for None.
QStringList HardwarePlugins(THardwareDecoder family);

} // namespace dd
