#include "uExifTool.h"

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

enum class RunResult { Ok, NotStarted, Died, TimedOut };

RunResult RunOneShot(const QString &tool, const QString &argument, QByteArray &output)
{
    QProcess process;
    process.setProgram(tool);
    process.setArguments({argument});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(ExifToolTimeoutMs()))
        return RunResult::NotStarted;
    if (!process.waitForFinished(ExifToolTimeoutMs())) {
        process.kill();
        process.waitForFinished(-1);
        qWarning() << "exiftool: killed after" << ExifToolTimeoutMs() << "ms on" << argument;
        return RunResult::TimedOut;
    }
    output = process.readAllStandardOutput();
    return RunResult::Ok;
}

} // namespace

// One exiftool process in batch mode: arguments are written to its standard
// input one per line, each file followed by "-execute<n>"; its output for the
// file ends with the line "{ready<n>}".
class TExifBatch {
public:
    explicit TExifBatch(const QString &tool)
        : m_tool(tool)
    {
        m_process.setProgram(tool);
        m_process.setArguments({QStringLiteral("-stay_open"), QStringLiteral("True"), QStringLiteral("-@"),
                                QStringLiteral("-")});
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        m_started = m_process.waitForStarted(ExifToolTimeoutMs());
    }

    ~TExifBatch()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Ask it to leave; kill it when it does not.
        m_process.write("-stay_open\nFalse\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(2000)) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }

    const QString &Tool() const { return m_tool; }
    qint64 ProcessId() const { return m_process.processId(); }
    bool Alive() const { return m_started && m_process.state() == QProcess::Running; }

    RunResult Run(const QString &argument, QByteArray &output)
    {
        if (!Alive())
            return RunResult::Died;
        const QByteArray marker = "{ready" + QByteArray::number(++m_counter) + "}\n";
        QByteArray command = QFile::encodeName(argument) + "\n-execute" + QByteArray::number(m_counter) + "\n";
        if (m_process.write(command) != command.size())
            return RunResult::Died;
        QDeadlineTimer deadline(ExifToolTimeoutMs());
        QByteArray received;
        for (;;) {
            received += m_process.readAllStandardOutput();
            // The marker stands on a line of its own.
            const qsizetype at = received.indexOf(marker);
            if (at >= 0 && (at == 0 || received[at - 1] == '\n')) {
                output = received.left(at);
                return RunResult::Ok;
            }
            if (m_process.state() != QProcess::Running)
                return RunResult::Died;
            if (deadline.hasExpired()) {
                qWarning() << "exiftool: killed after" << ExifToolTimeoutMs() << "ms on" << argument;
                m_process.kill();
                m_process.waitForFinished(-1);
                return RunResult::TimedOut;
            }
            m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
    }

private:
    QString m_tool;
    QProcess m_process;
    bool m_started = false;
    int m_counter = 0;
};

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
{
    t_session = this;
}

TExifToolSession::~TExifToolSession()
{
    m_batch.reset();
    t_session = m_previous;
}

TExifToolSession *TExifToolSession::Current()
{
    return t_session;
}

TExifBatch *TExifToolSession::Batch(const QString &toolPath)
{
    if (m_batch && (m_batch->Tool() != toolPath || !m_batch->Alive()))
        m_batch.reset();
    if (!m_batch) {
        m_batch = std::make_unique<TExifBatch>(toolPath);
        if (!m_batch->Alive()) {
            m_batch.reset();
            return nullptr;
        }
    }
    return m_batch.get();
}

qint64 TExifToolSession::BatchProcessId() const
{
    return m_batch && m_batch->Alive() ? m_batch->ProcessId() : 0;
}

void TExifToolSession::DropBatch()
{
    m_batch.reset();
}

bool RunExifTool(const QString &fileName, QStringList &lines)
{
    const QString tool = ExifToolPath();
    if (tool.isEmpty())
        return false;
    const QString argument = ToolArgument(fileName);
    QByteArray output;
    RunResult result = RunResult::Died;
    if (TExifToolSession *session = TExifToolSession::Current(); session && BatchCanCarry(argument)) {
        if (TExifBatch *batch = session->Batch(tool)) {
            result = batch->Run(argument, output);
            if (result != RunResult::Ok)
                session->DropBatch(); // a killed or dead process is started afresh next time
        }
    }
    if (result == RunResult::Died)
        result = RunOneShot(tool, argument, output);
    switch (result) {
    case RunResult::Ok:
        lines = SplitToolOutput(output);
        return true;
    case RunResult::TimedOut: // killed: what it printed is not the file's listing
    case RunResult::NotStarted:
    case RunResult::Died:
        break;
    }
    return false;
}

} // namespace dd
