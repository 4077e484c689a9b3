/*
 * Builds one file's playback graph: a source filter and, for each stream, a notifier, a decoder
 * and a renderer joined by direct connections. It also holds free helpers that show the first
 * picture and step one frame either way. BuildGraph first clears the graph with ResetGraph, then
 * adds the slot filters, the two renderers and the two notifiers, loads the file into the splitter
 * source and builds the audio branch before the video branch. A stream the file lacks has its
 * branch's filters taken out. The renderers live as long as the builder, while the notifiers are
 * made afresh on each reset. Failures store their text in m_failure and return kBuildFailed;
 * otherwise the result code says which streams were found.
 */
#include "uGraphBuilder.h"

#include "uAudioNotifier.h"
#include "uAudioRenderer.h"
#include "uDecoderMan.h"
#include "uDecoders.h"
#include "uGrapheMan.h"
#include "uSplitterSource.h"
#include "uVideoNotifier.h"
#include "uVideoRenderer.h"

#include <QDebug>

namespace dd {

// Delegates with planar video output.
TGraphBuilder::TGraphBuilder(TGrapheMan &navman) : TGraphBuilder(navman, TVideoOutput::Planar) {}

TGraphBuilder::TGraphBuilder(TGrapheMan &navman, TVideoOutput output)
    : m_navman(navman), m_videoRenderer(TVideoRenderer::Create(output)), m_audioRenderer(TAudioRenderer::Create()),
      m_videoNotifier(TVideoNotifier::Create()), m_audioNotifier(TAudioNotifier::Create())
{
}

// A non-null element is taken with TGstRef::Ref; a null one is replaced by a renderer this class
// creates.
TGraphBuilder::TGraphBuilder(TGrapheMan &navman, GstElement *videoRenderer, GstElement *audioRenderer)
    : m_navman(navman),
      m_videoRenderer(videoRenderer ? TGstRef<GstElement>::Ref(videoRenderer) : TVideoRenderer::Create()),
      m_audioRenderer(audioRenderer ? TGstRef<GstElement>::Ref(audioRenderer) : TAudioRenderer::Create()),
      m_videoNotifier(TVideoNotifier::Create()), m_audioNotifier(TAudioNotifier::Create())
{
}

TGraphBuilder::~TGraphBuilder() = default;

TVideoRenderer *TGraphBuilder::VideoRenderer() const
{
    return TVideoRenderer::FromElement(m_videoRenderer.Get());
}

void TGraphBuilder::UseSystemDecoders()
{
    TDecoderLists &lists = DecoderLists();
    // Looks a record up by id and name before adding it, so repeated calls reuse the record made
    // earlier instead of adding another.
    auto record = [&](const TGuid &id, const char *name) {
        TFilterRec *r = lists.FindRecord(id, QString::fromLatin1(name), kRegisteredFilter);
        return r ? r : lists.AddRecord(id, QString::fromLatin1(name), kRegisteredFilter);
    };
    SourceSlot = record(classids::SplitterSource, "LAV Splitter Source");
    VideoSlot = record(classids::VideoDecoder, "LAV Video Decoder");
    AudioSlot = record(classids::AudioDecoder, "LAV Audio Decoder");
}

void TGraphBuilder::ResetGraph()
{
    TFilterGraph &graph = m_navman.Graph();
    // Format notifications are switched off before the graph is disconnected.
    if (auto *v = TVideoNotifier::FromElement(m_videoNotifier.Get()))
        v->SetFormatNotify(false);
    graph.DisconnectAll();
    // The graph is down: the decoder managers take out what their steps put
    // in.
    for (TDecoderMan *man : {VideoDecoderMan, AudioDecoderMan})
        if (man)
            man->DetachBranch();
    // Fresh notifiers for each graph: their records start over.
    for (TGstRef<GstElement> *notifier : {&m_videoNotifier, &m_audioNotifier})
        if (graph.Contains(notifier->Get()))
            graph.RemoveFilter(notifier->Get());
    m_videoNotifier = TVideoNotifier::Create();
    m_audioNotifier = TAudioNotifier::Create();
    // The renderers only leave the graph; the builder keeps them, so the next build adds the same
    // elements again.
    for (GstElement *renderer : {m_videoRenderer.Get(), m_audioRenderer.Get()})
        if (graph.Contains(renderer))
            graph.RemoveFilter(renderer);
    for (TFilterRec *slot : {SourceSlot, VideoSlot, AudioSlot})
        if (slot)
            slot->RemoveFromGraph();
    // The video renderer's kept frames are cleared as well.
    if (TVideoRenderer *video = VideoRenderer())
        video->ClearFrames();
    // A filter whose record left the slots since it was added (the decoders
    // were switched between builds) would otherwise stay: a splitter left in
    // the graph reads its file again when the graph starts, into nowhere.
    if (graph.FilterCount() > 0) {
        qWarning() << "Graph reset: removing" << graph.FilterCount() << "filters left from earlier builds";
        graph.RemoveAll();
    }
}

// Returns kBuildFailed, so callers can end with `return Fail(...)`.
std::uint8_t TGraphBuilder::Fail(const QString &why)
{
    m_failure = why;
    qWarning().noquote() << "Build failed:" << why;
    return kBuildFailed;
}

TGraphBuilder::TBranch TGraphBuilder::Branch(TStreamKind kind) const
{
    // Any kind other than Video gets the audio slot, manager, notifier and renderer.
    if (kind == TStreamKind::Video)
        return {VideoSlot, VideoDecoderMan, m_videoNotifier.Get(), m_videoRenderer.Get()};
    return {AudioSlot, AudioDecoderMan, m_audioNotifier.Get(), m_audioRenderer.Get()};
}

bool TGraphBuilder::ConnectBranch(GstPad *sourcePin, const TBranch &branch)
{
    TFilterGraph &graph = m_navman.Graph();
    GstElement *decoderFilter = branch.Decoder ? branch.Decoder->Instance() : nullptr;
    // Precondition: the decoder's instance and the renderer must already be in the graph. No pin
    // is connected when either is missing.
    if (!decoderFilter || !graph.Contains(decoderFilter) || !graph.Contains(branch.Renderer)) {
        m_failure = QStringLiteral("the decoder or the renderer is not in the graph");
        return false;
    }
    // The chain is source pin -> notifier -> decoder -> renderer. Each link is made only if the
    // one before returned S_OK, so a failure leaves the earlier links in place.
    HRESULT hr = graph.ConnectDirect(sourcePin, InputPin(branch.Notifier).Get());
    if (hr == S_OK)
        hr = graph.ConnectDirect(OutputPin(branch.Notifier).Get(), InputPin(decoderFilter).Get());
    if (hr == S_OK)
        hr = graph.ConnectDirect(OutputPin(decoderFilter).Get(), InputPin(branch.Renderer).Get());
    // m_failure gets the text of the first failing result.
    if (hr != S_OK)
        m_failure = ResultText(hr);
    return hr == S_OK;
}

void TGraphBuilder::StartNotifier(TStreamKind kind)
{
    if (kind == TStreamKind::Audio) {
        if (auto *a = TAudioNotifier::FromElement(m_audioNotifier.Get())) {
            a->SetManagerWindow(AudioManagerWindow);
            a->SetNotify(true);
        }
        return;
    }
    // For video, the callback runs after the navigation window is set but before the manager
    // window and notification are switched on.
    if (auto *v = TVideoNotifier::FromElement(m_videoNotifier.Get())) {
        v->SetFrameDurationNotify(true);
        v->SetNavigationWindow(NavigationWindow);
        if (OnVideoPresent)
            OnVideoPresent();
        v->SetManagerWindow(VideoManagerWindow);
        v->SetNotify(true);
    }
}

bool TGraphBuilder::BuildBranch(TStreamKind kind, GstPad *sourcePin)
{
    const TBranch branch = Branch(kind);
    // A null pin means the file has no stream of this kind. The branch's decoder, renderer and
    // notifier are removed, and this still counts as success.
    if (!sourcePin) {
        if (branch.Decoder)
            branch.Decoder->RemoveFromGraph();
        TFilterGraph &graph = m_navman.Graph();
        graph.RemoveFilter(branch.Renderer);
        graph.RemoveFilter(branch.Notifier);
        return true;
    }
    if (!ConnectBranch(sourcePin, branch))
        return false;
    // branch.Decoder is non-null here, because ConnectBranch fails when it has no instance.
    if (branch.DecoderMan)
        branch.DecoderMan->AttachBranch(m_navman, branch.Notifier, branch.Decoder->Instance(), branch.Renderer);
    StartNotifier(kind);
    return true;
}

std::uint8_t TGraphBuilder::BuildGraph(const QString &path)
{
    m_failure.clear();
    TFilterGraph &graph = m_navman.Graph();
    ResetGraph();

    for (TFilterRec *slot : {SourceSlot, VideoSlot, AudioSlot})
        if (slot)
            slot->AddToGraph(graph); // results ignored: a missing filter fails below

    graph.AddFilter(m_videoRenderer.Get(), QString::fromLatin1(TVideoRenderer::kName));
    graph.AddFilter(m_audioRenderer.Get(), QString::fromLatin1(TAudioRenderer::kName));

    if (graph.AddFilter(m_audioNotifier.Get(), QString::fromLatin1(kAudioNotifierName)) != S_OK)
        return Fail(QStringLiteral("the audio notifier cannot be added"));
    if (graph.AddFilter(m_videoNotifier.Get(), QString::fromLatin1(kVideoNotifierName)) != S_OK)
        return Fail(QStringLiteral("the video notifier cannot be added"));

    // Any earlier connection into the video renderer's input is undone before the branches are
    // built.
    graph.Disconnect(InputPin(m_videoRenderer.Get()).Get());

    TSplitterSource *source = SourceSlot ? TSplitterSource::FromElement(SourceSlot->Instance()) : nullptr;
    if (!source)
        return Fail(QStringLiteral("no source filter"));
    if (source->Load(path) != S_OK)
        return Fail(QStringLiteral("the file does not load: %1").arg(source->ErrorText()));

    const TGstRef<GstPad> videoPin = source->FindPin(TStreamKind::Video);
    const TGstRef<GstPad> audioPin = source->FindPin(TStreamKind::Audio);

    // Audio is built before video. Fail then replaces m_failure with a message that wraps
    // ConnectBranch's text.
    if (!BuildBranch(TStreamKind::Audio, audioPin.Get()))
        return Fail(QStringLiteral("the audio stream cannot be connected: %1").arg(m_failure));
    if (!BuildBranch(TStreamKind::Video, videoPin.Get()))
        return Fail(QStringLiteral("the video stream cannot be connected: %1").arg(m_failure));

    if (OnResetMedia)
        OnResetMedia();
    graph.DumpGraph("Filtergraph");
    // Both pins give kBuildVideoAudio, and one pin gives the matching single-stream code. With
    // neither, the build fails, even though both branches were already removed as absent.
    if (videoPin && audioPin)
        return kBuildVideoAudio;
    if (videoPin)
        return kBuildVideoOnly;
    if (audioPin)
        return kBuildAudioOnly;
    return Fail(QStringLiteral("no video or audio stream"));
}

void ShowFirstPicture(TGrapheMan &navman, TVideoRenderer *renderer)
{
    // The graph runs until the renderer has drawn a frame, then is paused and set to position 0.
    navman.Run();
    // Each wait ends as soon as the renderer draws a frame.
    for (int i = 0; i < 30; ++i) {
        // At most 30 waits of 20 ms, about 600 ms in all. The loop also stops at once when there
        // is no renderer or a frame has already been drawn.
        if (!renderer || renderer->FramesDrawn() > 0 || renderer->WaitForFrameAfter(0, 20))
            break;
    }
    navman.Pause();
    navman.Graph().SetPositions(0);
}

HRESULT StepForward(TGrapheMan &navman, TVideoRenderer *renderer)
{
    // E_POINTER without a renderer; otherwise a single step event to the renderer's sink.
    if (!renderer)
        return E_POINTER;
    return navman.Graph().StepFrame(renderer->Sink());
}

HRESULT StepBackward(TGrapheMan &navman, TVideoRenderer *renderer, std::int64_t frameDuration)
{
    if (!renderer)
        return E_POINTER;
    std::int64_t shown = renderer->LastFrameTimeNs();
    if (shown < 0) {
        std::int64_t position = 0;
        // The graph's position is in 100 ns units, as is frameDuration below, hence the factor of
        // 100.
        if (Failed(navman.Graph().GetCurrentPosition(position)))
            return E_FAIL;
        shown = position * 100;
    }
    std::int64_t duration = renderer->LastFrameDurationNs();
    if (duration <= 0)
        duration = frameDuration * 100;
    if (duration <= 0)
        return E_INVALIDARG;
    // S_FALSE at or before time 0, since no earlier frame exists to step back to.
    if (shown <= 0)
        return S_FALSE;
    // An accurate seek delivers the frame that covers the target with its
    // time stamp clipped to the target: aim one nanosecond into the frame so
    // that a time stamp rounded down by a nanosecond still lands on it.
    return navman.Graph().SeekNanoseconds(std::max<std::int64_t>(0, shown - duration + 1));
}

} // namespace dd
