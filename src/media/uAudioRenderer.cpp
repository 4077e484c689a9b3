/*
 * Builds the audio output bin, convert, resample, volume and a sink, and keeps its volume setting.
 * The sink factory is chosen once per process by trying pulsesink, then alsasink, in READY, with a
 * synchronised fakesink as fallback. Volume goes through the attenuation scale and then into the
 * gain set on the volume element.
 */
#include "uAudioRenderer.h"

#include <algorithm>
#include <cmath>

namespace dd {

namespace {

constexpr const char *kFallbackSink = "fakesink";

// The first desktop sink that can open its device here.  autoaudiosink is
// not used: without a device it silently ends in an unsynchronised internal
// fake sink.
QString ChooseSink()
{
    for (const char *name : {"pulsesink", "alsasink"}) {
        GstElement *sink = gst_element_factory_make(name, nullptr);
        if (!sink)
            continue;
        // Takes ownership of the floating reference so that the unref below releases it.
        gst_object_ref_sink(sink);
        const bool ready = gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
        // Returned to NULL before release, freeing any device opened in READY.
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
        if (ready)
            return QString::fromLatin1(name);
    }
    return QString::fromLatin1(kFallbackSink);
}

} // namespace

int VolumeToAttenuation(int volume)
{
    const int v = std::clamp(volume, 0, 10000);
    // nearbyint rounds halves to even in the default rounding mode.
    return int(std::nearbyint(std::log(double(v) + 1.0) * 1085.73)) - 10000;
}

double AttenuationToGain(int attenuation)
{
    if (attenuation <= -10000)
        return 0.0;
    // Example: -2000 gives 10^-1 = 0.1, and 0 gives 1.0.
    return std::pow(10.0, double(attenuation) / 2000.0);
}

QString TAudioRenderer::SinkFactoryName()
{
    // Chosen on first call, so the device probe runs once per process.
    static const QString name = ChooseSink();
    return name;
}

TGstRef<GstElement> TAudioRenderer::Create()
{
    TGstRef<GstElement> bin = TGstRef<GstElement>::Sink(gst_bin_new(kName));
    GstElement *convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement *resample = gst_element_factory_make("audioresample", nullptr);
    GstElement *volume = gst_element_factory_make("volume", nullptr);
    GstElement *sink = gst_element_factory_make(SinkFactoryName().toLatin1().constData(), nullptr);
    if (!convert || !resample || !volume || !sink) {
        for (GstElement *e : {convert, resample, volume, sink})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        return {};
    }
    if (SinkFactoryName() == QLatin1String(kFallbackSink))
        g_object_set(sink, "sync", TRUE, nullptr);
    // The bin takes the floating references.
    gst_bin_add_many(GST_BIN(bin.Get()), convert, resample, volume, sink, nullptr);
    if (!gst_element_link_many(convert, resample, volume, sink, nullptr))
        return {};
    const TGstRef<GstPad> target = TGstRef<GstPad>::Adopt(gst_element_get_static_pad(convert, "sink"));
    // The ghost pad makes the bin's input the sink pad of audioconvert.
    gst_element_add_pad(bin.Get(), gst_ghost_pad_new("sink", target.Get()));
    auto *renderer = new TAudioRenderer;
    renderer->m_volumeElement = volume;
    Attach(bin.Get(), renderer);
    // Full volume, attenuation 0 and gain 1.0, is applied to the new element at once.
    renderer->SetVolume(10000);
    return bin;
}

TAudioRenderer *TAudioRenderer::FromElement(GstElement *element)
{
    return dynamic_cast<TAudioRenderer *>(TFilterObject::Of(element));
}

void TAudioRenderer::SetVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 10000);
    if (m_volumeElement)
        g_object_set(m_volumeElement, "volume", Gain(), nullptr);
}

double TAudioRenderer::Gain() const
{
    return AttenuationToGain(VolumeToAttenuation(m_volume));
}

} // namespace dd
