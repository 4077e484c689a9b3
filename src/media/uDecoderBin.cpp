#include "uDecoderBin.h"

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
    TGstRef<GstElement> bin = TGstRef<GstElement>::Sink(gst_bin_new(name));
    // Target-less ghost pads: linkable now, given their targets once the
    // stream's caps are known.
    gst_element_add_pad(bin.Get(), gst_ghost_pad_new_no_target("sink", GST_PAD_SINK));
    gst_element_add_pad(bin.Get(), gst_ghost_pad_new_no_target("src", GST_PAD_SRC));
    auto *decoder = new TDecoderBin;
    decoder->m_bin = bin.Get();
    decoder->m_policy = policy;
    Attach(bin.Get(), decoder);
    return bin;
}

TDecoderBin *TDecoderBin::FromElement(GstElement *element)
{
    return dynamic_cast<TDecoderBin *>(TFilterObject::Of(element));
}

HRESULT TDecoderBin::PrepareInput(GstPad *, GstCaps *upstream)
{
    if (!m_decoderName.isEmpty())
        return E_UNEXPECTED; // one stream per decoder filter
    QStringList names;
    if (IsRaw(upstream))
        names << QStringLiteral("identity");
    else
        names = Candidates(m_policy, upstream);
    for (const QString &name : names) {
        if (m_policy.SelectedFilter && name != u"identity" &&
            Failed(m_policy.SelectedFilter(FactoryClassId(name).ToString())))
            continue;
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
            m_decoderName = name;
            return S_OK;
        }
        gst_ghost_pad_set_target(GST_GHOST_PAD(ghostSink.Get()), nullptr);
        gst_ghost_pad_set_target(GST_GHOST_PAD(ghostSrc.Get()), nullptr);
        gst_bin_remove(GST_BIN(m_bin), element);
    }
    return VFW_E_TYPE_NOT_ACCEPTED;
}

} // namespace dd
