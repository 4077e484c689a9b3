#pragma once
// TBuildThread: the one thread that builds graphs, for the program's life.
// A request stores the path as the pending path (under the thread's lock) and
// wakes the thread.  For each wake-up with a pending path the thread sends
// the start step (WM_BUILD_START) to the main window and waits for it, builds
// (the build routine runs on this thread), then sends the finished step
// (WM_BUILD_FINISHED, WParam = result) and waits for it.  The pending path is
// never cleared: every wake-up rebuilds the latest path, so requests made
// during a build collapse into one rebuild of the last one.
//
// Results: 1 video and audio, 2 video only, 3 audio only, 4 failure.  An
// exception escaping the build routine counts as 4; the thread stays ready.

#include "uBuildResult.h"
#include "uMessageWindow.h"

#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace dd {

class TBuildThread : public QThread {
    Q_OBJECT
public:
    using TBuildRoutine = std::function<std::uint8_t(const QString &path)>;

    // Starts at once with time-critical priority (where the system permits).
    // `mainWindow` receives the two steps; `build` runs on this thread.
    TBuildThread(TMessageHandle mainWindow, TBuildRoutine build, QObject *parent = nullptr);
    // Terminate() when not done yet.
    ~TBuildThread() override;

    // Any thread.
    void RequestBuild(const QString &path);
    QString PendingPath() const;
    QString BuildingPath() const;
    std::uint8_t LastResult() const;
    int BuildCount() const;
    // True from just before the start step is sent until the finished step
    // has returned (cleared on the main thread as that step returns, so that
    // nothing the main thread runs next sees it still set).  Any thread.
    bool Building() const { return m_building; }

    // Signals the event, asks the thread to end and waits for it, letting the
    // main thread's events run (the thread may be waiting for a step).
    void Terminate();

protected:
    void run() override;

private:
    TMessageHandle m_mainWindow;
    TBuildRoutine m_build;
    // Relays the finished step to the main window on the main thread and
    // clears m_building there as it returns.
    std::unique_ptr<TMessageWindow> m_relay;
    mutable std::mutex m_lock;
    std::condition_variable m_event;
    bool m_signalled = false;  // the event (manual reset), under m_lock
    bool m_terminated = false; // under m_lock
    QString m_pendingPath;     // under m_lock
    QString m_buildingPath;    // under m_lock
    std::uint8_t m_result = 0; // under m_lock
    int m_builds = 0;          // under m_lock
    std::atomic<bool> m_building{false};
};

} // namespace dd
