#include "uGrapheMan.h"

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
}

TGrapheMan::~TGrapheMan()
{
    try {
        m_graph->Stop();
    } catch (const EGraphError &e) {
        qWarning().noquote() << "Graph stop at destruction:" << e.what();
    }
    QCoreApplication::processEvents();
    for (const auto &record : DecoderLists().Records())
        record->ForgetGraph(m_graph.get());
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
    m_graph->SetRate(1.0);
    if (m_fastSpeed)
        m_graph->SetRate(kFastRate);
    const HRESULT hr = m_graph->Play();
    if (hr == S_OK && OnStateChange)
        OnStateChange(gmPlaying);
    return hr;
}

HRESULT TGrapheMan::Pause()
{
    const HRESULT hr = m_graph->Pause();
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

void TGrapheMan::GraphComplete(HRESULT result)
{
    if (Succeeded(result) && OnGraphCompleted)
        OnGraphCompleted();
}

} // namespace dd
