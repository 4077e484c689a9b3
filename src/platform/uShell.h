#pragma once
// What the program asks of the desktop: opening addresses, showing a file in
// the file manager, the trash, the clipboard's file lists, and the mounted
// file systems ("drives") with their ids.
//
// Unless stated otherwise these run on the main thread (they use the GUI
// application's clipboard and desktop services).  The volume functions may
// run on any thread.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

class QMimeData;

namespace dd {

// Opens a web or mail address with the desktop's handler.  An address
// without a scheme is read as a mail address when it holds an "@" and no
// "/", as a web address otherwise ("www.example.org").  False when the
// address is empty or invalid, or the desktop could not open it.
bool OpenUrl(const QString &address);

// Opens the desktop file manager on the folder of path with path selected
// (the FileManager1 D-Bus service); when that service is missing or fails,
// opens the folder itself.  Returns at once (the D-Bus answer is awaited in
// the event loop); false only when path is empty.
bool ShowInFileManager(const QString &path);

// Moves a file or folder to the desktop's trash, where it can be restored
// from.  False, with the reason in *errorText when given, when it is missing
// or cannot be moved; the file is then left where it was.
bool MoveToTrash(const QString &path, QString *errorText = nullptr);

// A file list as the desktop passes it on the clipboard and by drag and drop:
// text/uri-list, x-special/gnome-copied-files ("copy" or "cut") and the paths
// as plain text.  The caller owns the result.
std::unique_ptr<QMimeData> MakeFileListMimeData(const QStringList &files, bool cut = false);
// The formats MakeFileListMimeData fills, in its order.
QStringList FileListMimeFormats();
// The local files of a clipboard or drop payload (uri-list or the file
// managers' copied-files format) as clean absolute paths; a relative name
// is left out, and plain text does not count as a file list.
QStringList FileListFromMimeData(const QMimeData *data);
// Puts a file list on the clipboard; false when the list is empty (the
// clipboard is then left unchanged).
bool WriteClipboardFiles(const QStringList &files, bool cut = false);
// The clipboard's file list; empty when it holds none.
QStringList ReadClipboardFiles();

// True for a mounted file system the program treats as a local "fixed
// drive": real storage, not a pseudo (proc, sysfs, tmpfs, cgroup, overlay,
// ...), network (nfs, cifs, sshfs and other fuse.* file systems) or
// read-only image file system (squashfs, erofs, iso9660, udf, ...).
// Block-device fuse mounts ("fuseblk", such as NTFS and exFAT drivers) count
// as local.
bool IsLocalRealVolume(const QByteArray &fileSystemType, const QByteArray &device);
// The mount points of the mounted local real file systems, sorted, each once.
// Each is one file system: another one may be mounted below it.
QStringList LocalVolumes();

// A 32-bit id of the file system holding path (its fsid folded to 32 bits),
// the same for every path on it; 0 when it cannot be read.  A path that does
// not exist yet is looked up through its nearest existing parent.
quint32 VolumeId(const QString &path);
// The mount point of the file system holding path (the "drive" named in
// messages); empty when unknown.  Resolves like VolumeId.
QString MountPointOf(const QString &path);

} // namespace dd
