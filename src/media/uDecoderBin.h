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
// Ownership: Create returns the element; the element owns the TDecoderBin.

#include "uFilterGraph.h"
#include "uMediaTypes.h"

#include <functional>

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
    // empty before PrepareInput).
    QString DecoderName() const { return m_decoderName; }

    // The candidate factory names for `caps` under `policy`, in the order they
    // are tried.
    static QStringList Candidates(const TDecoderPolicy &policy, GstCaps *caps);

private:
    GstElement *m_bin = nullptr; // the element owns us
    TDecoderPolicy m_policy;
    QString m_decoderName;
};

// The plugin names of a hardware family on this platform; empty for None.
QStringList HardwarePlugins(THardwareDecoder family);

} // namespace dd
