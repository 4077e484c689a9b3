#pragma once
// exiftool in its batch ("stay open") mode, for the thread that holds a
// TExifToolSession (the scanning worker).  Arguments are written to the
// tool's standard input one per line, each file followed by "-execute<n>";
// its output for the file ends with the line "{ready<n>}".
//
// Most of a scan's time is the tool's: a file at a time, with the worker and
// the tool waiting for each other at every file, leaves a core idle and pays
// two thread wake-ups per file, which a loaded machine makes slow.  So the
// session keeps a few requests queued ahead in each process (the files the
// worker said it will ask for next) and runs up to two processes, one per
// core; the second only for a job with many files.  Everything here runs on the session's thread.

#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace dd {

enum class TExifRunResult { Ok, NotStarted, Died, TimedOut };

// One batch process.
class TExifBatch {
public:
    explicit TExifBatch(const QString &tool);
    // Asks the process to leave; kills it when it does not.
    ~TExifBatch();
    TExifBatch(const TExifBatch &) = delete;
    TExifBatch &operator=(const TExifBatch &) = delete;

    const QString &Tool() const { return m_tool; }
    qint64 ProcessId() const { return m_process.processId(); }
    bool Alive() const { return m_started && m_process.state() == QProcess::Running; }
    // Requests written and not yet answered.
    int InFlight() const { return int(m_queue.size()); }

    // Writes the request for argument (one line, no line break); its number,
    // or 0 when the process is gone.
    int Submit(const QString &argument);
    // Waits for the output of request id.  Outputs of other wanted requests
    // that come first are kept for their own Wait.  When no output comes for
    // the time limit the process is killed: TimedOut when id itself was being
    // worked on, Died when it was still queued behind the request that hung
    // (or when the process ended).
    TExifRunResult Wait(int id, QByteArray &output);
    // The output of id will not be asked for; it is dropped when it comes.
    void Abandon(int id);

private:
    // Moves the outputs complete in m_received to m_done; true when one was.
    bool TakeCompleted();

    QString m_tool;
    QProcess m_process;
    bool m_started = false;
    int m_counter = 0;
    QByteArray m_received;
    std::deque<int> m_queue;        // requests in the order the tool answers them
    std::set<int> m_wanted;         // requests someone will Wait for
    std::map<int, QByteArray> m_done; // answered, not yet taken
};

// The processes of one session and the requests queued ahead in them.
class TExifBatchPool {
public:
    TExifBatchPool();
    ~TExifBatchPool();

    // Runs the tool on argument, through a request queued ahead when there is
    // one.  Died when no process could serve it (the caller then runs the
    // tool once on its own).
    TExifRunResult Run(const QString &tool, const QString &argument, QByteArray &output);
    // The arguments that will be asked for next, in order; they go before
    // those already announced (a sub-folder is scanned before the rest of its
    // parent).
    void Announce(const QStringList &arguments);
    // Nothing announced will be asked for any more: the job has ended.
    void Forget();
    qint64 FirstProcessId() const;
    // The batch processes running.
    int ProcessCount() const;

private:
    TExifBatch *StartBatch();
    TExifBatch *LeastLoaded() const;
    // Queues announced requests while a process has room.
    void TopUp();
    // Drops a process and what was queued in it.
    void Drop(TExifBatch *batch);

    struct TPending {
        TExifBatch *Batch;
        int Id;
    };
    QString m_tool;
    int m_maxProcesses;
    std::vector<std::unique_ptr<TExifBatch>> m_batches;
    std::deque<QString> m_announced;
    int m_runsInJob = 0; // runs since the last Forget
    QHash<QString, TPending> m_pending;
};

} // namespace dd
