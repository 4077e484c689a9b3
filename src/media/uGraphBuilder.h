#pragma once
// TGraphBuilder: how a file becomes a connected graph.  It holds what the
// main window lends to a build: the three decoder slots (source, video
// decoder, audio decoder records), the two notifier filters, the two
// renderers (created once, moved from graph to graph) and the windows the
// notifiers report to.  BuildGraph runs on the build thread between the start
// and finished steps; ResetGraph on either thread under the same framing.
//
// The graph connects source -> notifier -> decoder -> renderer per stream,
// always directly.  Results: kBuildVideoAudio, kBuildVideoOnly,
// kBuildAudioOnly, kBuildFailed (uBuildResult.h).

#include "uBuildResult.h"
#include "uGstRef.h"
#include "uHResult.h"
#include "uMessageWindow.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace dd {

class TDecoderMan;
class TFilterRec;
class TGrapheMan;
class TVideoRenderer;
enum class TStreamKind;
enum class TVideoOutput;

class TGraphBuilder {
public:
    static constexpr const char *kAudioNotifierName = "Kw Audio Notifier";
    static constexpr const char *kVideoNotifierName = "Kw Video Notifier";

    // The video renderer delivers planar frames unless told otherwise.
    explicit TGraphBuilder(TGrapheMan &navman);
    TGraphBuilder(TGrapheMan &navman, TVideoOutput output);
    // The renderers of the video and audio managers, which own them: the
    // builder keeps a reference to each and moves them from graph to graph.
    // A null renderer is made by the builder (planar video output).
    TGraphBuilder(TGrapheMan &navman, GstElement *videoRenderer, GstElement *audioRenderer);
    ~TGraphBuilder();
    TGraphBuilder(const TGraphBuilder &) = delete;
    TGraphBuilder &operator=(const TGraphBuilder &) = delete;

    TFilterRec *SourceSlot = nullptr;
    TFilterRec *VideoSlot = nullptr;
    TFilterRec *AudioSlot = nullptr;

    // The decoder managers told of each branch built (not owned; may be
    // null).
    TDecoderMan *VideoDecoderMan = nullptr;
    TDecoderMan *AudioDecoderMan = nullptr;

    // Receivers of the notifiers (0: none).
    TMessageHandle VideoManagerWindow = 0;
    TMessageHandle AudioManagerWindow = 0;
    TMessageHandle NavigationWindow = 0;
    // Run on the build thread: tell the video manager a video is present, and
    // the navigation to reset for the new media.  Post, don't touch widgets.
    std::function<void()> OnVideoPresent;
    std::function<void()> OnResetMedia;

    // Fills the slots with the system decoders (kind 0 records, created in the
    // process-wide lists when missing).
    void UseSystemDecoders();

    // Also clears the video renderer's kept frame, so that nothing of the
    // previous file is shown again.
    void ResetGraph();
    std::uint8_t BuildGraph(const QString &path);

    GstElement *VideoRendererElement() const { return m_videoRenderer.Get(); }
    TVideoRenderer *VideoRenderer() const;
    GstElement *AudioRendererElement() const { return m_audioRenderer.Get(); }
    GstElement *VideoNotifier() const { return m_videoNotifier.Get(); }
    GstElement *AudioNotifier() const { return m_audioNotifier.Get(); }
    // Why the last build failed (empty after a success).
    QString FailureText() const { return m_failure; }

private:
    // What one stream kind's branch is made of.
    struct TBranch {
        TFilterRec *Decoder;
        TDecoderMan *DecoderMan;
        GstElement *Notifier;
        GstElement *Renderer;
    };
    TBranch Branch(TStreamKind kind) const;
    // Connects `sourcePin` (the source's stream of `kind`) through the
    // branch's notifier and decoder to its renderer, tells the decoder manager
    // and starts the notifier; with no pin, takes the branch's filters out of
    // the graph.  False, with m_failure set, when the stream cannot be
    // connected.
    bool BuildBranch(TStreamKind kind, GstPad *sourcePin);
    bool ConnectBranch(GstPad *sourcePin, const TBranch &branch);
    void StartNotifier(TStreamKind kind);
    std::uint8_t Fail(const QString &why);

    TGrapheMan &m_navman;
    TGstRef<GstElement> m_videoRenderer;
    TGstRef<GstElement> m_audioRenderer;
    TGstRef<GstElement> m_videoNotifier;
    TGstRef<GstElement> m_audioNotifier;
    QString m_failure;
};

// The first picture of the finished step: a short run until the renderer has
// drawn a frame (at most 30 waits of 20 ms, each ending when a frame is
// drawn), then pause and seek to the start.
void ShowFirstPicture(TGrapheMan &navman, TVideoRenderer *renderer);

// One frame forward while paused: a step event to the video renderer's sink.
HRESULT StepForward(TGrapheMan &navman, TVideoRenderer *renderer);
// One frame back: an accurate seek to the start of the frame before the one
// shown, from the shown frame's own time stamp and duration in nanoseconds
// (`frameDuration`, in 100-ns units, when the frame carries none).  S_FALSE
// at the first frame.
HRESULT StepBackward(TGrapheMan &navman, TVideoRenderer *renderer, std::int64_t frameDuration);

} // namespace dd
