#pragma once
// TVideoNotifier: an in-place pass-through element between the splitter and
// the video decoder.  It passes every buffer on (repairing only the system
// bytes of a DV frame's DIF headers), learns the stream's format from the
// caps and from the samples, and posts to message windows:
//   WM_VID_FORMAT         to the video manager, Data = a copy of TVideoData
//   WM_NAV_FRAMEDURATION  to the navigation manager, WParam = the average
//                         time per frame (100 ns), low 32 bits
//   WM_DV_SCENE           to the navigation manager, for DV streams: the
//                         camcorder scenes (uSceneDetector.h), LParam 0 a
//                         scene start, 1 a scene end, Data a TDVSceneMark
// Receivers get copies: nothing they read belongs to the element.
//
// Ownership: the GStreamer element owns its TVideoNotifier; the object lives
// exactly as long as the element.  FromElement() gives access to it while the
// caller holds a reference to the element.

#include "uDVCodes.h"
#include "uFormatNames.h"
#include "uGstRef.h"
#include "uNotifierBase.h"
#include "uSceneDetector.h"

#include <array>

namespace dd {

class TVideoNotifier : public TNotifierBase {
public:
    static constexpr const char *kFactoryName = "kwvideonotifier";
    static constexpr const char *kFriendlyName = "Vantrel's Video Notifier";
    static constexpr TGuid kClassId{0xB5876E86, 0x32D4, 0x4CAD, {0xB3, 0xB7, 0x77, 0x2B, 0xF0, 0x96, 0x6F, 0x73}};
    static constexpr int kRingSize = 48;

    // One ring entry: the DV record of a frame and the frame's time stamp
    // (stream time in nanoseconds, GST_CLOCK_TIME_NONE when unknown).
    struct TDVRingEntry {
        TDVframeData Data;
        GstClockTime StreamTime = GST_CLOCK_TIME_NONE;
    };

    static GType ElementType();
    // A new element; the notifier elements are registered first if needed.
    static TGstRef<GstElement> Create(const char *name = nullptr);
    // The notifier of an element made by Create; null for any other element.
    static TVideoNotifier *FromElement(GstElement *element);

    explicit TVideoNotifier(GstBaseTransform *element) : TNotifierBase(element) {}

    // Main thread, before streaming.
    void SetManagerWindow(TMessageHandle videoManager) { m_managerWindow = videoManager; }
    void SetNavigationWindow(TMessageHandle navigationManager) { m_navigationWindow = navigationManager; }
    void SetFrameDurationNotify(bool on) { m_frameDurationNotify = on; }
    // Sets format notification to `on` and switches the element active.
    void SetNotify(bool on);
    // Format notification only (the graph reset turns it off).
    void SetFormatNotify(bool on) { m_formatNotify = on; }

    // Copies of the current state; any thread.
    TVideoData CurrentVideoData() const;
    TDVframeData CurrentDVData() const;
    // The ring slot 1..48 that the last frame filled; 0 before any frame.
    int DVRingIndex() const;
    TDVRingEntry DVRingEntry(int slot) const;

    // Element glue (streaming thread / state-change thread).
    void StartStreaming();
    bool SetCaps(GstCaps *inCaps, GstCaps *outCaps);
    void NewSegment();
    GstFlowReturn Transform(GstBuffer *buffer);

private:
    // Callers hold m_lock.
    void SetMediaType(const TMediaType &mediaType, bool notify);
    void NotifyFormat();
    void AnalyseMpeg2(std::span<const std::uint8_t> data);
    bool IsDVStream() const;

    std::atomic<TMessageHandle> m_managerWindow{0};
    std::atomic<TMessageHandle> m_navigationWindow{0};
    std::atomic<bool> m_formatNotify{false};
    std::atomic<bool> m_frameDurationNotify{false};
    std::atomic<bool> m_newSegment{false};

    // Under m_lock.
    TVideoData m_video;
    TVideoData m_previousVideo;
    TDVframeData m_dv;
    TDVframeData m_previousDV;
    std::int32_t m_lastFrameDuration = 0;
    GstClockTime m_lastDts = GST_CLOCK_TIME_NONE;
    std::array<TDVRingEntry, kRingSize> m_dvRing{};
    int m_dvRingIndex = 0;
    TSceneDetector m_scenes;
};

} // namespace dd
