#pragma once
// TAudioMan: the sound of the player.  Holds the volume on 0..10,000 with
// mute, carries it to the graph of the navigation manager (whose audio
// renderer turns it into an attenuation), switches the audio decoder, passes
// the audio notifier's format reports on, and shows the volume and a status
// picture.
//
// Actions: caMute (Ctrl+M), naNextDecoderAudio (Ctrl+F9), naIncVolume and
// naDecVolume (keypad + and -), iaVolume (5000).  The program-wide audio
// decoder links are loaded and saved in the preference section
// "AudioDecoders" after the actions.
//
// Messages on its window: WM_AUD_NOTIFY, WParam 3 (format text) and 9 (the
// record), Data a TAudioData.
//
// Main thread only.

#include "uDecoderMan.h"
#include "uFormatNames.h"
#include "uGstRef.h"
#include "uRxSlider.h"
#include "uTextGauges.h"
#include "uWndComponent.h"

#include <QLabel>
#include <QPointer>
#include <functional>
#include <memory>

namespace dd {

class TGrapheMan;
class TImageList;

enum TAudioStatus { asNoAudio, asErrorAudio, asBadAudio, asMuted, asAudioOn };

using TNotifyStringEvent = std::function<void(const QString &notifystring)>;
using TNotifyAudioDataEvent = std::function<void(const TAudioData &fData)>;
using TAudioStatusEvent = std::function<void(TAudioStatus status)>;
using TVolumeEvent = std::function<void(int vol)>;

class TAudioMan : public TKwActionComponent {
    Q_OBJECT
public:
    static constexpr int kVolumeStep = 1000;
    static constexpr int kMaxVolume = 10000;
    static constexpr const char *kDecoderSection = "AudioDecoders";

    explicit TAudioMan(QObject *owner = nullptr);
    ~TAudioMan() override;

    // The navigation manager whose graph carries the volume (not owned; none
    // before the first graph): the volume is applied to it at once.
    void AttachGraph(TGrapheMan *navman);
    TGrapheMan *Navman() const { return m_navman; }

    // The audio renderer "Kw Audio Renderer", made once and moved from graph
    // to graph by the graph builder (give it to the builder's constructor);
    // null when it cannot be made (the status is then asErrorAudio).
    GstElement *RendererElement() const { return m_renderer.Get(); }

    // The gauge and the optional slider that show the volume (observed):
    // both get the range 0..10,000, the gauge the alert value 11,000 (never
    // reached); a change of the slider by the user sets the volume.
    void SetAudioGauge(TTextGauge *gauge);
    TTextGauge *AudioGauge() const { return m_gauge; }
    void SetAudioSlider(TRxSlider *slider);
    TRxSlider *AudioSlider() const { return m_slider; }

    // Status picture: a label showing the status's picture of AudioImages
    // (index 0, 2, 1, 3, 4 for no audio, error, bad, muted, on).  Assigning
    // either shows asNoAudio.
    void SetAudioImage(QLabel *image);
    void SetAudioImages(TImageList *images);
    TAudioStatus Status() const { return m_status; }
    void ShowStatus(TAudioStatus status);

    // The volume, 0..10,000; Volume() first takes it back from the graph
    // unless muted.
    int Volume();
    void SetVolume(int volume);
    bool Muted() const { return m_muted; }

    TDecoderMan &DecoderMan() { return *m_decoderMan; }

    TNotifyStringEvent OnNotifyAudioFormat;
    TNotifyAudioDataEvent OnNotifyAudioData;
    TNotifyStringEvent OnNotifyAudioDecoder;
    TAudioStatusEvent OnStatus;
    // Raised with the volume each time it is applied (the unmuted value,
    // also while muted); the host's gauge and slider follow it.
    TVolumeEvent OnVolume;

    TCheckAction *caMute = nullptr;
    TNopeAction *naNextDecoderAudio = nullptr;
    TNopeAction *naIncVolume = nullptr;
    TNopeAction *naDecVolume = nullptr;
    TIntegerAction *iaVolume = nullptr;

protected:
    void WndProc(TMessage &message) override;
    void BindActions(bool create) override;
    void InitActions() override;
    void AttachHandlers() override;

private:
    void ApplyVolume();
    bool LoadDecoders(IPreferences &prefs);
    bool SaveDecoders(IPreferences &prefs);

    QPointer<TGrapheMan> m_navman;
    TGstRef<GstElement> m_renderer;
    QPointer<TTextGauge> m_gauge;
    QPointer<TRxSlider> m_slider;
    QPointer<QLabel> m_image;
    QPointer<TImageList> m_images;
    std::shared_ptr<TImageList> m_sharedImages;
    std::unique_ptr<TDecoderMan> m_decoderMan;
    TAudioStatus m_status = asNoAudio;
    int m_volume = 5000;
    bool m_muted = false;
};

} // namespace dd
