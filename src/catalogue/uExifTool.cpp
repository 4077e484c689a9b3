#include "uExifTool.h"

#include "uCheck.h"
#include "uExifBatch.h"
#include "uFolders.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>
#include <mutex>
#include <optional>

namespace dd {

namespace {

std::mutex g_pathLock;
std::optional<QString> g_path;
std::atomic<int> g_timeoutMs{kDefaultExifToolTimeoutMs};
thread_local TExifToolSession *t_session = nullptr;

// A relative name that begins with "-" would read as an option; "./" keeps it
// a file name in both modes (and the same in both, so the outputs agree).
QString ToolArgument(const QString &fileName)
{
    if (fileName.startsWith(QLatin1Char('/')))
        return fileName;
    return QStringLiteral("./") + fileName;
}

// The batch mode reads one argument per line, and strips blanks at the start
// of a line; a name with a line break cannot be carried.
bool BatchCanCarry(const QString &argument)
{
    return !argument.contains(QLatin1Char('\n')) && !argument.contains(QLatin1Char('\r'));
}

TExifRunResult RunOneShot(const QString &tool, const QString &argument, QByteArray &output)
{
    QProcess process;
    process.setProgram(tool);
    process.setArguments({argument});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(ExifToolTimeoutMs()))
        return TExifRunResult::NotStarted;
    if (!process.waitForFinished(ExifToolTimeoutMs())) {
        process.kill();
        process.waitForFinished(-1);
        qWarning() << "exiftool: killed after" << ExifToolTimeoutMs() << "ms on" << argument;
        return TExifRunResult::TimedOut;
    }
    output = process.readAllStandardOutput();
    return TExifRunResult::Ok;
}

} // namespace

QStringList SplitToolOutput(const QByteArray &output)
{
    QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

QString DefaultExifToolPath()
{
    const QString shared = WithTrailingSlash(SharedDataFolder()) + QStringLiteral("Vantrel/Exif/exiftool");
    if (QFileInfo(shared).isFile())
        return shared;
    return QStandardPaths::findExecutable(QStringLiteral("exiftool"));
}

int ExifToolTimeoutMs()
{
    return g_timeoutMs.load();
}

void SetExifToolTimeoutMs(int ms)
{
    g_timeoutMs.store(ms);
}

QString ExifToolPath()
{
    {
        std::lock_guard lock(g_pathLock);
        if (g_path)
            return *g_path;
    }
    // Looked up outside the lock: it touches the file system.
    const QString found = DefaultExifToolPath();
    std::lock_guard lock(g_pathLock);
    if (!g_path)
        g_path = found;
    return *g_path;
}

void SetExifToolPath(const QString &path)
{
    std::lock_guard lock(g_pathLock);
    g_path = path;
}

TExifToolSession::TExifToolSession()
    : m_previous(t_session)
    , m_pool(std::make_unique<TExifBatchPool>())
{
    t_session = this;
}

TExifToolSession::~TExifToolSession()
{
    m_pool.reset();
    // On another thread the chain of sessions is that thread's: left alone.
    DD_CHECK(t_session == this, return);
    t_session = m_previous;
}

TExifToolSession *TExifToolSession::Current()
{
    return t_session;
}

void TExifToolSession::Announce(const QStringList &fileNames)
{
    QStringList arguments;
    for (const QString &fileName : fileNames)
        if (const QString argument = ToolArgument(fileName); BatchCanCarry(argument))
            arguments << argument;
    m_pool->Announce(arguments);
}

void TExifToolSession::Forget()
{
    m_pool->Forget();
}

qint64 TExifToolSession::BatchProcessId() const
{
    return m_pool->FirstProcessId();
}

bool RunExifTool(const QString &fileName, QStringList &lines)
{
    const QString tool = ExifToolPath();
    if (tool.isEmpty())
        return false;
    const QString argument = ToolArgument(fileName);
    QByteArray output;
    TExifRunResult result = TExifRunResult::Died;
    if (TExifToolSession *session = TExifToolSession::Current(); session && BatchCanCarry(argument))
        result = session->Pool().Run(tool, argument, output);
    if (result == TExifRunResult::Died)
        result = RunOneShot(tool, argument, output);
    switch (result) {
    case TExifRunResult::Ok:
        lines = SplitToolOutput(output);
        return true;
    case TExifRunResult::TimedOut: // killed: what it printed is not the file's listing
    case TExifRunResult::NotStarted:
    case TExifRunResult::Died:
        break;
    }
    return false;
}

} // namespace dd
