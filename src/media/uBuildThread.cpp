/*
 * Runs each graph build on one worker thread that sleeps until RequestBuild or Terminate sets the
 * signalled flag under m_lock. A wake-up with a pending path sends the start step, builds, stores
 * the result and count, then sends the finished step through the relay, whose handler forwards it
 * to the main window and clears the building flag.
 */
#include "uBuildThread.h"

#include <QCoreApplication>
#include <QDebug>

namespace dd {

TBuildThread::TBuildThread(TMessageHandle mainWindow, TBuildRoutine build, QObject *parent)
    : QThread(parent), m_mainWindow(mainWindow), m_build(std::move(build)),
      m_relay(std::make_unique<TMessageWindow>([this](TMessage &m) {
          m.Result = TMessageWindow::SendMessage(m_mainWindow, m.Msg, m.WParam, m.LParam, m.Data);
          m_building = false;
      }))
{
    setObjectName(QStringLiteral("Build thread"));
    // Every member is initialised before the body runs, so run() can use the lock, the event and
    // the relay from its first instruction.
    start(QThread::TimeCriticalPriority);
}

TBuildThread::~TBuildThread()
{
    Terminate();
}

void TBuildThread::RequestBuild(const QString &path)
{
    {
        std::lock_guard lock(m_lock);
        m_pendingPath = path;
        m_signalled = true;
    }
    m_event.notify_all();
}

QString TBuildThread::PendingPath() const
{
    std::lock_guard lock(m_lock);
    return m_pendingPath;
}

QString TBuildThread::BuildingPath() const
{
    std::lock_guard lock(m_lock);
    return m_buildingPath;
}

std::uint8_t TBuildThread::LastResult() const
{
    std::lock_guard lock(m_lock);
    return m_result;
}

int TBuildThread::BuildCount() const
{
    std::lock_guard lock(m_lock);
    return m_builds;
}

void TBuildThread::Terminate()
{
    {
        std::lock_guard lock(m_lock);
        m_terminated = true;
        m_signalled = true;
    }
    m_event.notify_all();
    // The thread may be waiting for a step that the main thread runs.
    while (!wait(10))
        QCoreApplication::processEvents();
}

void TBuildThread::run()
{
    for (;;) {
        QString pending;
        {
            std::lock_guard lock(m_lock);
            if (m_terminated)
                return;
            // Cleared before the path is read, so a request that arrives during this build sets it
            // again and the wait below returns at once for a rebuild.
            m_signalled = false;
            pending = m_pendingPath;
        }
        if (!pending.isEmpty()) {
            m_building = true;
            TMessageWindow::SendMessage(m_mainWindow, WM_BUILD_START);
            QString path;
            {
                std::lock_guard lock(m_lock);
                // Read again after the start step, so a request made while the main window handled
                // that step is the one that gets built.
                m_buildingPath = m_pendingPath;
                path = m_buildingPath;
            }
            std::uint8_t result = kBuildFailed;
            try {
                result = m_build ? m_build(path) : std::uint8_t(kBuildFailed);
            } catch (const std::exception &e) {
                qWarning().noquote() << "Build of" << path << "failed:" << e.what();
                result = kBuildFailed;
            } catch (...) {
                qWarning().noquote() << "Build of" << path << "failed";
                result = kBuildFailed;
            }
            {
                // Stored before the finished step is sent, so the step's handler already sees the
                // new LastResult and BuildCount.
                std::lock_guard lock(m_lock);
                m_buildingPath.clear();
                m_result = result;
                ++m_builds;
            }
            TMessageWindow::SendMessage(m_relay->Handle(), WM_BUILD_FINISHED, result);
            m_building = false; // when the relay went away first
        }
        std::unique_lock lock(m_lock);
        // The predicate covers a signal set before the wait begins and any spurious wake-up.
        m_event.wait(lock, [&] { return m_signalled || m_terminated; });
    }
}

} // namespace dd
