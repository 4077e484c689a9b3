#pragma once
// The file box's worker: scans folders, files, playlists, the clipboard's
// files or every local file system, stores a record per accepted file and
// reports to the main thread by blocking calls.  It runs one job at a time;
// between jobs it sleeps until the file box resumes it.

#include <QStringList>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>

#include <sys/types.h>

namespace dd {

class TKwFileBox;
class TSRFichier;

class TThreadOpen : public QThread {
    Q_OBJECT
public:
    enum : quint8 { JobFiles = 0, JobFolder = 1, JobPlayList = 2, JobAll = 3, JobPaste = 4 };

    // Created idle; the thread starts at once and waits for a job.
    explicit TThreadOpen(TKwFileBox *box);
    // Lets the current job finish (the box has asked it to abort), then ends
    // the thread; keeps the main thread's events flowing meanwhile.
    ~TThreadOpen() override;

    // Main thread: hands over a job and wakes the worker.  The file box has
    // stopped any running job first.
    void Resume(quint8 job, const QStringList &paths);
    // Main thread: runs the worker's reports until the job handed over last
    // has ended (the file box has asked it to stop).
    void WaitForJobEnd();

    // Read by the main thread's handlers during the worker's reports.
    QString CurrentFolder() const { return m_currentFolder; }
    QString CurrentPath() const { return m_currentPath; }
    int FoundCount() const { return m_foundCount; }
    // Names of the running or last job that were left out because they are
    // not valid UTF-8 (each also reported and logged).
    int SkippedCount() const { return m_skippedCount; }

    // Wildcard match of a name against a mask ("*" and "?", letter case
    // ignored; "*.*" matches every name).
    static bool MatchesMask(const QString &mask, const QString &name);

protected:
    void run() override;

private:
    void RunJob(quint8 job, const QStringList &paths);
    // Scans the entries of pattern's folder that match its name part; returns
    // the number of file entries seen.
    int Scan(const QString &pattern, bool recurse);
    void ScanPlayList(const QString &fileName);
    // Adds the names in folder that match mask to names, in the order the
    // file system gives them; names that are not valid UTF-8 are left out
    // (and reported when reportSkipped).  False when the folder cannot be read.
    bool ListFolder(const QString &folder, const QString &mask, QStringList &names, bool reportSkipped);
    // The paths the scan of folder's names will come to, in order, for the
    // tool to work ahead: the names' own and, when the scan recurses, those in
    // the sub-folders it will enter.  One level down is enough: a folder's
    // scan looks ahead into its own sub-folders, and so the tool keeps working
    // while the scan goes from one folder to the next.
    QStringList LookAhead(const QString &folder, const QString &mask, const QStringList &names, bool recurse);
    // Tells the thread's exiftool session which of these files (absolute
    // paths, the others are left out) the job will read, in this order, so
    // that the tool works ahead.
    void AnnounceFiles(const QStringList &paths);
    // Counts, logs and reports a name that is left out.
    void SkipName(const QByteArray &encodedPath, const QString &shownPath);
    // Runs f on the main thread and waits for it.
    template <typename F>
    void OnMain(F &&f);
    // Main thread: runs the reports the worker waits for, and other events.
    void RunReports();

    TKwFileBox *m_box;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_jobEnded;
    bool m_pending = false;
    bool m_terminate = false;
    quint8 m_job = 0;
    QStringList m_paths;

    QString m_currentFolder;
    QString m_currentPath;
    int m_foundCount = 0;
    int m_skippedCount = 0;
    // Folders entered by the running job (device, inode), so that no folder
    // is scanned twice, whatever mounts or links lead back to it.
    std::set<std::pair<dev_t, ino_t>> m_visited;
    // Job 3 scans each file system on its own and does not cross into others.
    dev_t m_device = 0;
    bool m_stayOnDevice = false;
};

} // namespace dd
