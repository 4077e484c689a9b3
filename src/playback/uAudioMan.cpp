/*
 * Keeps the audio side of playback as an action component: a mute toggle, volume up and down, a
 * volume value and a switch to the next audio decoder, together with a status picture and an
 * optional gauge and slider that mirror the level. Every volume change ends in ApplyVolume, which
 * pushes the stored level (0 when muted) into the attached graph, the widgets and OnVolume;
 * Volume() reads the graph's level back when not muted. The user decoder links are loaded from and
 * saved to a preferences section through the hooks set in the constructor. Audio notifications
 * arrive as WM_AUD_NOTIFY messages and are passed on to callbacks.
 */
#include "uAudioMan.h"

#include "uAudioNotifier.h"
#include "uAudioRenderer.h"
#include "uDecoders.h"
#include "uGrapheMan.h"
#include "uImageModules.h"
#include "uPrefsInterface.h"

#include <QDebug>
#include <algorithm>

namespace dd {

namespace {

// Key codes for the shortcuts in InitActions; scCtrl is or-ed in where a modifier is wanted.
enum : TShortCut { vkAdd = 0x6B, vkSubtract = 0x6D, vkF9 = 0x78 };

// The picture of each status in the status image list.
int StatusPicture(TAudioStatus status)
{
    // The images are not in the order of the statuses, so each has its own index; a value outside
    // the enum gives -1.
    switch (status) {
    case asNoAudio: return 0;
    case asErrorAudio: return 2;
    case asBadAudio: return 1;
    case asMuted: return 3;
    case asAudioOn: return 4;
    }
    return -1;
}

} // namespace

// Both decoder link lists come from DecoderLists(), so the manager works on the shared lists that
// LoadDecoders and SaveDecoders also use.
TAudioMan::TAudioMan(QObject *owner)
    : TKwActionComponent(owner), m_sharedImages(AcquireKwPackImages()),
      m_decoderMan(std::make_unique<TDecoderMan>(DecoderLists().BuiltinAudioLinks, DecoderLists().UserAudioLinks,
                                                 DecoderLists().NoAudioDecoder, false))
{
    SetImages(m_sharedImages.get());
    m_renderer = TAudioRenderer::Create();
    // Only m_status is set here, without ShowStatus, so no image or OnStatus callback is touched
    // during construction.
    if (!m_renderer)
        m_status = asErrorAudio;
    OnLoadFromPrefs = [this](IPreferences &prefs) { return LoadDecoders(prefs); };
    OnSaveToPrefs = [this](IPreferences &prefs) { return SaveDecoders(prefs); };
}

TAudioMan::~TAudioMan() = default;

void TAudioMan::BindActions(bool create)
{
    TKwActionComponent::BindActions(create);
    BindAction(caMute, QStringLiteral("caMute"), create);
    BindAction(naNextDecoderAudio, QStringLiteral("naNextDecoderAudio"), create);
    BindAction(naIncVolume, QStringLiteral("naIncVolume"), create);
    BindAction(naDecVolume, QStringLiteral("naDecVolume"), create);
    BindAction(iaVolume, QStringLiteral("iaVolume"), create);
}

void TAudioMan::InitActions()
{
    TKwActionComponent::InitActions();
    struct TInit {
        TCustomAbstractAction *action;
        const char *scriptName;
        const char *caption;
        const char *hint;
        TShortCut shortCut;
        bool applyWhenLoad;
    };
    const TInit table[] = {
        {caMute, "Mute", "Put Sound off", "Click to turn Sound Off", TShortCut(TShortCut('M') | scCtrl), true},
        {naNextDecoderAudio, "NextDecoderAudio", "Next Audio decoder", "Click to use the next Audio decoder",
         TShortCut(TShortCut(vkF9) | scCtrl), false},
        {naIncVolume, "IncVolume", "Increase Volume", "Click to increase the volume by 1000/10000", vkAdd, false},
        {naDecVolume, "DecVolume", "Decrease the Volume", "Click to decrease the volume by 1000/10000", vkSubtract,
         false},
        {iaVolume, "Volume", "Volume", "", 0, true},
    };
    // Every action gets the same setup: its name is its InternalId, and each is included in the
    // preferences.
    for (const TInit &init : table) {
        init.action->SetName(init.action->InternalId());
        init.action->SetScriptName(QString::fromLatin1(init.scriptName));
        init.action->SetCaption(QString::fromLatin1(init.caption));
        init.action->SetHint(QString::fromLatin1(init.hint));
        init.action->SetShortCut(init.shortCut);
        init.action->SetApplyWhenLoad(init.applyWhenLoad);
        init.action->SetIncludePrefs(true);
    }
    // The mute captions offer the opposite state: while muted (true) the action offers to turn
    // sound on.
    caMute->SetTrueCaption(QStringLiteral("Turn sound on"));
    caMute->SetFalseCaption(QStringLiteral("Put Sound off"));
    caMute->SetTrueHint(QStringLiteral("Click to turn Sound On"));
    caMute->SetFalseHint(QStringLiteral("Click to turn Sound Off"));
    caMute->SetTrueImageIndex(10);
    caMute->SetFalseImageIndex(16);
    caMute->SetDefaultValue(false);
    iaVolume->SetDefaultValue(5000);
}

void TAudioMan::AttachHandlers()
{
    TKwActionComponent::AttachHandlers();
    // Muting leaves m_volume as it is, so unmuting restores the level that played before.
    caMute->OnInternalTrueApply = [this] {
        m_muted = true;
        ApplyVolume();
    };
    caMute->OnInternalFalseApply = [this] {
        m_muted = false;
        ApplyVolume();
    };
    naNextDecoderAudio->OnInternalApply = [this] {
        // A decoder switch is ignored while the graph is being built.
        if (m_navman && m_navman->Building())
            return;
        const QString name = m_decoderMan->NextDecoder();
        if (OnNotifyAudioDecoder)
            OnNotifyAudioDecoder(name);
    };
    // The new level goes through iaVolume so that its apply handler runs; it is kept between 0 and
    // kMaxVolume, starting from the level Volume() reads from the graph.
    naIncVolume->OnInternalApply = [this] { iaVolume->SetValue(std::min(Volume() + kVolumeStep, kMaxVolume)); };
    naDecVolume->OnInternalApply = [this] { iaVolume->SetValue(std::max(Volume() - kVolumeStep, 0)); };
    iaVolume->OnInternalApply = [this](const std::int32_t &value) { SetVolume(value); };
    // What is saved is what plays: the graph's level, unless muted.
    iaVolume->OnInternalBeforeSave = [this](std::int32_t &value) {
        value = Volume();
        return true;
    };
}

void TAudioMan::AttachGraph(TGrapheMan *navman)
{
    m_navman = navman;
    // Attaching gives a new graph the current level and mute state at once.
    ApplyVolume();
}

int TAudioMan::Volume()
{
    // While muted the graph plays at 0, so the stored level is kept rather than read back; this is
    // the level unmuting restores.
    if (!m_muted && m_navman)
        m_volume = m_navman->Graph().Volume();
    return m_volume;
}

void TAudioMan::SetVolume(int volume)
{
    // Out-of-range input is clamped: -200 is stored as 0.
    m_volume = std::clamp(volume, 0, kMaxVolume);
    ApplyVolume();
}

void TAudioMan::ApplyVolume()
{
    // The graph keeps its level, also while a graph is built: the renderer
    // takes it when it is put into the new graph.
    if (m_navman)
        m_navman->Graph().SetVolume(m_muted ? 0 : m_volume);
    // The gauge and slider show the stored level, also while muted.
    if (m_gauge)
        m_gauge->SetProgress(m_volume);
    if (m_slider)
        m_slider->SetValue(m_volume);
    if (OnVolume)
        OnVolume(m_volume);
}

void TAudioMan::SetAudioGauge(TTextGauge *gauge)
{
    m_gauge = gauge;
    if (!gauge)
        return;
    gauge->SetMinValue(0);
    gauge->SetMaxValue(kMaxVolume);
    gauge->SetAlertValue(11000);
    gauge->SetProgress(m_volume);
}

void TAudioMan::SetAudioSlider(TRxSlider *slider)
{
    // The previous slider's handler is removed, so its changes no longer reach this object.
    if (m_slider)
        m_slider->OnChange = nullptr;
    m_slider = slider;
    if (!slider)
        return;
    slider->SetMinValue(0);
    slider->SetMaxValue(kMaxVolume);
    slider->SetValue(m_volume);
    slider->OnChange = [this] {
        if (m_slider)
            SetVolume(m_slider->Value());
    };
}

void TAudioMan::SetAudioImage(QLabel *image)
{
    m_image = image;
    // Whenever the image changes, it is reset to the no-audio picture.
    ShowStatus(asNoAudio);
}

void TAudioMan::SetAudioImages(TImageList *images)
{
    m_images = images;
    ShowStatus(asNoAudio);
}

void TAudioMan::ShowStatus(TAudioStatus status)
{
    m_status = status;
    if (m_image) {
        m_image->clear();
        if (m_images)
            m_image->setPixmap(m_images->Icon(StatusPicture(status)).pixmap(m_image->size()));
    }
    if (OnStatus)
        OnStatus(status);
}

void TAudioMan::WndProc(TMessage &message)
{
    if (message.Msg != WM_AUD_NOTIFY) {
        TKwActionComponent::WndProc(message);
        return;
    }
    // The pointer form of any_cast gives null for a payload that is not TAudioData, and such
    // messages are dropped.
    const auto *data = std::any_cast<TAudioData>(&message.Data);
    if (!data)
        return;
    if (message.WParam == TAudioNotifier::kNotifyFormatText && OnNotifyAudioFormat)
        OnNotifyAudioFormat(data->Description);
    else if (message.WParam == TAudioNotifier::kNotifyData && OnNotifyAudioData)
        OnNotifyAudioData(*data);
}

bool TAudioMan::LoadDecoders(IPreferences &prefs)
{
    // A missing section counts as success when loading, but as failure when saving.
    if (!prefs.OpenSection(QString::fromLatin1(kDecoderSection)))
        return true; // nothing stored yet
    const bool ok = DecoderLists().UserAudioLinks.LoadFromPrefs(prefs, DecoderLists());
    prefs.CloseSection();
    return ok;
}

bool TAudioMan::SaveDecoders(IPreferences &prefs)
{
    if (!prefs.OpenSection(QString::fromLatin1(kDecoderSection)))
        return false;
    const bool ok = DecoderLists().UserAudioLinks.SaveToPrefs(prefs);
    prefs.CloseSection();
    return ok;
}

} // namespace dd
