#include "uShell.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSaveFile>
#include <QStorageInfo>
#include <QUrl>
#include <QtDebug>
#include <algorithm>
#include <sys/statvfs.h>

namespace dd {

namespace {

const QString kCopiedFilesFormat = QStringLiteral("x-special/gnome-copied-files");

// The nearest existing folder or file on the way from path up to the root,
// absolute; empty when even the root cannot be reached (an empty path).
QString nearestExisting(const QString &path)
{
    if (path.isEmpty())
        return {};
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (;;) {
        if (QFileInfo::exists(current))
            return current;
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current)
            return {};
        current = parent;
    }
}

void openFolderOf(const QString &absolutePath)
{
    const QString folder = QFileInfo(absolutePath).absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        qWarning() << "Cannot open the folder" << folder;
}

// The trash keeps, next to each trashed file, a ".trashinfo" whose Path line
// says where to restore it; the format requires that path URL-escaped.  Some
// Qt versions write it raw, which breaks restoring any name with "%" and
// cuts the file in two for a name with a line break.  Rewrite the line
// escaped when it was written raw (the absolute source path, or its tail
// relative to the top of its file system).
void escapeTrashInfoPath(const QString &sourcePath, const QString &trashedPath)
{
    const QFileInfo trashed(trashedPath);
    const QDir filesDir = trashed.absoluteDir();
    if (filesDir.dirName() != QLatin1String("files"))
        return;
    const QString infoPath = QDir(filesDir.absolutePath() + QStringLiteral("/../info"))
                                 .absoluteFilePath(trashed.fileName() + QStringLiteral(".trashinfo"));
    QFile infoFile(infoPath);
    if (!infoFile.open(QIODevice::ReadOnly))
        return;
    const QByteArray info = infoFile.readAll();
    infoFile.close();
    const QByteArray pathKey = "\nPath=";
    const QByteArray dateKey = "\nDeletionDate=";
    const qsizetype pathAt = info.indexOf(pathKey);
    const qsizetype dateAt = info.lastIndexOf(dateKey);
    if (pathAt < 0 || dateAt < pathAt)
        return;
    const qsizetype valueAt = pathAt + pathKey.size();
    const QByteArray written = info.mid(valueAt, dateAt - valueAt);
    const QByteArray source = sourcePath.toUtf8();
    if (written.isEmpty() || !(written == source || source.endsWith('/' + written)))
        return;
    const QByteArray escaped = QUrl::toPercentEncoding(QString::fromUtf8(written), "/");
    if (escaped == written)
        return;
    const QByteArray repaired = info.left(valueAt) + escaped + info.mid(dateAt);
    QSaveFile out(infoPath); // replaced whole or not at all
    if (!out.open(QIODevice::WriteOnly) || out.write(repaired) != repaired.size() || !out.commit())
        qWarning() << "Cannot rewrite" << infoPath << out.errorString();
}

} // namespace

bool OpenUrl(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return false;
    QUrl url(trimmed, QUrl::TolerantMode);
    if (url.scheme().isEmpty() || !url.isValid()) {
        if (trimmed.contains(u'@') && !trimmed.contains(u'/'))
            url = QUrl(QStringLiteral("mailto:") + trimmed, QUrl::TolerantMode);
        else
            url = QUrl::fromUserInput(trimmed);
    }
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

bool ShowInFileManager(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(absolute);
        return true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
    // Starting a file manager may take a while: wait for its answer in the
    // event loop rather than freezing the window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp,
                     [watcher, absolute](QDBusPendingCallWatcher *) {
                         if (watcher->isError())
                             openFolderOf(absolute);
                         watcher->deleteLater();
                     });
    return true;
}

bool MoveToTrash(const QString &path, QString *errorText)
{
    auto fail = [errorText](const QString &reason) {
        if (errorText)
            *errorText = reason;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("No file name given"));
    const QFileInfo info(path);
    // exists() follows links; a dangling link is still something to remove.
    if (!info.exists() && !info.isSymLink())
        return fail(QStringLiteral("The file does not exist: %1").arg(path));
    const QString absolute = info.absoluteFilePath();
    // Qt picks the trash by the file system of the data folder; a data folder
    // that does not exist yet sends the file to "files/" and "info/" in the
    // current folder.  Make sure it exists.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile file(path);
    if (!file.moveToTrash())
        return fail(QStringLiteral("Cannot move %1 to the trash: %2").arg(path, file.errorString()));
    escapeTrashInfoPath(absolute, file.fileName()); // fileName() is now the place in the trash
    return true;
}

std::unique_ptr<QMimeData> MakeFileListMimeData(const QStringList &files, bool cut)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    QByteArray copied = cut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
    QStringList plain;
    for (const QString &file : files) {
        const QString absolute = QFileInfo(file).absoluteFilePath();
        const QUrl url = QUrl::fromLocalFile(absolute);
        urls << url;
        copied += '\n' + url.toEncoded();
        plain << absolute;
    }
    data->setUrls(urls);
    data->setData(kCopiedFilesFormat, copied);
    data->setText(plain.join(u'\n'));
    return data;
}

QStringList FileListMimeFormats()
{
    return MakeFileListMimeData({QStringLiteral("/")})->formats();
}

QStringList FileListFromMimeData(const QMimeData *data)
{
    if (!data)
        return {};
    QList<QUrl> urls;
    if (data->hasUrls()) {
        urls = data->urls();
    } else if (data->hasFormat(kCopiedFilesFormat)) {
        const QList<QByteArray> lines = data->data(kCopiedFilesFormat).split('\n');
        // The first line is the operation ("copy" or "cut").
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (!line.isEmpty())
                urls << QUrl::fromEncoded(line);
        }
    }
    // Only absolute names, cleaned: "file:name" has no folder to be read
    // from, and "file:////a/../b" names the file "/b" (the catalogue knows a
    // file by its exact path).
    QStringList files;
    for (const QUrl &url : urls) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (path.startsWith(QLatin1Char('/')))
            files << QDir::cleanPath(path);
    }
    return files;
}

bool WriteClipboardFiles(const QStringList &files, bool cut)
{
    if (files.isEmpty())
        return false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setMimeData(MakeFileListMimeData(files, cut).release()); // the clipboard owns it
    return true;
}

QStringList ReadClipboardFiles()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return {};
    return FileListFromMimeData(clipboard->mimeData());
}

bool IsLocalRealVolume(const QByteArray &fileSystemType, const QByteArray &device)
{
    static const QByteArrayList excluded = {
        // pseudo and memory file systems
        "proc", "sysfs", "tmpfs", "devtmpfs", "devpts", "ramfs", "rootfs", "cgroup", "cgroup2",
        "securityfs", "pstore", "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs",
        "bpf", "autofs", "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs", "selinuxfs", "nfsd",
        // container and live-system layers: their content is that of other mounts
        "overlay", "aufs",
        // network
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs", "davfs",
        // read-only images (snaps, live media, optical discs)
        "squashfs", "erofs", "cramfs", "iso9660", "udf"};
    if (fileSystemType.isEmpty() || device.isEmpty())
        return false;
    // fuse.<driver> mounts are user-space views (sshfs, rclone, gvfs, portals);
    // a plain "fuse" type tells nothing of what lies behind it.
    if (fileSystemType == "fuse" || fileSystemType.startsWith("fuse."))
        return false;
    return !excluded.contains(fileSystemType);
}

QStringList LocalVolumes()
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        if (IsLocalRealVolume(volume.fileSystemType(), volume.device()))
            roots << volume.rootPath();
    }
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    return roots;
}

quint32 VolumeId(const QString &path)
{
    const QString existing = nearestExisting(path);
    if (existing.isEmpty())
        return 0;
    struct statvfs facts {};
    if (statvfs(QFile::encodeName(existing).constData(), &facts) != 0)
        return 0;
    const auto fsid = static_cast<unsigned long long>(facts.f_fsid);
    return static_cast<quint32>(fsid ^ (fsid >> 32));
}

QString MountPointOf(const QString &path)
{
    const QString existing = nearestExisting(path);
    if (existing.isEmpty())
        return {};
    const QStorageInfo storage(existing);
    if (!storage.isValid())
        return {};
    return storage.rootPath();
}

} // namespace dd
