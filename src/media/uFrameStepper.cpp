#include "uFrameStepper.h"

#include "uFilterGraph.h"
#include "uGstIterate.h"
#include "uVideoRenderer.h"

#include <QDebug>
#include <limits>
#include <utility>

namespace dd {

TFrameStepper::TFrameStepper(TFilterGraph &graph) : m_graph(graph) {}

TVideoRenderer *TFrameStepper::Renderer() const
{
    return TVideoRenderer::FromElement(m_graph.FindFilterByName(QString::fromLatin1(TVideoRenderer::kName)));
}

std::int64_t TFrameStepper::ShownNs() const
{
    const TVideoRenderer *renderer = Renderer();
    return renderer ? renderer->LastFrameTimeNs() : -1;
}

std::function<int()> TFrameStepper::ShownCount() const
{
    return [this] {
        const TVideoRenderer *renderer = Renderer();
        return renderer ? renderer->FramesDrawn() : std::numeric_limits<int>::max();
    };
}

std::int64_t TFrameStepper::RequestedNs()
{
    m_graph.CatchUp();
    return m_graph.OperationBusy() && m_requestedNs >= 0 ? m_requestedNs : ShownNs();
}

QString TFrameStepper::MediaPath() const
{
    // The file the graph reads: the location of its file source.
    QString path;
    ForEachIterated<GstElement>(gst_bin_iterate_recurse(GST_BIN(m_graph.Pipeline())), [&](GstElement *e) {
        GstElementFactory *factory = gst_element_get_factory(e);
        if (!factory || g_strcmp0(GST_OBJECT_NAME(factory), "filesrc") != 0)
            return true;
        gchar *location = nullptr;
        g_object_get(e, "location", &location, nullptr);
        path = QString::fromUtf8(location);
        g_free(location);
        return false;
    }, [&] { path.clear(); });
    return path;
}

void TFrameStepper::OperationDone()
{
    if (m_fillUptoNs < 0 || m_graph.OperationBusy())
        return;
    const std::int64_t upto = std::exchange(m_fillUptoNs, -1);
    if (!m_cache.Fill(m_fillFromNs, upto))
        qWarning().noquote() << "Frame cache: no fill up to" << upto << "ns;" << m_cache.ErrorText();
}

void TFrameStepper::Reset()
{
    m_cache.Drop();
    m_fillUptoNs = -1;
    m_presenting = false;
    m_graphFrameNs = -1;
    m_requestedNs = -1;
    m_seekNs = m_seekFrameNs = -1;
    m_lastWay = TWay::None;
}

void TFrameStepper::Present(GstSample *sample)
{
    if (TVideoRenderer *renderer = Renderer())
        renderer->Present(sample);
}

void TFrameStepper::PrepareRun()
{
    if (m_presenting) {
        const std::int64_t shown = ShownNs();
        m_presenting = false;
        if (shown >= 0)
            m_graph.SeekNanoseconds(shown);
    }
    m_cache.Clear();
    m_fillUptoNs = -1;
}

HRESULT TFrameStepper::SeekFrame(std::int64_t frameStartNs, std::int64_t insideNs)
{
    m_seekNs = insideNs;
    m_seekFrameNs = frameStartNs;
    const HRESULT hr = Seek(insideNs);
    m_requestedNs = frameStartNs;
    return hr;
}

HRESULT TFrameStepper::Seek(std::int64_t targetNs)
{
    // A seek inside the stretch the cache holds, or fills, or is to fill,
    // keeps it.
    if (m_fillUptoNs >= 0 && m_fillLowNs <= targetNs && targetNs <= m_fillUptoNs) {
        m_fillFromNs = std::min(m_fillFromNs, targetNs);
    } else {
        m_fillUptoNs = -1;
        if (!m_cache.CoversOrComing(targetNs))
            m_cache.Clear();
    }
    m_presenting = false;
    m_requestedNs = targetNs;
    m_lastWay = TWay::Seek;
    return m_graph.SeekNanoseconds(targetNs);
}

namespace {

// a / b rounded to the nearest integer (b > 0).
std::int64_t RoundDiv(std::int64_t a, std::int64_t b)
{
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

} // namespace

HRESULT TFrameStepper::ShowFrame(std::int64_t targetNs, std::int64_t frameNs)
{
    TVideoRenderer *renderer = Renderer();
    if (targetNs < 0)
        targetNs = 0;
    if (!renderer)
        return Seek(targetNs);
    m_graph.CatchUp();
    std::int64_t shown = renderer->LastFrameTimeNs();
    // The nominal frame duration counts frames (a frame's own may be clipped).
    const std::int64_t duration = frameNs > 100 ? frameNs : renderer->LastFrameDurationNs();
    if (shown < 0 || duration <= 0)
        return Seek(targetNs);
    // An accurate seek delivers its frame with the time stamp clipped to the
    // seek's target, a quarter frame into the frame it aimed at: that frame
    // starts where it was aimed.
    if (shown == m_seekNs)
        shown = m_seekFrameNs;
    // Frames are counted from the one shown, so that a position rounded to
    // 100 ns, or a frame duration rounded to 100 ns, still names the frame it
    // was read from.
    const std::int64_t base = m_graph.OperationBusy() && m_requestedNs >= 0 ? m_requestedNs : shown;
    const std::int64_t k = RoundDiv(targetNs - base, duration);
    const std::int64_t frameStart = std::max<std::int64_t>(0, base + k * duration);
    const std::int64_t inside = frameStart + duration / 4;

    // Steps accumulate behind a step in flight; anything else waits as the
    // pending seek.
    if (m_graph.OperationBusy()) {
        if (m_lastWay == TWay::Step && k == 1 && m_graph.PendingSeekNs() < 0 &&
            m_graph.StepFrame(renderer->Sink(), 1, ShownCount()) == S_OK) {
            m_requestedNs = frameStart;
            return S_OK;
        }
        return SeekFrame(frameStart, inside);
    }
    if (m_graph.State() != TFilterState::Paused)
        return SeekFrame(frameStart, inside);
    if (k == 0) {
        m_lastWay = TWay::Same;
        return S_OK;
    }
    const std::int64_t graphFrame = m_presenting ? m_graphFrameNs : shown;

    // The frame after the graph's own: one step of its sink.
    if (RoundDiv(frameStart - graphFrame, duration) == 1) {
        if (m_graph.StepFrame(renderer->Sink(), 1, ShownCount()) == S_OK) {
            m_presenting = false;
            m_requestedNs = frameStart;
            m_lastWay = TWay::Step;
            return S_OK;
        }
        return SeekFrame(frameStart, inside);
    }

    TWay way = TWay::Cache;
    TGstRef<GstSample> sample = m_cache.Frame(inside);
    if (!sample && k < 0 && -k <= kMaxFillBackFrames && frameStart < graphFrame) {
        if (m_cache.Coming(inside)) {
            // The fill under way reaches this frame sooner than a seek
            // would: it decodes on from where it is, a seek from the key
            // frame, and the two would share the processor.
            sample = m_cache.Frame(inside, kFillTimeoutMs);
            way = TWay::Fill;
            if (!sample)
                qWarning().noquote() << "Frame cache: no frame at" << frameStart << "ns;" << m_cache.ErrorText();
        } else {
            // The first step back over this stretch is an accurate seek of
            // the graph, as fast as any; once it has landed the cache decodes
            // the stretch from the key frame up to the target in the
            // background, for the steps back that follow (started at once,
            // the two would share the processor and the seek would take
            // longer).
            const QString path = MediaPath();
            const TGstRef<GstSample> last = renderer->LastFrame();
            if (!path.isEmpty() && last) {
                m_cache.Clear();
                m_cache.Open(path, gst_sample_get_caps(last.Get()));
                m_fillFromNs = inside;
                m_fillUptoNs = frameStart + duration / 2;
                m_fillLowNs = frameStart - kMaxFillBackFrames * duration;
            }
        }
    }
    if (!sample)
        return SeekFrame(frameStart, inside);
    const std::int64_t sampleTime = TFrameCache::SampleTimeNs(sample.Get());
    m_graphFrameNs = graphFrame;
    m_presenting = std::llabs(sampleTime - graphFrame) >= duration / 2;
    m_requestedNs = frameStart;
    m_lastWay = way;
    Present(sample.Get());
    return S_OK;
}

} // namespace dd
