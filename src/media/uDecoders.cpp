/*
 * Keeps the process-wide lists of filter records, built-in decoder links and private module
 * factories, and creates the filter a record stands for. A record creates its filter on first use
 * through DecoderLists().CreateFilter and holds it until it leaves the graph or is reset; a
 * given-instance record only holds what it is handed. CreateFilter picks between the private
 * factory of the record's class id and the system's decoders, then builds a splitter source or a
 * decoder bin with that policy. The constructor adds the two no-decoder records and links the H264
 * and AC-3 subtypes to built-in decoder records.
 */
#include "uDecoders.h"

#include "uSettingsHive.h"
#include "uSplitterSource.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dd {

namespace {

// For an existing file, links are resolved. For a missing one canonicalFilePath is empty, so the
// cleaned absolute path is used instead; two spellings of one path then compare equal.
QString Canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

// A missing key, a missing value or a value outside 0..5 gives None; for example 7 gives None and
// 3 gives THardwareDecoder(3).
THardwareDecoder HardwareSetting()
{
    std::int32_t value = 0;
    if (auto key = SettingsHive().OpenKey(QString::fromLatin1(kHWAccelKey)))
        key->ReadInteger(QString::fromLatin1(kHWAccelValue), value);
    return value >= 0 && value <= 5 ? THardwareDecoder(value) : THardwareDecoder::None;
}

} // namespace

// ---- TFilterRec

GstElement *TFilterRec::GetInstance()
{
    // Created once, on first use; a given-instance record never creates one and only returns what
    // SetInstance gave it. A creation error is logged and leaves the instance null, so a later
    // call tries again.
    if (!m_instance && Kind != kGivenInstance) {
        try {
            if (GstElement *filter = DecoderLists().CreateFilter(*this))
                m_instance = TGstRef<GstElement>::Adopt(filter);
        } catch (const std::exception &e) {
            qWarning().noquote() << "Filter" << Name << "not created:" << e.what();
        }
    }
    return m_instance.Get();
}

void TFilterRec::SetInstance(GstElement *filter)
{
    // A given-instance record takes a new reference to a non-null filter and ignores null, so
    // RemoveFromGraph does not lose it. Any other record drops its instance on every call,
    // whatever is passed.
    if (Kind == kGivenInstance) {
        if (filter)
            m_instance = TGstRef<GstElement>::Ref(filter);
    } else {
        m_instance.Reset();
    }
}

bool TFilterRec::AddToGraph(TFilterGraph &graph)
{
    GstElement *filter = GetInstance();
    const HRESULT hr = graph.AddFilterNumbered(filter, Name);
    // The graph is remembered even when adding failed, so RemoveFromGraph still releases the
    // instance.
    m_graph = &graph;
    return hr == S_OK;
}

bool TFilterRec::RemoveFromGraph()
{
    if (m_graph) {
        // The filter is removed only while the graph still contains it. The instance is released
        // in any case (except for a given-instance record), so the next build creates a fresh
        // filter.
        if (m_instance && m_graph->Contains(m_instance.Get()))
            m_graph->RemoveFilter(m_instance.Get());
        SetInstance(nullptr);
    }
    m_graph = nullptr;
    return true;
}

void TFilterRec::ForgetGraph(const TFilterGraph *graph)
{
    // Only the graph the record was added to is forgotten.
    if (m_graph == graph)
        m_graph = nullptr;
}

// ---- TDecoderLists

TDecoderLists::TDecoderLists()
{
    // Records, then the built-in links, in this order.
    NoVideoDecoder = AddRecord(TGuid{}, QStringLiteral("No Video decoder"), kRegisteredFilter);
    NoAudioDecoder = AddRecord(TGuid{}, QStringLiteral("No Audio decoder"), kRegisteredFilter);
    TFilterRec *dtvVideo =
        AddRecord(classids::DtvVideoDecoder, QStringLiteral("Microsoft DTV-DVD Video Decoder"), kRegisteredFilter);
    // {8D2D71CB-243F-45E3-B2D8-5FD7967EC09B}
    constexpr TGuid h264Subtype{0x8D2D71CB, 0x243F, 0x45E3, {0xB2, 0xD8, 0x5F, 0xD7, 0x96, 0x7E, 0xC0, 0x9B}};
    // Five spellings of the stream's subtype all map to the same built-in video decoder record.
    for (const TGuid &sub : {TGuid::FromFourCC("H264"), TGuid::FromFourCC("h264"), h264Subtype,
                             TGuid::FromFourCC("AVC1"), TGuid::FromFourCC("avc1")})
        BuiltinVideoLinks.SetLink(guids::MediaTypeVideo, sub, TGuid{}, dtvVideo);
    TFilterRec *dtvAudio =
        AddRecord(classids::DtvAudioDecoder, QStringLiteral("Microsoft DTV-DVD Audio Decoder"), kRegisteredFilter);
    // {E06D802C-DB46-11CF-B4D1-00805F6CBBEA}: AC-3
    constexpr TGuid ac3Subtype{0xE06D802C, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
    BuiltinAudioLinks.SetLink(guids::MediaTypeAudio, ac3Subtype, TGuid{}, dtvAudio);
}

TFilterRec *TDecoderLists::AddRecord(const TGuid &classId, const QString &name, std::uint8_t kind)
{
    // Records are owned here through unique_ptr, so the pointers handed out stay valid while the
    // lists live. No duplicate check is made, which is why callers look up first.
    m_records.push_back(std::make_unique<TFilterRec>(classId, name, kind));
    return m_records.back().get();
}

TFilterRec *TDecoderLists::FindRecord(const TGuid &classId, const QString &name, std::uint8_t kind) const
{
    for (const auto &r : m_records)
        if (r->ClassId == classId && r->Name == name && r->Kind == kind)
            return r.get();
    return nullptr;
}

void TDecoderLists::AddFactory(const TGuid &classId, const QString &modulePath)
{
    TPrivateFactory factory{classId, modulePath, {}};
    GError *error = nullptr;
    const QByteArray file = QFile::encodeName(modulePath);
    if (GstPlugin *plugin = gst_plugin_load_file(file.constData(), &error)) {
        // A plugin of the same name loaded before (from the system) comes
        // back instead of the module: that is not ours.
        const char *loaded = gst_plugin_get_filename(plugin);
        if (loaded && Canonical(QString::fromUtf8(loaded)) == Canonical(modulePath))
            factory.Plugin = TGstRef<GstPlugin>::Adopt(plugin);
        else {
            qWarning().noquote() << "Private module" << modulePath << "is another plugin already loaded from"
                                 << (loaded ? loaded : "?");
            gst_object_unref(plugin);
        }
    } else {
        qWarning().noquote() << "Private module" << modulePath << "does not load:" << (error ? error->message : "");
        g_clear_error(&error);
    }
    // The factory is recorded even when its module did not load, with a null plugin; CreateFilter
    // then returns no filter for its records.
    m_factories.push_back(std::move(factory));
}

const TPrivateFactory *TDecoderLists::FindFactory(const TGuid &classId) const
{
    // Searched from the newest, so a module added later for the same class id wins over an earlier
    // one.
    for (auto it = m_factories.rbegin(); it != m_factories.rend(); ++it)
        if (it->ClassId == classId)
            return &*it;
    return nullptr;
}

GstElement *TDecoderLists::CreateFilter(const TFilterRec &record)
{
    // Records with a null class id, such as the no-decoder records, and given-instance records
    // never get a filter from here.
    if (record.ClassId.IsNull() || record.Kind == kGivenInstance)
        return nullptr;
    TDecoderPolicy policy;
    if (record.Kind == kPrivateFilter) {
        const TPrivateFactory *factory = FindFactory(record.ClassId);
        if (!factory || !factory->Plugin)
            return nullptr; // module missing: no filter, the build fails
        policy.PluginFile = QString::fromUtf8(gst_plugin_get_filename(factory->Plugin.Get()));
    } else {
        // System records are told to leave out the private folder, so they do not pick up its
        // modules.
        policy.ExcludedFolder = m_privateFolder;
    }
    TGstRef<GstElement> filter;
    if (record.ClassId == classids::SplitterSource) {
        filter = TSplitterSource::Create();
    } else if (record.ClassId == classids::VideoDecoder || record.ClassId == classids::DtvVideoDecoder) {
        policy.Video = true;
        // Only private video decoders get the hardware setting; system ones keep the policy's
        // default.
        if (record.Kind == kPrivateFilter)
            policy.Hardware = HardwareSetting();
        filter = TDecoderBin::Create(policy);
    } else if (record.ClassId == classids::AudioDecoder || record.ClassId == classids::DtvAudioDecoder) {
        policy.Video = false;
        filter = TDecoderBin::Create(policy);
    }
    // An unknown class id leaves the filter empty, so null is returned.
    return filter.Release(); // the caller adopts it
}

TDecoderLists &DecoderLists()
{
    static TDecoderLists lists;
    return lists;
}

} // namespace dd
