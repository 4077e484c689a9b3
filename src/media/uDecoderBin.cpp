#include "uDecoderBin.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cstring>

namespace dd {

QStringList HardwarePlugins(THardwareDecoder family)
{
    switch (family) {
    case THardwareDecoder::None: return {};
    case THardwareDecoder::Cuvid: return {QStringLiteral("nvcodec")};
    case THardwareDecoder::QuickSync: return {QStringLiteral("qsv"), QStringLiteral("msdk")};
    // The video acceleration API serves what the other platform's DXVA and
    // D3D11 decoders did.
    case THardwareDecoder::Dxva2CopyBack:
    case THardwareDecoder::Dxva2Native:
    case THardwareDecoder::D3D11: return {QStringLiteral("va"), QStringLiteral("vaapi")};
    }
    return {};
}

namespace {

QString Canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(path) : c;
}

QString PluginFileOf(GstElementFactory *factory)
{
    GstPlugin *plugin = gst_plugin_feature_get_plugin(GST_PLUGIN_FEATURE(factory));
    if (!plugin)
        return {};
    const QString file = QString::fromUtf8(gst_plugin_get_filename(plugin) ? gst_plugin_get_filename(plugin) : "");
    gst_object_unref(plugin);
    return file;
}

bool IsHardware(GstElementFactory *factory)
{
    const char *klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    return klass && std::strstr(klass, "Hardware");
}

bool IsRaw(GstCaps *caps)
{
    const GstStructure *s = gst_caps_get_structure(caps, 0);
    return gst_structure_has_name(s, "audio/x-raw") || gst_structure_has_name(s, "video/x-raw");
}

// The bound of the data kept for a replacement decoder: far more than any
// decoder takes before its first output (a few pictures of reordering, a few
// audio frames), far less than the memory a stalled stream could pile up.
constexpr std::size_t kMaxKeptBuffers = 300;
constexpr std::size_t kMaxKeptBytes = 64u << 20;

// The bin whose decoder the current thread is feeding (its errors are then
// the decoder's answer to that data).
thread_local const TDecoderBin *t_feeding = nullptr;

// The element: a bin whose children's errors pass through the TDecoderBin
// first.
GstBinClass *g_binParentClass = nullptr;

void HandleMessage(GstBin *bin, GstMessage *message)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        if (TDecoderBin *decoder = TDecoderBin::FromElement(GST_ELEMENT(bin)); decoder && decoder->HoldError(message))
            return;
    g_binParentClass->handle_message(bin, message);
}

void BinClassInit(gpointer klass, gpointer)
{
    g_binParentClass = GST_BIN_CLASS(g_type_class_peek_parent(klass));
    GST_BIN_CLASS(klass)->handle_message = HandleMessage;
}

GType DecoderBinType()
{
    static const GType type = g_type_register_static_simple(GST_TYPE_BIN, "DdDecoderBin", sizeof(GstBinClass),
                                                            BinClassInit, sizeof(GstBin), nullptr, GTypeFlags(0));
    return type;
}

GstFlowReturn ChainBuffer(GstPad *pad, GstObject *parent, GstBuffer *buffer)
{
    return TDecoderBin::FromElement(GST_ELEMENT(parent))->Chain(pad, parent, buffer);
}

GstFlowReturn ChainList(GstPad *pad, GstObject *parent, GstBufferList *list)
{
    TDecoderBin *decoder = TDecoderBin::FromElement(GST_ELEMENT(parent));
    GstFlowReturn ret = GST_FLOW_OK;
    const guint count = gst_buffer_list_length(list);
    for (guint i = 0; i < count && ret == GST_FLOW_OK; ++i)
        ret = decoder->Chain(pad, parent, gst_buffer_ref(gst_buffer_list_get(list, i)));
    gst_buffer_list_unref(list);
    return ret;
}

GstPadProbeReturn FirstOutput(GstPad *, GstPadProbeInfo *, gpointer data)
{
    static_cast<TDecoderBin *>(data)->Delivered();
    return GST_PAD_PROBE_REMOVE;
}

GstPadProbeReturn FlushStop(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    // After a flush the data starts again from a key frame: what was kept
    // before it would only mislead a replacement.
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP)
        static_cast<TDecoderBin *>(data)->Flushed();
    return GST_PAD_PROBE_OK;
}

} // namespace

QStringList TDecoderBin::Candidates(const TDecoderPolicy &policy, GstCaps *caps)
{
    const GstElementFactoryListType type =
        GST_ELEMENT_FACTORY_TYPE_DECODER |
        (policy.Video ? GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO : GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO);
    GList *all = gst_element_factory_list_get_elements(type, GST_RANK_MARGINAL);
    GList *fit = gst_element_factory_list_filter(all, caps, GST_PAD_SINK, FALSE);
    fit = g_list_sort(fit, gst_plugin_feature_rank_compare_func);
    const QString only = policy.PluginFile.isEmpty() ? QString() : Canonical(policy.PluginFile);
    const QString excluded = policy.ExcludedFolder.isEmpty() ? QString() : Canonical(policy.ExcludedFolder) + u'/';
    const QStringList hardware = HardwarePlugins(policy.Hardware);
    QStringList preferred, software;
    for (GList *l = fit; l; l = l->next) {
        auto *factory = GST_ELEMENT_FACTORY(l->data);
        const QString file = Canonical(PluginFileOf(factory));
        if (!only.isEmpty() ? file != only : (!excluded.isEmpty() && file.startsWith(excluded)))
            continue;
        const QString name = QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)));
        const char *pluginName = gst_plugin_feature_get_plugin_name(GST_PLUGIN_FEATURE(factory));
        if (pluginName && hardware.contains(QString::fromUtf8(pluginName)))
            preferred << name;
        else if (!IsHardware(factory) || !only.isEmpty())
            software << name;
    }
    gst_plugin_feature_list_free(fit);
    gst_plugin_feature_list_free(all);
    return preferred + software;
}

TGuid FactoryClassId(const QString &factoryName)
{
    // The namespace of our factory class ids (a fixed random GUID).
    static const QUuid kNamespace(QStringLiteral("{6F1C2A8E-3B74-4E0D-9A55-2C8D41B7E903}"));
    const QUuid id = QUuid::createUuidV5(kNamespace, factoryName.toUtf8());
    TGuid guid{id.data1, id.data2, id.data3, {}};
    std::copy(std::begin(id.data4), std::end(id.data4), guid.Data4.begin());
    return guid;
}

QString FactoryLongName(const QString &factoryName)
{
    const auto factory =
        TGstRef<GstElementFactory>::Adopt(gst_element_factory_find(factoryName.toUtf8().constData()));
    if (!factory)
        return factoryName;
    const char *longName = gst_element_factory_get_metadata(factory.Get(), GST_ELEMENT_METADATA_LONGNAME);
    return longName && *longName ? QString::fromUtf8(longName) : factoryName;
}

TGstRef<GstElement> TDecoderBin::Create(const TDecoderPolicy &policy, const char *name)
{
    TGstRef<GstElement> bin =
        TGstRef<GstElement>::Sink(GST_ELEMENT(g_object_new(DecoderBinType(), "name", name, nullptr)));
    // Target-less ghost pads: linkable now, given their targets once the
    // stream's caps are known.
    GstPad *sink = gst_ghost_pad_new_no_target("sink", GST_PAD_SINK);
    GstPad *src = gst_ghost_pad_new_no_target("src", GST_PAD_SRC);
    auto *decoder = new TDecoderBin;
    decoder->m_bin = bin.Get();
    decoder->m_policy = policy;
    Attach(bin.Get(), decoder);
    // The data passes through Chain, which keeps it for a replacement until
    // the decoder has delivered its first output.
    gst_pad_set_chain_function(sink, ChainBuffer);
    gst_pad_set_chain_list_function(sink, ChainList);
    gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_EVENT_FLUSH, FlushStop, decoder, nullptr);
    gst_pad_add_probe(src, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST), FirstOutput,
                      decoder, nullptr);
    gst_element_add_pad(bin.Get(), sink);
    gst_element_add_pad(bin.Get(), src);
    return bin;
}

TDecoderBin *TDecoderBin::FromElement(GstElement *element)
{
    return dynamic_cast<TDecoderBin *>(TFilterObject::Of(element));
}

QString TDecoderBin::DecoderName() const
{
    std::lock_guard lock(m_lock);
    return m_decoderName;
}

QStringList TDecoderBin::FailedDecoders() const
{
    std::lock_guard lock(m_lock);
    return m_failed;
}

HRESULT TDecoderBin::PrepareInput(GstPad *, GstCaps *upstream)
{
    if (!DecoderName().isEmpty() || m_element)
        return E_UNEXPECTED; // one stream per decoder filter
    QStringList names;
    if (IsRaw(upstream))
        names << QStringLiteral("identity");
    else
        names = Candidates(m_policy, upstream);
    // The site is asked here, on the caller's thread, for every candidate: a
    // replacement later picks from what it admitted.
    m_candidates.clear();
    for (const QString &name : names)
        if (!m_policy.SelectedFilter || name == u"identity" ||
            !Failed(m_policy.SelectedFilter(FactoryClassId(name).ToString())))
            m_candidates << name;
    m_next = 0;
    return StartNext(false) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

bool TDecoderBin::StartNext(bool streaming)
{
    while (m_next < m_candidates.size()) {
        const QString name = m_candidates[m_next++];
        GstElement *element = gst_element_factory_make(name.toUtf8().constData(), nullptr);
        if (!element)
            continue;
        gst_object_ref_sink(element);
        // A decoder that cannot start here (no device, no licence) is skipped.
        if (gst_element_set_state(element, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
            gst_element_set_state(element, GST_STATE_NULL);
            gst_object_unref(element);
            continue;
        }
        gst_element_set_state(element, GST_STATE_NULL);
        gst_bin_add(GST_BIN(m_bin), element); // the bin takes another reference
        gst_object_unref(element);
        const TGstRef<GstPad> sink = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(element, "sink"));
        const TGstRef<GstPad> src = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(element, "src"));
        const TGstRef<GstPad> ghostSink = InputPin(m_bin);
        const TGstRef<GstPad> ghostSrc = OutputPin(m_bin);
        if (sink && src && gst_ghost_pad_set_target(GST_GHOST_PAD(ghostSink.Get()), sink.Get()) &&
            gst_ghost_pad_set_target(GST_GHOST_PAD(ghostSrc.Get()), src.Get())) {
            // A replacement joins a bin that already streams; linking its
            // input resends the stream's caps and segment before the data.
            if (streaming)
                gst_element_sync_state_with_parent(element);
            m_element = element;
            std::lock_guard lock(m_lock);
            m_decoderName = name;
            return true;
        }
        gst_ghost_pad_set_target(GST_GHOST_PAD(ghostSink.Get()), nullptr);
        gst_ghost_pad_set_target(GST_GHOST_PAD(ghostSrc.Get()), nullptr);
        gst_bin_remove(GST_BIN(m_bin), element);
    }
    return false;
}

void TDecoderBin::RemoveDecoder()
{
    const TGstRef<GstPad> ghostSink = InputPin(m_bin);
    const TGstRef<GstPad> ghostSrc = OutputPin(m_bin);
    gst_ghost_pad_set_target(GST_GHOST_PAD(ghostSink.Get()), nullptr);
    gst_ghost_pad_set_target(GST_GHOST_PAD(ghostSrc.Get()), nullptr);
    if (m_element) {
        gst_element_set_locked_state(m_element, TRUE);
        gst_element_set_state(m_element, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(m_bin), m_element);
        m_element = nullptr;
    }
    std::lock_guard lock(m_lock);
    m_decoderName.clear();
}

void TDecoderBin::Keep(GstBuffer *buffer)
{
    std::lock_guard lock(m_lock);
    const std::size_t size = gst_buffer_get_size(buffer);
    if (m_kept.size() >= kMaxKeptBuffers || m_keptBytes + size > kMaxKeptBytes) {
        // A decoder that has taken this much without failing is working.
        m_delivered = true;
        m_kept.clear();
        m_keptBytes = 0;
        return;
    }
    m_kept.push_back(TGstRef<GstBuffer>::Ref(buffer));
    m_keptBytes += size;
}

void TDecoderBin::DropKept()
{
    std::lock_guard lock(m_lock);
    m_kept.clear();
    m_keptBytes = 0;
}

void TDecoderBin::Delivered()
{
    m_delivered = true;
    DropKept();
}

void TDecoderBin::Flushed()
{
    DropKept();
}

GstFlowReturn TDecoderBin::Feed(GstPad *pad, GstObject *parent, GstBuffer *buffer)
{
    const TDecoderBin *outer = std::exchange(t_feeding, this);
    const GstFlowReturn ret = gst_proxy_pad_chain_default(pad, parent, buffer);
    t_feeding = outer;
    return ret;
}

GstFlowReturn TDecoderBin::Replay(GstPad *pad, GstObject *parent)
{
    std::vector<TGstRef<GstBuffer>> kept;
    {
        std::lock_guard lock(m_lock);
        kept = m_kept;
    }
    GstFlowReturn ret = GST_FLOW_OK;
    for (const TGstRef<GstBuffer> &buffer : kept) {
        ret = Feed(pad, parent, gst_buffer_ref(buffer.Get()));
        if (ret != GST_FLOW_OK)
            break;
    }
    return ret;
}

bool TDecoderBin::HoldError(GstMessage *message)
{
    // Only an error of the decoder in use, raised by the data this thread
    // hands it before it has delivered anything.
    if (t_feeding != this || m_delivered || !m_element ||
        !gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(m_element)))
        return false;
    if (!m_heldError)
        m_heldError = TGstRef<GstMessage>::Adopt(message);
    else
        gst_message_unref(message); // the first one tells
    return true;
}

GstFlowReturn TDecoderBin::Chain(GstPad *pad, GstObject *parent, GstBuffer *buffer)
{
    if (m_delivered)
        return gst_proxy_pad_chain_default(pad, parent, buffer);
    if (m_exhausted) {
        gst_buffer_unref(buffer);
        PostFailure();
        return GST_FLOW_ERROR;
    }
    Keep(buffer);
    GstFlowReturn ret = Feed(pad, parent, buffer);
    // Before its first output, an error or a refused format is the decoder's:
    // the next candidate gets the kept data.  The candidates only go forward,
    // so a stream that no decoder takes ends in one error.
    while (!m_delivered && (ret == GST_FLOW_ERROR || ret == GST_FLOW_NOT_NEGOTIATED)) {
        QString text = ret == GST_FLOW_NOT_NEGOTIATED ? QStringLiteral("refused the stream's format")
                                                      : QStringLiteral("failed");
        if (m_heldError) {
            GError *error = nullptr;
            gst_message_parse_error(m_heldError.Get(), &error, nullptr);
            if (error && error->message)
                text = QString::fromUtf8(error->message);
            g_clear_error(&error);
            m_heldError.Reset();
        }
        const QString name = DecoderName();
        {
            std::lock_guard lock(m_lock);
            m_failed << name;
            m_failures << name + QStringLiteral(": ") + text;
        }
        RemoveDecoder();
        if (!StartNext(true)) {
            m_exhausted = true;
            DropKept();
            PostFailure();
            return ret;
        }
        qWarning().noquote() << QStringLiteral("Decoder %1 failed on the stream's first data (%2); %3 takes over")
                                    .arg(name, text, DecoderName());
        ret = Replay(pad, parent);
    }
    // An error held while the data went on (or was flushed) is the graph's.
    if (m_heldError)
        g_binParentClass->handle_message(GST_BIN(m_bin), m_heldError.Release());
    return ret;
}

void TDecoderBin::PostFailure()
{
    QString failures;
    {
        std::lock_guard lock(m_lock);
        failures = m_failures.join(QStringLiteral("; "));
    }
    const QString text = QStringLiteral("No decoder could decode the stream (%1)").arg(failures);
    GError *error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, text.toUtf8().constData());
    gst_element_post_message(m_bin, gst_message_new_error(GST_OBJECT(m_bin), error, nullptr));
    g_error_free(error);
}

} // namespace dd
