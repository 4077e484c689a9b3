#pragma once
// TAudioRenderer: the audio renderer "Kw Audio Renderer", a bin of
// audioconvert ! audioresample ! volume ! <sink>.  The sink is the desktop's
// (pulsesink, then alsasink) when it reaches READY on this machine, and a
// synchronised fakesink otherwise, so a machine without sound still plays at
// the right speed.  The choice is made once per process.
//
// Volume: 0..10,000 linear, turned into the attenuation in hundredths of a
// decibel that the historic renderer took, and from there into a gain.
//
// Ownership: Create returns the element (one reference, sunk); the element
// owns the TAudioRenderer.  Main thread.

#include "uFilterGraph.h"

namespace dd {

class TAudioRenderer : public TFilterObject {
public:
    static constexpr const char *kName = "Kw Audio Renderer";

    static TGstRef<GstElement> Create();
    static TAudioRenderer *FromElement(GstElement *element);

    // The factory name of the sink the renderers of this process use.
    static QString SinkFactoryName();

    // Clamped to 0..10,000.
    void SetVolume(int volume);
    int Volume() const { return m_volume; }
    // The gain given to the volume element.
    double Gain() const;

private:
    GstElement *m_volumeElement = nullptr; // owned by the bin
    int m_volume = 10000;
};

// round(ln(v + 1) * 1085.73) - 10,000 with halves to even, v clamped to
// 0..10,000: -10,000 is silence, 0 full level.
int VolumeToAttenuation(int volume);
// Linear amplitude of an attenuation in hundredths of a decibel; 0 at -10,000.
double AttenuationToGain(int attenuation);

} // namespace dd
