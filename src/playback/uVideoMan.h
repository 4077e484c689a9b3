#pragma once
// TVideoMan: the video window with what the player needs around the picture,
// the main window's `vidman`:
//   - the video decoder choice, through a decoder manager (NextDecoder, the
//     user links saved in the "VideoDecoders" section);
//   - the video format reports of the video notifier (WM_VID_FORMAT), which
//     set the picture's aspect once a video is ready;
//   - two states: no video (a message area and the 192 x 192 "no video"
//     picture over the video control) and video ready (the picture);
//   - the inlay lines composed from templates (uInlayTemplates.h), fed by
//     messages and by the DV record of the frame shown: for each frame that
//     reaches the screen, the video notifier's DV record of that frame is
//     found by its stream time in the notifier's 48-entry ring; its date and
//     time code feed %D and %T and go to the DV manager (WM_DV_CODE), so the
//     text shown matches the picture shown.  A DV file shows its recording
//     date and time code in the lower left of the picture unless
//     caInsertDVCodes is off; other files show no inlay unless templates are
//     given.
//
// For the main window and its finished step:
//   - give VideoRendererElement() to the graph builder (it is this
//     manager's), set the builder's VideoManagerWindow to Handle() and its
//     OnVideoPresent to PostVideoReady (the build thread only posts);
//   - after each build call AttachGraph(builder) (null without a video
//     stream), poll FramesDrawn() for the first picture;
//   - SetVideoReady() when the window is first shown;
//   - LoadDecodersFromPrefs / SaveDecodersToPrefs after the manager's own list
//     in the preference events (the section "mainform" open);
//   - RedrawVideo() repaints the kept picture (for RefreshPicture).
//
// User-interface thread only, except PostVideoReady.

#include "uDecoderMan.h"
#include "uDVCodes.h"
#include "uFormatNames.h"
#include "uInlayTemplates.h"
#include "uLinkEdit.h"
#include "uWindowLessMan.h"

#include <QLabel>

#include <functional>
#include <memory>

namespace dd {

class IPreferences;

// Private messages of the video manager beyond the shared ones.
enum : unsigned {
    WM_VID_RECDATE = 0x241B,  // Data: TInlayDateInput (%R)
    WM_VID_NAME = 0x241D,     // Data: TInlayTextInput (%N)
    WM_VID_FILENAME = 0x241E, // Data: TInlayTextInput, a path (%F, %P, %E)
    WM_VID_READY = 0x2452,    // a video stream is connected: enter the video-ready state
};

// The DV date and time code for the inlay (WM_VID_DVCODE).
struct TIncrustDV {
    bool DatePresent = false;
    bool TimecodePresent = false;
    double Date = 0; // days since 30 December 1899, local time
    QString Timecode;
};
struct TInlayDateInput {
    bool Present = false;
    double Date = 0;
};
struct TInlayTextInput {
    bool Present = false;
    QString Text;
};

enum class TVideoState { NoVideo, VideoReady };

using TVideoDataEvent = std::function<void(const TVideoData &fData)>;
using TNotifyStringEvent = std::function<void(const QString &notifystring)>;
using TVideoStreamTextEvent = std::function<QString()>;

class TVideoMan : public TWindowLessMan {
    Q_OBJECT
public:
    static constexpr const char *kFramesNotifierName = "Vantrel's FramesNotifier";
    static constexpr const char *kDecodersSection = "VideoDecoders";

    explicit TVideoMan(QObject *owner = nullptr);
    TVideoMan(TVideoSurfaceKind kind, QObject *owner);
    ~TVideoMan() override;

    TNopeAction *naNextDecoderVideo = nullptr;
    // The recording date and time code of DV files on the picture.
    TCheckAction *caInsertDVCodes = nullptr;

    TVideoDataEvent OnNotifyVideoData;
    TNotifyStringEvent OnNotifyVideoDecoder;
    TNotifyStringEvent OnNotifyVideoFormat;
    // The text of the no-video message (the default text when unassigned).
    TVideoStreamTextEvent OnNoVideoStream;
    // Declared beside it; no state of the program uses it.
    TVideoStreamTextEvent OnBadVideoStream;
    // Height of the message area.
    int leHeight = 32;

    void SetWindow(QWidget *window) override;
    void UpdateGeometry() override;
    void RedrawVideo() override;
    void AttachGraph(TGraphBuilder *builder) override;

    void SetVideoReady();
    // Any thread: enter the video-ready state on the main thread.
    void PostVideoReady();
    TVideoState VideoState() const { return m_state; }
    const TVideoData &LastVideoData() const { return m_lastData; }

    TDecoderMan &DecoderMan() { return *m_decoderMan; }
    // The frames notifier's record, handed to the decoder manager.
    TFilterRec &FramesNotifierRecord() { return *m_framesNotifier; }
    // The program-wide user video links in the "VideoDecoders" subsection of
    // the open section.
    bool LoadDecodersFromPrefs(IPreferences &prefs);
    bool SaveDecodersToPrefs(IPreferences &prefs);

    TLinkEdit *MessageArea() const { return m_messageArea; }
    QLabel *MessageImage() const { return m_messageImage; }

    // --- inlay composition
    const TInlayTemplates &Templates() const { return m_templates; }
    void SetTemplates(const TInlayTemplates &templates);
    const TInlayInputs &InlayInputs() const { return m_inputs; }
    // Builds every line again from the templates and inputs, then redraws
    // the inlay if it is on.
    void Recompose();

    // The DV manager told of the DV record of each frame shown (0: none).
    TMessageHandle DVManagerWindow() const { return m_dvManagerWindow; }
    void SetDVManagerWindow(TMessageHandle window) { m_dvManagerWindow = window; }
    // The DV record of the frame shown last (FrameNumber -1 before any).
    const TDVframeData &ShownDVData() const { return m_shownDV; }
    bool ShowsDVFile() const { return m_dvFile; }

protected:
    void WndProc(TMessage &message) override;
    void BindActions(bool create) override;
    void InitActions() override;
    void AttachHandlers() override;
    void CreateMessageControls() override;
    bool PictureShown() const override { return m_state == TVideoState::VideoReady; }
    void FrameShown(const TVideoRenderer::TFrame &frame) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Init();
    void VideoFormat(const TVideoData &data);
    void ApplyState();
    void MatchDVRecord(std::int64_t streamTimeNs, std::int64_t durationNs);
    // The templates in force: the given ones, with the DV lines where they
    // are empty and a DV file is shown.
    TInlayTemplates EffectiveTemplates() const;
    void PlaceDVLines(TInlayLines &lines);

    TVideoState m_state = TVideoState::NoVideo;
    TVideoData m_lastData;
    std::unique_ptr<TFilterRec> m_framesNotifier;
    std::unique_ptr<TDecoderMan> m_decoderMan;
    QPointer<TLinkEdit> m_messageArea;
    QPointer<QLabel> m_messageImage;

    TInlayTemplates m_templates;
    TInlayInputs m_inputs;
    TGstRef<GstElement> m_videoNotifier; // of the graph attached last
    TMessageHandle m_dvManagerWindow = 0;
    TDVframeData m_shownDV;
    bool m_dvFile = false;
    int m_dvLinesHeight = 0; // the picture height the DV lines were placed for
};

} // namespace dd
