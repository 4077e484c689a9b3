#pragma once
// Filter records, private factories and the process-wide lists of decoder
// records.
//
// A filter record names a filter and creates it on demand:
//   kind 0  a filter of the system: created from the class-id table below
//           with the decoders of the machine's plugins (never the private
//           folder's);
//   kind 1  a private filter: created only when a private factory for its
//           class id exists (a GStreamer plugin file of the private folder),
//           with the decoders of that plugin only;
//   kind 2  a given instance: an object of the program, set from outside.
// The class-id table: the splitter source class id makes the splitter source
// filter, the video and audio decoder class ids (and the other decoders'
// class ids of the built-in links) make decoder filters; the null class id
// ("No Video decoder", "No Audio decoder") makes nothing.
//
// Process-wide state lives from first use to the end of the process.  Main
// thread and build thread (which the build framing keeps apart).

#include "uDecoderBin.h"
#include "uDecoderLinks.h"
#include "uFilterGraph.h"
#include "uMediaTypes.h"

#include <QString>
#include <memory>
#include <vector>

namespace dd {

// Class ids of the records (registry form in the comments).
namespace classids {
// {B98D13E7-55DB-4385-A33D-09FD1BA26338}
inline constexpr TGuid SplitterSource{0xB98D13E7, 0x55DB, 0x4385, {0xA3, 0x3D, 0x09, 0xFD, 0x1B, 0xA2, 0x63, 0x38}};
// {E8E73B6B-4CB3-44A4-BE99-4F7BCB96E491}
inline constexpr TGuid AudioDecoder{0xE8E73B6B, 0x4CB3, 0x44A4, {0xBE, 0x99, 0x4F, 0x7B, 0xCB, 0x96, 0xE4, 0x91}};
// {EE30215D-164F-4A92-A4EB-9D4C13390F9F}
inline constexpr TGuid VideoDecoder{0xEE30215D, 0x164F, 0x4A92, {0xA4, 0xEB, 0x9D, 0x4C, 0x13, 0x39, 0x0F, 0x9F}};
// {212690FB-83E5-4526-8FD7-74478B7939CD}
inline constexpr TGuid DtvVideoDecoder{0x212690FB, 0x83E5, 0x4526, {0x8F, 0xD7, 0x74, 0x47, 0x8B, 0x79, 0x39, 0xCD}};
// {E1F1A0B8-BEEE-490D-BA7C-066C40B5E2B9}
inline constexpr TGuid DtvAudioDecoder{0xE1F1A0B8, 0xBEEE, 0x490D, {0xBA, 0x7C, 0x06, 0x6C, 0x40, 0xB5, 0xE2, 0xB9}};
// {5104DD25-61F8-458D-AD1D-FCCF8BA18B60}
inline constexpr TGuid FramesNotifier{0x5104DD25, 0x61F8, 0x458D, {0xAD, 0x1D, 0xFC, 0xCF, 0x8B, 0xA1, 0x8B, 0x60}};
} // namespace classids

enum : std::uint8_t { kRegisteredFilter = 0, kPrivateFilter = 1, kGivenInstance = 2 };

class TFilterRec {
public:
    TFilterRec(const TGuid &classId, const QString &name, std::uint8_t kind)
        : ClassId(classId), Name(name), Kind(kind)
    {
    }

    const TGuid ClassId;
    const QString Name;
    const std::uint8_t Kind;

    // Creates the instance when there is none (kinds 0 and 1); a failure
    // leaves it empty.  Borrowed: the record keeps its reference.
    GstElement *GetInstance();
    // Kind 2 keeps `filter` when given; kinds 0 and 1 release theirs.
    void SetInstance(GstElement *filter);
    GstElement *Instance() const { return m_instance.Get(); }

    // Adds the instance under Name, then Name_1, Name_2, ... while the name
    // is taken; remembers the graph.  True when the last answer was S_OK.
    bool AddToGraph(TFilterGraph &graph);
    // Removes the instance from the remembered graph and releases it.
    bool RemoveFromGraph();
    TFilterGraph *Graph() const { return m_graph; }
    // The graph is going away.
    void ForgetGraph(const TFilterGraph *graph);

private:
    TGstRef<GstElement> m_instance;
    TFilterGraph *m_graph = nullptr; // observed, not owned
};

// A private factory: a plugin file loaded for a class id.  Empty when the
// module did not load (or was another plugin already loaded by that name).
struct TPrivateFactory {
    TGuid ClassId;
    QString ModulePath;
    TGstRef<GstPlugin> Plugin; // null: empty factory
};

class TDecoderLists {
public:
    TDecoderLists();

    // ---- records (owned; order of creation)
    TFilterRec *AddRecord(const TGuid &classId, const QString &name, std::uint8_t kind);
    TFilterRec *FindRecord(const TGuid &classId, const QString &name, std::uint8_t kind) const;
    const std::vector<std::unique_ptr<TFilterRec>> &Records() const { return m_records; }

    // ---- private factories
    void AddFactory(const TGuid &classId, const QString &modulePath);
    // The latest registration of the class id; null when none.
    const TPrivateFactory *FindFactory(const TGuid &classId) const;
    int FactoryCount() const { return int(m_factories.size()); }

    // The private folder (set when it is applied); kind-0 filters never use
    // its plugins.
    QString PrivateFolder() const { return m_privateFolder; }
    void SetPrivateFolder(const QString &folder) { m_privateFolder = folder; }

    TDecoderLinks UserVideoLinks;
    TDecoderLinks UserAudioLinks;
    TDecoderLinks BuiltinVideoLinks;
    TDecoderLinks BuiltinAudioLinks;

    TFilterRec *NoVideoDecoder = nullptr;
    TFilterRec *NoAudioDecoder = nullptr;

    // Creates the filter of a kind 0 or 1 record (see the top of this file).
    GstElement *CreateFilter(const TFilterRec &record);

private:
    std::vector<std::unique_ptr<TFilterRec>> m_records;
    std::vector<TPrivateFactory> m_factories;
    QString m_privateFolder;
};

// The process-wide lists, created on first use.
TDecoderLists &DecoderLists();

// The settings key the private video decoder reads, and its values.
inline constexpr const char *kHWAccelKey = "SOFTWARE\\LBV\\Video\\HWAccel";
inline constexpr const char *kHWAccelValue = "HWAccel";
inline constexpr const char *kHWAccelCuvidValue = "HWAccelCUVIDXVA";

} // namespace dd
