/*
 * Keeps a process-wide run log. Every line goes into an in-memory list under one lock, and Flush
 * writes whatever the file does not hold yet, opening the file when needed. The written counter
 * and the truncated flag let a failed open or write be retried on the next line, and the whole run
 * is rewritten after a failed write. OpenLog resets the state and must come first for WriteLog
 * lines to be kept; CloseLog writes the closing lines and drops the file handle.
 */
#include "uLog.h"

#include "uFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>
#include <memory>
#include <mutex>

namespace dd {

namespace {

const char *const kTitle = "*** Log file for DoDidove ***";
const char *const kSeparator =
    "{-----------------------------------------------------------------------------}";

struct TLogState {
    // Recursive because WriteSeparator locks again while OpenLog or CloseLog already holds it.
    std::recursive_mutex lock;
    bool open = false;
    QString fileName;
    QStringList lines;
    qsizetype written = 0;       // lines already in the file
    bool truncated = false;      // the file was emptied for this run
    bool failureReported = false;
    std::unique_ptr<QFile> file;
};

TLogState &State()
{
    // Built on first use, so the state exists before any log call.
    static TLogState state;
    return state;
}

// Writes the pending lines; a failure leaves them pending for the next call.
void Flush(TLogState &s)
{
    // With nothing pending, no open is tried.
    if (s.written >= s.lines.size())
        return;
    if (!s.file || !s.file->isOpen()) {
        s.file = std::make_unique<QFile>(s.fileName);
        // The first successful open of a run empties the file, later ones
        // (after a failure) append.
        const QIODevice::OpenMode mode = s.truncated ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
        if (!s.file->open(mode)) {
            if (!s.failureReported) {
                s.failureReported = true;
                std::fprintf(stderr, "DoDidove: cannot write the log file %s: %s\n",
                             qPrintable(s.fileName), qPrintable(s.file->errorString()));
            }
            // Dropping the handle makes the next call try the open again.
            s.file.reset();
            return;
        }
        // After the emptying open every line of the run counts as pending, so earlier lines are
        // written again in full.
        if (!s.truncated) {
            s.truncated = true;
            s.written = 0;
        }
    }
    QByteArray bytes;
    for (qsizetype i = s.written; i < s.lines.size(); ++i) {
        bytes += s.lines[i].toUtf8();
        bytes += '\n';
    }
    if (s.file->write(bytes) != bytes.size() || !s.file->flush()) {
        if (!s.failureReported) {
            s.failureReported = true;
            std::fprintf(stderr, "DoDidove: cannot write the log file %s: %s\n", qPrintable(s.fileName),
                         qPrintable(s.file->errorString()));
        }
        // A partial write would be repeated in full: reopen and rewrite all.
        s.file.reset();
        s.truncated = false;
        s.written = 0;
        return;
    }
    s.written = s.lines.size();
}

void Append(TLogState &s, const QString &text)
{
    s.lines.append(text);
    Flush(s);
}

void WriteSeparator(TLogState &s)
{
    std::lock_guard guard(s.lock);
    // The empty line comes before the separator.
    Append(s, QString());
    Append(s, QString::fromLatin1(kSeparator));
}

} // namespace

QString DefaultLogFileName()
{
    return WithTrailingSlash(PerUserStateFolder()) + QStringLiteral("dodidove/DoDidove.txt");
}

QString LogTimeStamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    return locale.toString(now.date(), QLocale::LongFormat) + QStringLiteral(" at ")
           + locale.toString(now.time(), QLocale::LongFormat);
}

void OpenLog(const QString &fileName)
{
    TLogState &s = State();
    std::lock_guard guard(s.lock);
    s.file.reset();
    s.open = true;
    s.fileName = fileName;
    s.lines.clear();
    s.written = 0;
    s.truncated = false;
    s.failureReported = false;
    // The folder is created before the first write; if that fails, Flush reports the error and
    // keeps the lines pending.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    WriteSeparator(s);
    Append(s, QString::fromLatin1(kTitle));
    Append(s, QStringLiteral("Started on ") + LogTimeStamp());
}

void WriteLog(const QString &text)
{
    TLogState &s = State();
    std::lock_guard guard(s.lock);
    if (s.open)
        Append(s, text);
}

void CloseLog()
{
    TLogState &s = State();
    std::lock_guard guard(s.lock);
    if (!s.open)
        return;
    WriteSeparator(s);
    Append(s, QString::fromLatin1(kTitle));
    Append(s, QStringLiteral("Terminated at ") + LogTimeStamp());
    // The handle is closed after the final lines; a later OpenLog empties the file again.
    s.file.reset();
    s.open = false;
}

bool LogIsOpen()
{
    TLogState &s = State();
    std::lock_guard guard(s.lock);
    return s.open;
}

QString LogFileName()
{
    TLogState &s = State();
    std::lock_guard guard(s.lock);
    return s.fileName;
}

QStringList LogLines()
{
    TLogState &s = State();
    std::lock_guard guard(s.lock);
    // Returned by value while the lock is held.
    return s.lines;
}

} // namespace dd
