#pragma once
// TGrapheMan: owns the program's one filter graph ("Filtergraph") and offers
// run, pause and stop with their state notifications, the switch between
// normal and fast playback, and the notice that a stream played to its end.
// Root of the media managers' chain TGrapheMan -> TDVMan -> navigation.
//
// Main thread only, except that the build thread may use Graph() between the
// start and finished steps (the main thread leaves the graph alone then).

#include "uFilterGraph.h"
#include "uWndComponent.h"

#include <functional>

namespace dd {

enum TGrapheManState { gmStopped, gmPaused, gmPlaying };

using TStateEvent = std::function<void(TGrapheManState aGrapheManState)>;
using TBooleanEvent = std::function<void(bool isTrue)>;
using TGraphCompletedEvent = std::function<void()>;

class TGrapheMan : public TKwActionComponent {
    Q_OBJECT
public:
    static constexpr int kStatePolls = 200;
    static constexpr int kPollMs = 10;
    static constexpr double kFastRate = 4.0;

    explicit TGrapheMan(QObject *owner = nullptr);
    ~TGrapheMan() override;

    TFilterGraph &Graph() { return *m_graph; }

    // Rate 1.0 (4.0 with the fast-speed flag), then play; OnStateChange
    // (gmPlaying) on success.  The graph's answer.
    virtual HRESULT Run();
    // Pause / stop, then the state wait; OnStateChange on success.  Stop
    // throws EGraphError when the graph refuses.
    virtual HRESULT Pause();
    virtual HRESULT Stop();
    virtual void NormalSpeed();
    virtual void FastSpeed();
    bool IsFastSpeed() const { return m_fastSpeed; }

    // End of stream (main thread): OnGraphCompleted when `result` succeeded.
    void GraphComplete(HRESULT result);

    // True when the last pause or stop settled within the poll limit.
    bool StateCompleted() const { return m_stateCompleted; }
    int WaitCount() const { return m_waitCount; }

    bool GraphEdit() const { return m_graph->GraphEdit(); }
    void SetGraphEdit(bool on) { m_graph->SetGraphEdit(on); }

    // Raises OnStateChange(gmStopped) when assigned, as creation does.
    void SetOnStateChange(TStateEvent handler);
    TStateEvent OnStateChange;
    TBooleanEvent OnVitesseRapide;
    TGraphCompletedEvent OnGraphCompleted;

protected:
    // The state wait: up to 200 polls of the state, each waiting up to 10 ms
    // for the change and ending as soon as it completes, letting the main
    // thread's events run between them.
    void WaitForState();

private:
    std::unique_ptr<TFilterGraph> m_graph;
    bool m_fastSpeed = false;
    int m_waitCount = 0;
    bool m_stateCompleted = false;
};

} // namespace dd
