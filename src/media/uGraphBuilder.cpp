#include "uGraphBuilder.h"

#include "uAudioNotifier.h"
#include "uSplitterSource.h"
#include "uVideoNotifier.h"

#include <QDebug>

namespace dd {

TGraphBuilder::TGraphBuilder(TGrapheMan &navman, TVideoRenderer::TOutput output)
    : m_navman(navman), m_videoRenderer(TVideoRenderer::Create(output)), m_audioRenderer(TAudioRenderer::Create()),
      m_videoNotifier(TVideoNotifier::Create()), m_audioNotifier(TAudioNotifier::Create())
{
}

void TGraphBuilder::UseSystemDecoders()
{
    TDecoderLists &lists = DecoderLists();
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
    for (GstElement *renderer : {m_videoRenderer.Get(), m_audioRenderer.Get()})
        if (graph.Contains(renderer))
            graph.RemoveFilter(renderer);
    for (TFilterRec *slot : {SourceSlot, VideoSlot, AudioSlot})
        if (slot)
            slot->RemoveFromGraph();
    // A filter whose record left the slots since it was added (the decoders
    // were switched between builds) would otherwise stay: a splitter left in
    // the graph reads its file again when the graph starts, into nowhere.
    if (graph.FilterCount() > 0) {
        qWarning() << "Graph reset: removing" << graph.FilterCount() << "filters left from earlier builds";
        graph.RemoveAll();
    }
}

std::uint8_t TGraphBuilder::Fail(const QString &why)
{
    m_failure = why;
    qWarning().noquote() << "Build failed:" << why;
    return kBuildFailed;
}

bool TGraphBuilder::ConnectBranch(GstPad *sourcePin, GstElement *notifier, TFilterRec *decoder, GstElement *renderer)
{
    TFilterGraph &graph = m_navman.Graph();
    GstElement *decoderFilter = decoder ? decoder->Instance() : nullptr;
    if (!decoderFilter || !graph.Contains(decoderFilter) || !graph.Contains(renderer)) {
        m_failure = QStringLiteral("the decoder or the renderer is not in the graph");
        return false;
    }
    HRESULT hr = graph.ConnectDirect(sourcePin, InputPin(notifier).Get());
    if (hr == S_OK)
        hr = graph.ConnectDirect(OutputPin(notifier).Get(), InputPin(decoderFilter).Get());
    if (hr == S_OK)
        hr = graph.ConnectDirect(OutputPin(decoderFilter).Get(), InputPin(renderer).Get());
    if (hr != S_OK)
        m_failure = ResultText(hr);
    return hr == S_OK;
}

std::uint8_t TGraphBuilder::BuildGraph(const QString &path)
{
    m_failure.clear();
    TFilterGraph &graph = m_navman.Graph();
    ResetGraph();

    for (TFilterRec *slot : {SourceSlot, VideoSlot, AudioSlot})
        if (slot)
            slot->AddToGraph(graph); // results ignored: a missing filter fails below

    if (TVideoRenderer *video = VideoRenderer())
        video->ResetCount();
    graph.AddFilter(m_videoRenderer.Get(), QString::fromLatin1(TVideoRenderer::kName));
    graph.AddFilter(m_audioRenderer.Get(), QString::fromLatin1(TAudioRenderer::kName));

    if (graph.AddFilter(m_audioNotifier.Get(), QString::fromLatin1(kAudioNotifierName)) != S_OK)
        return Fail(QStringLiteral("the audio notifier cannot be added"));
    if (graph.AddFilter(m_videoNotifier.Get(), QString::fromLatin1(kVideoNotifierName)) != S_OK)
        return Fail(QStringLiteral("the video notifier cannot be added"));

    graph.Disconnect(InputPin(m_videoRenderer.Get()).Get());

    TSplitterSource *source = SourceSlot ? TSplitterSource::FromElement(SourceSlot->Instance()) : nullptr;
    if (!source)
        return Fail(QStringLiteral("no source filter"));
    if (source->Load(path) != S_OK)
        return Fail(QStringLiteral("the file does not load: %1").arg(source->ErrorText()));

    const TGstRef<GstPad> videoPin = source->FindPin(TStreamKind::Video);
    const TGstRef<GstPad> audioPin = source->FindPin(TStreamKind::Audio);

    if (!audioPin) {
        if (AudioSlot)
            AudioSlot->RemoveFromGraph();
        graph.RemoveFilter(m_audioRenderer.Get());
        graph.RemoveFilter(m_audioNotifier.Get());
    } else {
        if (!ConnectBranch(audioPin.Get(), m_audioNotifier.Get(), AudioSlot, m_audioRenderer.Get()))
            return Fail(QStringLiteral("the audio stream cannot be connected: %1").arg(m_failure));
        if (AudioDecoderMan)
            AudioDecoderMan->AttachBranch(m_navman, m_audioNotifier.Get(), AudioSlot->Instance(),
                                          m_audioRenderer.Get());
        if (auto *a = TAudioNotifier::FromElement(m_audioNotifier.Get())) {
            a->SetManagerWindow(AudioManagerWindow);
            a->SetNotify(true);
        }
    }

    if (!videoPin) {
        if (VideoSlot)
            VideoSlot->RemoveFromGraph();
        graph.RemoveFilter(m_videoRenderer.Get());
        graph.RemoveFilter(m_videoNotifier.Get());
    } else {
        if (!ConnectBranch(videoPin.Get(), m_videoNotifier.Get(), VideoSlot, m_videoRenderer.Get()))
            return Fail(QStringLiteral("the video stream cannot be connected: %1").arg(m_failure));
        if (VideoDecoderMan)
            VideoDecoderMan->AttachBranch(m_navman, m_videoNotifier.Get(), VideoSlot->Instance(),
                                          m_videoRenderer.Get());
        if (auto *v = TVideoNotifier::FromElement(m_videoNotifier.Get())) {
            v->SetFrameDurationNotify(true);
            v->SetNavigationWindow(NavigationWindow);
            if (OnVideoPresent)
                OnVideoPresent();
            v->SetManagerWindow(VideoManagerWindow);
            v->SetNotify(true);
        }
    }

    if (OnResetMedia)
        OnResetMedia();
    graph.DumpGraph("Filtergraph");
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
    navman.Run();
    // Each wait ends as soon as the renderer draws a frame.
    for (int i = 0; i < 30; ++i) {
        if (!renderer || renderer->FramesDrawn() > 0 || renderer->WaitForFrameAfter(0, 20))
            break;
    }
    navman.Pause();
    navman.Graph().SetPositions(0);
}

HRESULT StepForward(TGrapheMan &navman, TVideoRenderer *renderer)
{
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
        if (Failed(navman.Graph().GetCurrentPosition(position)))
            return E_FAIL;
        shown = position * 100;
    }
    std::int64_t duration = renderer->LastFrameDurationNs();
    if (duration <= 0)
        duration = frameDuration * 100;
    if (duration <= 0)
        return E_INVALIDARG;
    if (shown <= 0)
        return S_FALSE;
    // An accurate seek delivers the frame that covers the target with its
    // time stamp clipped to the target: aim one nanosecond into the frame so
    // that a time stamp rounded down by a nanosecond still lands on it.
    return navman.Graph().SeekNanoseconds(std::max<std::int64_t>(0, shown - duration + 1));
}

} // namespace dd
