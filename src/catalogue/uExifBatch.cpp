#include "uExifBatch.h"

#include "uExifTool.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QSet>
#include <QThread>

#include <algorithm>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace dd {

namespace {

// Requests queued in one process: one being worked on and the next ones, so
// the tool never waits for the worker.
constexpr int kQueuedPerProcess = 3;
// A second process costs a start of the tool (about 0.15 s of processor
// time, more than 30 files' work); it is started only for a job with enough
// files to gain from a second core: files already run plus those waiting.
// A scan announces a folder at a time, so the backlog alone stays short in a
// tree of small folders, however many files the job holds.
constexpr int kSecondProcessJobFiles = 32;

} // namespace

// ---- TExifBatch --------------------------------------------------------------

TExifBatch::TExifBatch(const QString &tool)
    : m_tool(tool)
{
    m_process.setProgram(tool);
    m_process.setArguments({QStringLiteral("-stay_open"), QStringLiteral("True"), QStringLiteral("-@"),
                            QStringLiteral("-")});
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // With -stay_open the tool keeps polling its argument file after its end,
    // so a program that dies without saying goodbye (killed, crashed) would
    // leave it running for ever: the kernel ends it with the thread that
    // started it, which is the thread that owns this batch.
    const pid_t starter = ::getpid();
    m_process.setChildProcessModifier([starter] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != starter)
            ::_exit(127); // the starter died before the request took hold
    });
    m_process.start();
    m_started = m_process.waitForStarted(ExifToolTimeoutMs());
}

TExifBatch::~TExifBatch()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("-stay_open\nFalse\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished(-1);
    }
}

int TExifBatch::Submit(const QString &argument)
{
    if (!Alive())
        return 0;
    const int id = ++m_counter;
    const QByteArray command = QFile::encodeName(argument) + "\n-execute" + QByteArray::number(id) + "\n";
    if (m_process.write(command) != command.size())
        return 0;
    // Without an event loop the bytes would wait in QProcess until this very
    // process is waited for; the pipe takes them at once.
    m_process.waitForBytesWritten(ExifToolTimeoutMs());
    m_queue.push_back(id);
    m_wanted.insert(id);
    return id;
}

void TExifBatch::Abandon(int id)
{
    m_wanted.erase(id);
    m_done.erase(id);
}

bool TExifBatch::TakeCompleted()
{
    bool any = false;
    while (!m_queue.empty()) {
        const int head = m_queue.front();
        // The marker stands on a line of its own.
        const QByteArray marker = "{ready" + QByteArray::number(head) + "}\n";
        qsizetype at = m_received.indexOf(marker);
        while (at > 0 && m_received[at - 1] != '\n')
            at = m_received.indexOf(marker, at + 1);
        if (at < 0)
            break;
        if (m_wanted.erase(head))
            m_done[head] = m_received.left(at);
        m_received.remove(0, at + marker.size());
        m_queue.pop_front();
        any = true;
    }
    return any;
}

TExifRunResult TExifBatch::Wait(int id, QByteArray &output)
{
    QDeadlineTimer deadline(ExifToolTimeoutMs());
    for (;;) {
        m_received += m_process.readAllStandardOutput();
        if (TakeCompleted())
            deadline.setRemainingTime(ExifToolTimeoutMs()); // the tool is making progress
        if (const auto done = m_done.find(id); done != m_done.end()) {
            output = std::move(done->second);
            m_done.erase(done);
            return TExifRunResult::Ok;
        }
        if (std::find(m_queue.begin(), m_queue.end(), id) == m_queue.end() || m_process.state() != QProcess::Running)
            return TExifRunResult::Died;
        if (deadline.hasExpired()) {
            const bool guilty = m_queue.front() == id;
            qWarning() << "exiftool: killed after" << ExifToolTimeoutMs() << "ms without an answer";
            m_process.kill();
            m_process.waitForFinished(-1);
            return guilty ? TExifRunResult::TimedOut : TExifRunResult::Died;
        }
        m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

// ---- TExifBatchPool ----------------------------------------------------------

TExifBatchPool::TExifBatchPool()
    : m_maxProcesses(std::clamp(QThread::idealThreadCount(), 1, 2))
{
}

TExifBatchPool::~TExifBatchPool() = default;

int TExifBatchPool::ProcessCount() const
{
    return int(std::count_if(m_batches.begin(), m_batches.end(), [](const auto &batch) { return batch->Alive(); }));
}

qint64 TExifBatchPool::FirstProcessId() const
{
    for (const auto &batch : m_batches)
        if (batch->Alive())
            return batch->ProcessId();
    return 0;
}

TExifBatch *TExifBatchPool::StartBatch()
{
    auto batch = std::make_unique<TExifBatch>(m_tool);
    if (!batch->Alive())
        return nullptr;
    m_batches.push_back(std::move(batch));
    return m_batches.back().get();
}

TExifBatch *TExifBatchPool::LeastLoaded() const
{
    TExifBatch *least = nullptr;
    for (const auto &batch : m_batches)
        if (batch->Alive() && (!least || batch->InFlight() < least->InFlight()))
            least = batch.get();
    return least;
}

void TExifBatchPool::Drop(TExifBatch *batch)
{
    for (auto it = m_pending.begin(); it != m_pending.end();)
        it = it->Batch == batch ? m_pending.erase(it) : std::next(it);
    m_batches.erase(std::remove_if(m_batches.begin(), m_batches.end(),
                                   [batch](const auto &owned) { return owned.get() == batch; }),
                    m_batches.end());
}

void TExifBatchPool::TopUp()
{
    while (!m_announced.empty()) {
        TExifBatch *target = LeastLoaded();
        // A second process only once the first has work queued, a file waits
        // behind it and the job has many files.
        const bool manyFiles = m_runsInJob + int(m_announced.size()) >= kSecondProcessJobFiles;
        if ((!target || (target->InFlight() > 0 && manyFiles)) && int(m_batches.size()) < m_maxProcesses)
            if (TExifBatch *started = StartBatch())
                target = started;
        if (!target || target->InFlight() >= kQueuedPerProcess)
            return;
        const QString next = m_announced.front();
        m_announced.pop_front();
        if (m_pending.contains(next))
            continue;
        if (const int id = target->Submit(next))
            m_pending.insert(next, {target, id});
    }
}

void TExifBatchPool::Announce(const QStringList &arguments)
{
    // Each argument once, at its new place.
    const QSet<QString> moved(arguments.begin(), arguments.end());
    m_announced.erase(std::remove_if(m_announced.begin(), m_announced.end(),
                                     [&moved](const QString &argument) { return moved.contains(argument); }),
                      m_announced.end());
    m_announced.insert(m_announced.begin(), arguments.begin(), arguments.end());
}

void TExifBatchPool::Forget()
{
    m_runsInJob = 0;
    m_announced.clear();
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        it->Batch->Abandon(it->Id);
    m_pending.clear();
}

TExifRunResult TExifBatchPool::Run(const QString &tool, const QString &argument, QByteArray &output)
{
    if (tool != m_tool) {
        // What was queued in the other tool's processes goes with them; the
        // files announced are still to come (the tool is first known here,
        // after the scan has announced its first files).
        m_pending.clear();
        m_batches.clear();
        m_tool = tool;
    }
    if (const auto at = std::find(m_announced.begin(), m_announced.end(), argument); at != m_announced.end())
        m_announced.erase(at);
    ++m_runsInJob;
    if (!m_pending.contains(argument)) {
        TExifBatch *target = LeastLoaded();
        if (!target)
            target = StartBatch();
        const int id = target ? target->Submit(argument) : 0;
        if (!id)
            return TExifRunResult::Died;
        m_pending.insert(argument, {target, id});
    }
    // The other process works on the next files meanwhile.
    TopUp();
    const TPending pending = m_pending.take(argument);
    const TExifRunResult result = pending.Batch->Wait(pending.Id, output);
    if (result != TExifRunResult::Ok)
        Drop(pending.Batch); // a killed or dead process is started afresh next time
    // And both work while the caller stores this file.
    TopUp();
    return result;
}

} // namespace dd
