/*
 * Wraps the program's filter graph and reports on it. The constructor sends the graph's
 * end-of-stream and error callbacks to GraphComplete and GraphError. Run, Pause and Stop call the
 * graph and raise OnStateChange only when it answers S_OK; Pause and Stop first poll until the
 * state settles. Building and WaitForBuild combine the build thread, the manual flag and the
 * TBuildStep depth to decide whether a build still holds the graph.
 */
#include "uGrapheMan.h"

#include "uBuildThread.h"
#include "uDecoders.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace dd {

TGrapheMan::TGrapheMan(QObject *owner)
    : TKwActionComponent(owner), m_graph(std::make_unique<TFilterGraph>("Filtergraph"))
{
    m_graph->OnGraphComplete = [this](HRESULT result) { GraphComplete(result); };
    m_graph->OnError = [this](const QString &text) { GraphError(text); };
}

TGrapheMan::~TGrapheMan()
{
    // Stopping lets events run; the host, itself going away, hears none.
    OnStateChange = nullptr;
    OnVitesseRapide = nullptr;
    OnGraphCompleted = nullptr;
    OnGraphError = nullptr;
    try {
        m_graph->Stop();
    } catch (const EGraphError &e) {
        qWarning().noquote() << "Graph stop at destruction:" << e.what();
    }
    // Lets events queued by the stop run while the graph still holds its filters, before the
    // decoder records forget it and it is emptied.
    QCoreApplication::processEvents();
    // Each record in the process-wide decoder lists drops its tie to this graph, so none keeps a
    // filter that RemoveAll is about to take out.
    for (const auto &record : DecoderLists().Records())
        record->ForgetGraph(m_graph.get());
    // This is a separate try, so teardown still runs after the stop above threw and was logged.
    try {
        m_graph->RemoveAll();
    } catch (const EGraphError &e) {
        qWarning().noquote() << "Graph teardown:" << e.what();
    }
}

void TGrapheMan::SetOnStateChange(TStateEvent handler)
{
    OnStateChange = std::move(handler);
    if (OnStateChange)
        OnStateChange(gmStopped);
}

HRESULT TGrapheMan::Run()
{
    // One rate, one seek at most: setting 1.0 then 4.0 would seek twice.
    m_graph->SetRate(m_fastSpeed ? kFastRate : 1.0);
    const HRESULT hr = m_graph->Play();
    // Only S_OK is announced; S_FALSE or any other success code is returned without a state event.
    if (hr == S_OK && OnStateChange)
        OnStateChange(gmPlaying);
    return hr;
}

HRESULT TGrapheMan::Pause()
{
    const HRESULT hr = m_graph->Pause();
    // The wait runs whatever Pause answered, so a handler called below sees a settled graph.
    WaitForState();
    if (hr == S_OK && OnStateChange)
        OnStateChange(gmPaused);
    return hr;
}

HRESULT TGrapheMan::Stop()
{
    const HRESULT hr = m_graph->Stop();
    WaitForState();
    if (hr == S_OK && OnStateChange)
        OnStateChange(gmStopped);
    return hr;
}

void TGrapheMan::WaitForState()
{
    try {
        // Example: two intermediate answers and then a final one leave polls at 2, so WaitCount is
        // 2 and StateCompleted is true. With 200 intermediate answers, polls reaches kStatePolls
        // and StateCompleted is false.
        int polls = 0;
        while (polls < kStatePolls) {
            TFilterState state;
            // Each poll waits up to kPollMs for the change itself and returns
            // as soon as it completes: no sleep between polls, unless a poll
            // came back early without the change done (the limit stays
            // 200 x 10 ms).
            QElapsedTimer poll;
            poll.start();
            const HRESULT hr = m_graph->GetState(kPollMs, state);
            // A poll that returned after 3 ms without the change sleeps the remaining 7 ms.
            if (hr == VFW_S_STATE_INTERMEDIATE && poll.elapsed() < kPollMs)
                QThread::msleep(unsigned(kPollMs - poll.elapsed()));
            QCoreApplication::processEvents();
            if (hr != VFW_S_STATE_INTERMEDIATE)
                break;
            ++polls;
        }
        m_waitCount = polls;
        m_stateCompleted = polls < kStatePolls;
    } catch (const std::exception &e) {
        qWarning().noquote() << "State wait:" << e.what();
    }
}

void TGrapheMan::NormalSpeed()
{
    // Run reads this flag, so the next play uses the same rate.
    m_fastSpeed = false;
    if (OnVitesseRapide)
        OnVitesseRapide(false);
    m_graph->SetRate(1.0);
}

void TGrapheMan::FastSpeed()
{
    m_fastSpeed = true;
    if (OnVitesseRapide)
        OnVitesseRapide(true);
    m_graph->SetRate(kFastRate);
}

void TGrapheMan::GraphError(const QString &text)
{
    qWarning().noquote() << "Playback error:" << (text.isEmpty() ? QStringLiteral("stream error") : text);
    // A graph left "playing" after an error shows a frozen picture: stop it.
    try {
        // This is the class's own Stop, so OnStateChange(gmStopped) comes before OnGraphError. A
        // refusal is logged, and the error still reaches the host.
        Stop();
    } catch (const EGraphError &e) {
        qWarning().noquote() << "Graph stop after an error:" << e.what();
    }
    if (OnGraphError)
        OnGraphError(text);
}

bool TGrapheMan::Building() const
{
    // Inside a TBuildStep the depth is non-zero, so the answer is false and the step's own pause
    // or play is not ignored.
    return m_stepDepth == 0 && (m_building || (m_buildThread && m_buildThread->Building()));
}

bool TGrapheMan::WaitForBuild(int timeoutMs, const std::function<bool()> &cancelled)
{
    QElapsedTimer clock;
    clock.start();
    while (Building()) {
        // The limit is checked before each pump. With timeoutMs 0 and a build running, the answer
        // is false at once; a negative limit never expires.
        if ((cancelled && cancelled()) || (timeoutMs >= 0 && clock.elapsed() >= timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void TGrapheMan::GraphComplete(HRESULT result)
{
    // A failed result is dropped without any event.
    if (Succeeded(result) && OnGraphCompleted)
        OnGraphCompleted();
}

} // namespace dd
