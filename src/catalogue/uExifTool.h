#pragma once
// Running exiftool.  The tool is always started with an argument vector,
// never through a shell, so any file name reaches it intact.  A thread that
// holds a TExifToolSession keeps one exiftool process in its batch ("stay
// open") mode and feeds it one file at a time; the lines it returns for a
// file are those of a one-shot run.  Threads without a session, names the
// batch mode cannot carry (a line break in the name) and a batch process that
// died use a one-shot run.  A run longer than ExifToolTimeoutMs() (20 seconds
// unless changed) is killed (logged) and counts as a run that did not happen.

#include <QString>
#include <QStringList>
#include <memory>

namespace dd {

constexpr int kDefaultExifToolTimeoutMs = 20000;
int ExifToolTimeoutMs();
void SetExifToolTimeoutMs(int ms);

// The tool's path: the value set by SetExifToolPath, or DefaultExifToolPath()
// while nothing was set.  An empty path means "do not run".  Any thread.
QString ExifToolPath();
void SetExifToolPath(const QString &path);
// The shared data folder's "Vantrel/Exif/exiftool" when that file exists,
// else the exiftool found on the PATH, else empty.
QString DefaultExifToolPath();

// Runs the tool on fileName.  Answers false, lines unchanged, when the path is
// empty, the tool cannot start or it was killed after the time limit.
// Otherwise lines become the tool's standard output split into lines and the
// answer is true.  Standard error is discarded.  Any thread; each run uses its own
// buffers.
bool RunExifTool(const QString &fileName, QStringList &lines);

class TExifBatchPool;

// Gives the creating thread batch-mode exiftool processes for as long as the
// session lives (started at the first run): one, and a second on a machine
// with two cores or more once a job has many files.  Sessions nest; each must
// be destroyed on the thread that created it.
class TExifToolSession {
public:
    TExifToolSession();
    ~TExifToolSession();
    TExifToolSession(const TExifToolSession &) = delete;
    TExifToolSession &operator=(const TExifToolSession &) = delete;

    // The session of the calling thread, or null.
    static TExifToolSession *Current();
    // The files this thread will run the tool on next, in that order: their
    // requests are queued ahead, so the tool works while the thread does
    // something else.  They go before files announced earlier and not run
    // yet.  A file announced and never run only costs a run of the tool.
    void Announce(const QStringList &fileNames);
    // Drops what was announced and not run yet (at the end of a job).
    void Forget();
    // The process id of the first running batch process, or 0.
    qint64 BatchProcessId() const;
    TExifBatchPool &Pool() { return *m_pool; }

private:
    TExifToolSession *m_previous;
    std::unique_ptr<TExifBatchPool> m_pool;
};

// The tool's output (UTF-8) as lines.
QStringList SplitToolOutput(const QByteArray &output);

} // namespace dd
