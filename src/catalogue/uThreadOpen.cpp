#include "uThreadOpen.h"

#include "uExifTool.h"
#include "uKwFileBox.h"
#include "uPlayList.h"
#include "uSRFichier.h"
#include "uShell.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <chrono>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace dd {

namespace {

// Longest clipboard name taken; longer ones are skipped.
constexpr int kMaxPastedName = 65530;

bool HasWildcard(const QString &mask)
{
    return mask.contains(QLatin1Char('*')) || mask.contains(QLatin1Char('?'));
}

bool MatchFrom(const QString &mask, qsizetype m, const QString &name, qsizetype n)
{
    // Iterative glob with one backtrack point for the last "*".
    qsizetype starMask = -1, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == QLatin1Char('?') || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starMask = m++;
            starName = n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

// A name read from a directory that is not valid UTF-8 has no exact text
// form: it could be neither stored nor opened again.
bool DecodeName(const char *raw, QString &name)
{
    const QByteArray bytes(raw);
    name = QFile::decodeName(bytes);
    return QFile::encodeName(name) == bytes;
}

} // namespace

TThreadOpen::TThreadOpen(TKwFileBox *box)
    : m_box(box)
{
    start();
}

TThreadOpen::~TThreadOpen()
{
    {
        std::lock_guard lock(m_lock);
        m_terminate = true;
    }
    m_wake.notify_all();
    // The worker may be waiting for the main thread in one of its reports.
    while (!wait(10))
        RunReports();
}

void TThreadOpen::RunReports()
{
    // The reports are calls queued to the box.  Under the GLib event
    // dispatcher a nested processEvents does not deliver the calls that were
    // already queued behind the event being handled (an abort run from a
    // queued call, as a menu or a script may run it): they are sent here
    // directly, or the worker and this wait would wait for each other for ever.
    QCoreApplication::sendPostedEvents(m_box, QEvent::MetaCall);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TThreadOpen::WaitForJobEnd()
{
    while (m_box->Busy()) {
        RunReports();
        // Woken at the job's end; a report posted meanwhile waits this long.
        std::unique_lock lock(m_lock);
        m_jobEnded.wait_for(lock, std::chrono::milliseconds(5), [this] { return !m_box->Busy(); });
    }
}

bool TThreadOpen::MatchesMask(const QString &mask, const QString &name)
{
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return true;
    return MatchFrom(mask, 0, name, 0);
}

void TThreadOpen::Resume(quint8 job, const QStringList &paths)
{
    {
        std::lock_guard lock(m_lock);
        m_job = job;
        m_paths = paths;
        m_pending = true;
        m_box->JobHandedOver();
    }
    m_wake.notify_all();
}

template <typename F>
void TThreadOpen::OnMain(F &&f)
{
    QMetaObject::invokeMethod(
        m_box, [box = m_box, &f] { box->RunReport(f); }, Qt::BlockingQueuedConnection);
}

void TThreadOpen::run()
{
    // One exiftool process in batch mode serves every job of this worker.
    TExifToolSession exifSession;
    for (;;) {
        quint8 job;
        QStringList paths;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_pending || m_terminate; });
            if (m_terminate)
                break;
            m_pending = false;
            job = m_job;
            paths = m_paths;
        }
        m_box->BeginJob();
        m_foundCount = 0;
        m_skippedCount = 0;
        OnMain([box = m_box] {
            if (box->OnOpenStart)
                box->OnOpenStart();
        });
        try {
            RunJob(job, paths);
        } catch (const std::exception &error) {
            qWarning() << "scan: job" << job << "ended by an error:" << error.what();
        }
        m_visited.clear();
        exifSession.Forget();
        {
            // A job handed over meanwhile (from a report handler) keeps it busy.
            std::lock_guard lock(m_lock);
            m_box->EndJob(m_pending);
        }
        m_jobEnded.notify_all();
        OnMain([box = m_box] {
            if (box->OnOpenEnd)
                box->OnOpenEnd();
        });
    }
}

void TThreadOpen::RunJob(quint8 job, const QStringList &paths)
{
    m_stayOnDevice = false;
    switch (job) {
    case JobFiles:
        AnnounceFiles(paths);
        for (const QString &path : paths) {
            if (m_box->Aborting())
                break;
            m_foundCount += Scan(path, false);
        }
        break;
    case JobFolder:
        if (!paths.isEmpty() && !paths.first().isEmpty()) {
            QString folder = paths.first();
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            m_foundCount += Scan(folder + QStringLiteral("*.*"), true);
        }
        break;
    case JobPlayList:
        if (!paths.isEmpty())
            ScanPlayList(paths.first());
        break;
    case JobAll:
        m_stayOnDevice = true;
        for (const QString &volume : LocalVolumes()) {
            if (m_box->Aborting())
                break;
            struct stat info {};
            if (stat(QFile::encodeName(volume).constData(), &info) != 0)
                continue;
            m_device = info.st_dev;
            QString root = volume;
            if (!root.endsWith(QLatin1Char('/')))
                root += QLatin1Char('/');
            m_foundCount += Scan(root + QStringLiteral("*.*"), true);
        }
        break;
    case JobPaste: {
        // The names handed over (dropped on the window, given on the command
        // line), or else the clipboard's.
        QStringList names = paths;
        if (names.isEmpty())
            OnMain([&names] { names = ReadClipboardFiles(); });
        for (const QString &name : names) {
            if (m_box->Aborting())
                break;
            if (name.size() > kMaxPastedName || name.isEmpty())
                continue;
            QString pattern = name;
            while (pattern.size() > 1 && pattern.endsWith(QLatin1Char('/')))
                pattern.chop(1);
            m_foundCount += Scan(pattern, true);
        }
        break;
    }
    default:
        break;
    }
}

void TThreadOpen::SkipName(const QByteArray &encodedPath, const QString &shownPath)
{
    ++m_skippedCount;
    qWarning().noquote() << "scan: skipped a name that is not valid UTF-8:"
                         << QString::fromLatin1(encodedPath.toPercentEncoding("/ "));
    OnMain([box = m_box, shownPath] {
        if (box->OnOpenNameSkipped)
            box->OnOpenNameSkipped(shownPath);
    });
}

void TThreadOpen::AnnounceFiles(const QStringList &paths)
{
    TExifToolSession *session = TExifToolSession::Current();
    if (!session)
        return;
    // The files among paths that the job will read, in its order.
    QStringList reads;
    for (const QString &path : paths) {
        if (m_box->Aborting())
            return;
        TDirEntry entry;
        if (!path.startsWith(QLatin1Char('/')) || !ReadDirEntry(path, entry) || (entry.Attributes & kAttrDirectory))
            continue;
        if (m_box->OnOpenTestExtension && !m_box->OnOpenTestExtension(ExtractExtension(entry.Name).toLower()))
            continue;
        if (m_box->NeedsMetadata(path))
            reads << path;
    }
    session->Announce(reads);
}

void TThreadOpen::ScanPlayList(const QString &fileName)
{
    QStringList lines;
    if (!ReadPlayList(fileName, lines)) {
        qWarning() << "scan: cannot read the playlist" << fileName;
        return;
    }
    // A relative line names a file beside the playlist.
    const QString base = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
    QStringList patterns;
    for (const QString &line : lines)
        patterns << (line.startsWith(QLatin1Char('/')) ? line : base + line);
    AnnounceFiles(patterns); // a pattern with wildcards is announced by its scan
    for (const QString &pattern : patterns) {
        if (m_box->Aborting())
            break;
        m_foundCount += Scan(pattern, false);
    }
}

bool TThreadOpen::ListFolder(const QString &folder, const QString &mask, QStringList &names, bool reportSkipped)
{
    const QByteArray encodedFolder = QFile::encodeName(folder.isEmpty() ? QStringLiteral("./") : folder);
    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(encodedFolder.constData()), closedir);
    if (!dir)
        return false;
    while (const dirent *entry = readdir(dir.get())) {
        QString name;
        if (!DecodeName(entry->d_name, name)) {
            if (reportSkipped)
                SkipName(encodedFolder + entry->d_name, folder + name);
            continue;
        }
        if (MatchesMask(mask, name))
            names << name;
    }
    return true;
}

QStringList TThreadOpen::LookAhead(const QString &folder, const QString &mask, const QStringList &names, bool recurse)
{
    QStringList paths;
    for (const QString &name : names) {
        if (m_box->Aborting())
            break;
        const QString path = folder + name;
        struct stat info {};
        if (!recurse || name == QLatin1String(".") || name == QLatin1String("..")
            || lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            paths << path;
            continue;
        }
        // The sub-folders Scan will enter (links to folders are not).
        if ((m_stayOnDevice && info.st_dev != m_device) || m_visited.count({info.st_dev, info.st_ino}))
            continue;
        const QString subMask = name == mask ? QStringLiteral("*.*") : mask;
        QStringList subNames;
        if (!HasWildcard(subMask) || !ListFolder(path + QLatin1Char('/'), subMask, subNames, false))
            continue;
        for (const QString &subName : subNames)
            paths << path + QLatin1Char('/') + subName;
    }
    return paths;
}

int TThreadOpen::Scan(const QString &pattern, bool recurse)
{
    if (m_box->Aborting())
        return 0;
    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
    const QString folder = pattern.left(slash + 1);
    const QString mask = pattern.mid(slash + 1);

    // The entries of the folder that match the mask, in the order the file
    // system gives them.  A mask without wildcards names one entry.
    QStringList names;
    if (mask.isEmpty()) {
        return 0;
    } else if (!HasWildcard(mask)) {
        struct stat info {};
        if (lstat(QFile::encodeName(folder + mask).constData(), &info) != 0)
            return 0;
        names << mask;
    } else if (!ListFolder(folder, mask, names, true)) {
        qWarning() << "scan: cannot read the folder" << folder;
        return 0;
    }

    if (const QStringList ahead = LookAhead(folder, mask, names, recurse); ahead.size() > 1)
        AnnounceFiles(ahead);

    m_currentFolder = folder;
    if (recurse)
        OnMain([box = m_box, folder] {
            if (box->OnOpenFolderFound)
                box->OnOpenFolderFound(folder);
        });

    int count = 0;
    for (const QString &name : names) {
        if (m_box->Aborting())
            break;
        const QString path = folder + name;
        TDirEntry entry;
        if (!ReadDirEntry(QFile::encodeName(folder.isEmpty() ? QStringLiteral("./") + name : path), name, entry))
            continue;
        if (entry.Attributes & kAttrDirectory) {
            // Symbolic links to folders are never followed, so a link loop ends.
            if (!recurse || name == QLatin1String(".") || name == QLatin1String("..")
                || (entry.Attributes & kAttrReparsePoint))
                continue;
            struct stat info {};
            if (stat(QFile::encodeName(path).constData(), &info) != 0)
                continue;
            if (m_stayOnDevice && info.st_dev != m_device)
                continue;
            if (!m_visited.insert({info.st_dev, info.st_ino}).second)
                continue;
            if (name == mask)
                count += Scan(path + QStringLiteral("/*.*"), true);
            else
                count += Scan(path + QLatin1Char('/') + mask, true);
            continue;
        }
        ++count;
        const QString extension = ExtractExtension(name).toLower();
        if (m_box->OnOpenTestExtension && !m_box->OnOpenTestExtension(extension))
            continue;
        if (m_box->Aborting())
            break;
        m_currentPath = path;
        std::unique_ptr<TSRFichier> record = m_box->CreateItem(path);
        if (m_box->AddFile(record.get()) == TAddResult::Vanished)
            continue;
        TSRFichier *reported = record.get();
        OnMain([box = m_box, reported] {
            if (box->OnOpenFileFound)
                box->OnOpenFileFound(reported);
        });
    }
    return count;
}

} // namespace dd
