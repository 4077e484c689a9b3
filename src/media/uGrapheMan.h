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
using TGraphErrorEvent = std::function<void(const QString &aErrorText)>;

class TBuildThread;

class TGrapheMan : public TKwActionComponent {
    Q_OBJECT
public:
    static constexpr int kStatePolls = 200;
    static constexpr int kPollMs = 10;
    static constexpr double kFastRate = 4.0;

    explicit TGrapheMan(QObject *owner = nullptr);
    ~TGrapheMan() override;

    TFilterGraph &Graph() { return *m_graph; }

    // The rate of the speed flag (4.0 fast, 1.0 normal), set once, then play;
    // OnStateChange(gmPlaying) on success.  The graph's answer.  Never waits
    // for the change: a rate other than 1 from stopped is applied by the
    // graph once its data flows.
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
    // A stream error while the graph runs (main thread): logged, the graph
    // stopped (OnStateChange(gmStopped)), then OnGraphError with the
    // framework's text.
    void GraphError(const QString &text);

    // ---- the build framing
    // Building() is true from the start step to the end of the finished step
    // of a build: while the build thread has the graph, operations that users,
    // scripts, the slider or the timers start are to be ignored (the start and
    // finished steps' own calls run).  It is set by the build thread given
    // here (not owned, may be null), or by hand with SetBuilding for a host
    // that frames its builds itself.
    // The start and finished steps frame their own calls with a TBuildStep,
    // so that what they run (a pause, the play action applied again) is not
    // ignored.
    class TBuildStep {
    public:
        explicit TBuildStep(TGrapheMan &man) : m_man(man) { ++m_man.m_stepDepth; }
        ~TBuildStep() { --m_man.m_stepDepth; }
        TBuildStep(const TBuildStep &) = delete;
        TBuildStep &operator=(const TBuildStep &) = delete;

    private:
        TGrapheMan &m_man;
    };
    void SetBuildThread(TBuildThread *thread) { m_buildThread = thread; }
    void SetBuilding(bool building) { m_building = building; }
    bool Building() const;
    // Waits until no build runs, letting the main thread's events run (the
    // build thread needs them for its steps).  False when `cancelled` answered
    // true or `timeoutMs` (negative: no limit) passed first.
    bool WaitForBuild(int timeoutMs = -1, const std::function<bool()> &cancelled = {});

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
    TGraphErrorEvent OnGraphError;

protected:
    // The state wait: up to 200 polls of the state, each waiting up to 10 ms
    // for the change and ending as soon as it completes, letting the main
    // thread's events run between them.
    void WaitForState();

private:
    std::unique_ptr<TFilterGraph> m_graph;
    TBuildThread *m_buildThread = nullptr;
    bool m_building = false;
    int m_stepDepth = 0;
    bool m_fastSpeed = false;
    int m_waitCount = 0;
    bool m_stateCompleted = false;
};

} // namespace dd
