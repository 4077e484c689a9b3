#pragma once
// TAudioNotifier: an in-place pass-through element between the splitter and
// the audio decoder.  It passes every buffer on untouched, builds the audio
// format record from the caps and posts WM_AUD_NOTIFY to the audio manager
// twice per report: WParam 3 (format text), then WParam 9 (data), each with a
// copy of the TAudioData in Data.
//
// Ownership: the element owns its TAudioNotifier (see TVideoNotifier).

#include "uFormatNames.h"
#include "uGstRef.h"
#include "uNotifierBase.h"

namespace dd {

class TAudioNotifier : public TNotifierBase {
public:
    static constexpr const char *kFactoryName = "kwaudionotifier";
    static constexpr const char *kFriendlyName = "Vantrel's AudioNotifier";
    static constexpr TGuid kClassId{0xEEB59708, 0x9EEF, 0x4CBB, {0xA5, 0xFA, 0xF1, 0xB0, 0xC6, 0x7F, 0x72, 0xFB}};
    // WParam of the two WM_AUD_NOTIFY posts of one report.
    static constexpr std::uintptr_t kNotifyFormatText = 3;
    static constexpr std::uintptr_t kNotifyData = 9;

    static GType ElementType();
    static TGstRef<GstElement> Create(const char *name = nullptr);
    static TAudioNotifier *FromElement(GstElement *element);

    explicit TAudioNotifier(GstBaseTransform *element) : TNotifierBase(element) {}

    // Main thread, before streaming.
    void SetManagerWindow(TMessageHandle audioManager) { m_managerWindow = audioManager; }
    // Sets notification to `on` and switches the element active.
    void SetNotify(bool on);

    TAudioData CurrentAudioData() const;

    // The bit rate the stream's tags give (bits per second): used where the
    // caps have none.  The first one of a run counts; when it comes after the
    // first sample (AC-3 parsers tag late) the format is reported again.
    void StreamBitrate(std::uint32_t bitsPerSecond);

    // Element glue.
    void StartStreaming();
    bool SetCaps(GstCaps *inCaps, GstCaps *outCaps);
    GstFlowReturn Transform(GstBuffer *buffer);

private:
    void NotifyAudio(); // caller holds m_lock
    TMediaType WithStreamBitrate(TMediaType type) const; // caller holds m_lock

    std::atomic<TMessageHandle> m_managerWindow{0};
    std::atomic<bool> m_notify{false};
    TAudioData m_audio; // under m_lock
    TAudioData m_previousAudio;
    TMediaType m_input;           // under m_lock
    std::uint32_t m_tagBitrate = 0; // under m_lock
};

} // namespace dd
