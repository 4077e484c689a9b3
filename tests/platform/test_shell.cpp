// Shell operations and folder lookups against the real desktop services of an
// offscreen session: the freedesktop trash in a temporary data folder, the
// application clipboard, the mounted file systems, a private D-Bus session for
// the file manager request, and the XDG folders under overridden variables.
#include "uFolders.h"
#include "uShell.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "support/scoped_env.h"

using namespace dd;

// Readable failure messages for Qt strings.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {


// Reports success only when the whole of content was written.
bool writeFile(const QString &path, const QByteArray &content = "data")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Processes events in 10 ms slices until done returns true or ms milliseconds pass, and returns
// whether done was reached. Slot calls from D-Bus and desktop services arrive only while events
// are processed.
template <typename Pred>
bool pumpUntil(Pred done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Receives the URLs the desktop services would hand to other programs.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    // Registers this object as the handler for each scheme, so QDesktopServices::openUrl calls
    // Open instead of starting another program.
    explicit TUrlRecorder(const QStringList &schemes) : m_schemes(schemes)
    {
        for (const QString &s : m_schemes)
            QDesktopServices::setUrlHandler(s, this, "Open");
    }
    // Unregisters the schemes so later tests get the default handling again.
    ~TUrlRecorder() override
    {
        for (const QString &s : m_schemes)
            QDesktopServices::unsetUrlHandler(s);
    }
    // Every URL handed to Open, in order of arrival.
    QList<QUrl> urls;
public slots:
    // Named as a string in setUrlHandler, so it must stay a slot with exactly this signature.
    void Open(const QUrl &url) { urls << url; }

private:
    QStringList m_schemes;
};

// Answers ShowItems on a private session bus, standing in for a desktop file
// manager (none is installed where the tests run).
class TRecordingFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // The URI list of each ShowItems call, in order of arrival.
    QList<QStringList> requests;
public slots:
    // The second argument of ShowItems in the FileManager1 interface is a startup id, which is
    // ignored here.
    void ShowItems(const QStringList &uris, const QString &) { requests << uris; }
};

} // namespace

TEST(Trash, MovesFilesAndFoldersIntoTheUsersTrash)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The trash of the file system that holds the home folder lives in
    // $XDG_DATA_HOME; both point into the temporary folder.
    test::TScopedEnv env;
    // HOME and XDG_DATA_HOME both point into the temporary folder, so the trash is made at
    // data/Trash there and the user's real trash is untouched.
    env.Set("HOME", root.path().toStdString());
    env.Set("XDG_DATA_HOME", root.filePath("data").toStdString());
    ASSERT_TRUE(QDir().mkpath(root.filePath("data")));
    ASSERT_TRUE(QDir().mkpath(root.filePath("a")));
    ASSERT_TRUE(QDir().mkpath(root.filePath("b")));
    ASSERT_TRUE(QDir().mkpath(root.filePath("folder/inner")));

    // Quotes, a dollar sign, accented letters, a percent sequence and a newline check that the
    // name is neither shell-expanded nor altered by the percent-encoding in the trash info file.
    const QString oddName = QString::fromUtf8("clip 'a' \"b\" $HOME été 100%25\n.mp4");
    // Two files with the same name in different folders, plus a folder with contents.
    const QStringList victims = {root.filePath("a/" + oddName), root.filePath("b/" + oddName),
                                 root.filePath("folder")};
    ASSERT_TRUE(writeFile(victims[0], "first"));
    ASSERT_TRUE(writeFile(victims[1], "second"));
    ASSERT_TRUE(writeFile(root.filePath("folder/inner/x.txt")));

    for (const QString &victim : victims) {
        QString error;
        EXPECT_TRUE(MoveToTrash(victim, &error)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(victim));
    }

    // The trash keeps each item under files/ and its record under info/, with the same name plus
    // .trashinfo.
    const QDir files(root.filePath("data/Trash/files"));
    const QDir info(root.filePath("data/Trash/info"));
    const QStringList trashed = files.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_EQ(trashed.size(), 3) << trashed.join(", ").toStdString();
    // Two files of the same name both survive, under different names.
    QByteArrayList contents;
    QStringList originalPaths;
    for (const QString &name : trashed) {
        QFile infoFile(info.filePath(name + ".trashinfo"));
        ASSERT_TRUE(infoFile.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray text = infoFile.readAll();
        EXPECT_TRUE(text.startsWith("[Trash Info]\n"));
        // Path= holds the original absolute path, percent-encoded; decoding it must give back
        // exactly the path that was trashed.
        for (const QByteArray &line : text.split('\n')) {
            if (line.startsWith("Path="))
                originalPaths << QUrl::fromPercentEncoding(line.mid(5));
        }
        QFile file(files.filePath(name));
        // Only the two files have contents to compare; the folder is checked below through its
        // inner file.
        if (QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly))
            contents << file.readAll();
    }
    // The trash may rename one of the two same-named files, so contents and paths are compared as
    // sorted lists rather than by name.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (QByteArrayList{"first", "second"}));
    std::sort(originalPaths.begin(), originalPaths.end());
    QStringList expected = victims;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(originalPaths, expected); // restorable to where they were
    // The folder went to the trash whole, with its inner folder and file.
    EXPECT_TRUE(QFileInfo::exists(files.filePath("folder/inner/x.txt")));

    // Failures are reported, not claimed as success.
    QString error;
    // A missing file fails with a message, and an empty path fails too.
    EXPECT_FALSE(MoveToTrash(root.filePath("a/missing.mp4"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(MoveToTrash(QString(), &error));
}

TEST(Trash, ADataFolderThatDoesNotExistYetStillGetsTheTrash)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    test::TScopedEnv env;
    env.Set("HOME", root.path().toStdString());
    env.Set("XDG_DATA_HOME", root.filePath("data").toStdString()); // not created
    const QString victim = root.filePath("clip.mp4");
    ASSERT_TRUE(writeFile(victim, "x"));
    const QString cwd = QDir::currentPath();
    // Runs with the temporary folder as the working directory, so a trash wrongly made at a
    // relative path would appear as root/files.
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    QString error;
    const bool moved = MoveToTrash(victim, &error);
    // Restored before the checks, so a failing expectation does not leave the process in another
    // folder.
    QDir::setCurrent(cwd);
    EXPECT_TRUE(moved) << error.toStdString();
    EXPECT_TRUE(QFile::exists(root.filePath("data/Trash/files/clip.mp4")));
    EXPECT_FALSE(QFile::exists(root.filePath("files/clip.mp4"))) << "trashed into the current folder";
}

TEST(Clipboard, FileListsRoundTripWithOddNames)
{
    // Spaces, quotes, shell characters, non-ASCII letters, a newline, # and % would each break a
    // list that was not URL-encoded.
    const QStringList files = {
        "/videos/with space.mp4",       "/videos/quote's \"double\".mp4",
        "/videos/$HOME and `cmd`.mp4",  QString::fromUtf8("/vidéos/日本語 ü.mp4"),
        "/videos/new\nline#50%.mp4",    "/videos/plain.mp4",
    };
    // Copy and cut must both return the list unchanged.
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copy");
        ASSERT_TRUE(WriteClipboardFiles(files, cut));
        EXPECT_EQ(ReadClipboardFiles(), files);

        // The file managers' own format carries the operation and the same list.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        const QByteArray copied = data->data("x-special/gnome-copied-files");
        EXPECT_TRUE(copied.startsWith(cut ? "cut\nfile://" : "copy\nfile://"));
        // A mime data object holding only this format must give the same list, so reading it does
        // not depend on the plain URL list.
        QMimeData onlyCopied;
        onlyCopied.setData("x-special/gnome-copied-files", copied);
        EXPECT_EQ(FileListFromMimeData(&onlyCopied), files);
    }

    // Text is not a file list, and a list without local files is empty.
    QGuiApplication::clipboard()->setText("/videos/plain.mp4");
    EXPECT_TRUE(ReadClipboardFiles().isEmpty());
    auto remote = std::make_unique<QMimeData>();
    // The web URL is dropped and only the local file is kept.
    remote->setUrls({QUrl("https://example.org/a.mp4"), QUrl::fromLocalFile("/local.mp4")});
    // release hands ownership to the clipboard, which takes it in setMimeData.
    QGuiApplication::clipboard()->setMimeData(remote.release());
    EXPECT_EQ(ReadClipboardFiles(), QStringList{"/local.mp4"});
    // Writing an empty list fails and leaves the clipboard as it was.
    EXPECT_FALSE(WriteClipboardFiles({}));
    EXPECT_EQ(ReadClipboardFiles(), QStringList{"/local.mp4"});
}

TEST(Volumes, RecognisesLocalRealFileSystems)
{
    // Disk-based types on a device count as local. Virtual, network, FUSE network and optical or
    // image types do not, nor does any entry with an empty type or an empty device.
    const struct {
        const char *type;
        const char *device;
        bool local;
    } cases[] = {
        {"ext4", "/dev/sda1", true},         {"btrfs", "/dev/nvme0n1p2", true},
        {"xfs", "/dev/mapper/vg-home", true}, {"vfat", "/dev/sdb1", true},
        {"fuseblk", "/dev/sdc1", true},      {"zfs", "rpool/home", true},
        {"proc", "proc", false},             {"sysfs", "sysfs", false},
        {"tmpfs", "tmpfs", false},           {"devtmpfs", "udev", false},
        {"cgroup2", "cgroup2", false},       {"overlay", "overlay", false},
        {"nfs4", "server:/export", false},   {"cifs", "//server/share", false},
        {"fuse.sshfs", "me@host:", false},   {"fuse", "gvfsd-fuse", false},
        {"squashfs", "/dev/loop3", false},   {"iso9660", "/dev/sr0", false},
        {"", "/dev/sda1", false},            {"ext4", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.device);
        EXPECT_EQ(IsLocalRealVolume(c.type, c.device), c.local);
    }

    // LocalVolumes must be sorted and free of duplicates: sorting and deduplicating a copy must
    // change nothing.
    const QStringList volumes = LocalVolumes();
    QStringList sorted = volumes;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(volumes, sorted);
    for (const QString &v : volumes) {
        EXPECT_TRUE(QFileInfo(v).isDir()) << v.toStdString();
        // No mount point under /proc or /sys appears.
        EXPECT_FALSE(v == "/proc" || v.startsWith("/proc/") || v == "/sys" || v.startsWith("/sys/"));
    }
    // If the temp folder's own file system counts as local, its mount point must be in the list.
    const QStorageInfo temp(QDir::tempPath());
    if (IsLocalRealVolume(temp.fileSystemType(), temp.device())) {
        EXPECT_TRUE(volumes.contains(temp.rootPath())) << temp.rootPath().toStdString();
    }
}

TEST(Volumes, IdAndMountPointOfAPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath("f.mp4")));
    const QString missing = dir.filePath("not/there/yet.mp4");

    // All paths on one file system share an id, including a path whose folders do not exist yet;
    // an empty path gives 0.
    const quint32 id = VolumeId(dir.path());
    EXPECT_EQ(VolumeId(dir.filePath("f.mp4")), id);
    EXPECT_EQ(VolumeId(missing), id);
    EXPECT_EQ(VolumeId(QString()), 0u);

    const QString mount = QStorageInfo(dir.path()).rootPath();
    EXPECT_EQ(MountPointOf(dir.filePath("f.mp4")), mount);
    EXPECT_EQ(MountPointOf(missing), mount);
    // /proc is its own mount, so a file inside it has /proc as its mount point.
    EXPECT_EQ(MountPointOf("/proc/self/status"), "/proc");
    EXPECT_EQ(MountPointOf(QString()), QString());
    // Another file system has another id (when it reports one at all).
    const quint32 procId = VolumeId("/proc/self/status");
    // The check is skipped when either id is 0, the value returned when no id is known.
    if (id != 0 && procId != 0) {
        EXPECT_NE(procId, id);
    }
}

TEST(Desktop, OpenUrlHandsWebAndMailAddressesToTheirHandlers)
{
    // Intercepts https, http and mailto, so nothing outside the test is opened.
    TUrlRecorder recorder({"https", "http", "mailto"});
    // OpenUrl trims spaces, turns a bare mail address into a mailto URL, opens a www address as a
    // web URL and percent-encodes spaces; blank input fails and opens nothing.
    EXPECT_TRUE(OpenUrl("https://example.org/a b?x=1"));
    EXPECT_TRUE(OpenUrl("  someone@example.org "));
    EXPECT_TRUE(OpenUrl("www.example.org"));
    EXPECT_TRUE(OpenUrl("mailto:a@b.org?subject=Hi"));
    EXPECT_FALSE(OpenUrl("   "));
    // Exactly four calls reached the handlers, one per accepted address.
    ASSERT_EQ(recorder.urls.size(), 4);
    EXPECT_EQ(recorder.urls[0], QUrl("https://example.org/a%20b?x=1"));
    EXPECT_EQ(recorder.urls[1], QUrl("mailto:someone@example.org"));
    EXPECT_EQ(recorder.urls[2].host(), "www.example.org");
    EXPECT_EQ(recorder.urls[3], QUrl("mailto:a@b.org?subject=Hi"));
}

TEST(Desktop, ShowInFileManagerAsksTheFileManagerOrOpensTheFolder)
{
    // A dbus-daemon is needed to run a private bus, so the test is skipped without one.
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    // The session connection must not have been made before this point: it
    // is made once per process, from DBUS_SESSION_BUS_ADDRESS.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A private bus with no activatable services, so nothing but our own
    // stand-in can answer.
    const QString config = dir.filePath("bus.conf");
    // The configuration listens on a unix socket in the temporary folder and lets any client own
    // names and send anywhere.
    ASSERT_TRUE(writeFile(config, QStringLiteral(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:dir=%1</listen>\n"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                                          .arg(dir.path().toHtmlEscaped())
                                          .toUtf8()));
    QProcess bus;
    // With --print-address, the daemon writes the bus address as the first line of its standard
    // output once it is listening.
    bus.start(daemon, {"--config-file=" + config, "--nofork", "--print-address"});
    ASSERT_TRUE(bus.waitForStarted());
    // Terminates the daemon when the test leaves the scope, even through a failed ASSERT, and
    // kills it if it has not stopped within 3 s.
    struct Stop {
        QProcess &p;
        ~Stop()
        {
            p.terminate();
            if (!p.waitForFinished(3000))
                p.kill();
            p.waitForFinished();
        }
    } stop{bus};
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    const QByteArray address = bus.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    test::TScopedEnv env;
    // Set before any session connection is made, so ShowInFileManager reaches the private bus.
    env.Set("DBUS_SESSION_BUS_ADDRESS", address.toStdString());

    const QString file = dir.filePath(QString::fromUtf8("clip 'é' $x #1.mp4"));
    ASSERT_TRUE(writeFile(file));
    TUrlRecorder folders({"file"});
    TRecordingFileManager fileManager;
    {
        // A second, named connection on the same bus plays the file manager: it owns the
        // FileManager1 name and exports its slots at the standard object path.
        QDBusConnection service = QDBusConnection::connectToBus(QString::fromUtf8(address), "filemanager");
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &fileManager,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));

        ASSERT_TRUE(ShowInFileManager(file));
        ASSERT_TRUE(pumpUntil([&] { return !fileManager.requests.isEmpty(); }));
        ASSERT_EQ(fileManager.requests[0].size(), 1);
        // StrictMode parsing rejects unencoded characters, so a valid URI here shows the name was
        // percent-encoded.
        const QUrl uri(fileManager.requests[0][0], QUrl::StrictMode);
        EXPECT_TRUE(uri.isValid());
        EXPECT_EQ(uri.toLocalFile(), file);
        EXPECT_FALSE(fileManager.requests[0][0].contains(' ')); // sent encoded
        // Let any fallback that would wrongly follow a success show itself.
        pumpUntil([] { return false; }, 200);
        // No file URL reached the folder handler, so the success did not also open the folder.
        EXPECT_TRUE(folders.urls.isEmpty());
        // Releasing the name leaves the bus with no file manager for the second half of the test.
        service.unregisterService("org.freedesktop.FileManager1");
    }
    QDBusConnection::disconnectFromBus("filemanager");

    // Without a file manager on the bus the folder itself is opened.
    ASSERT_TRUE(ShowInFileManager(file));
    // The fallback opens the file's folder as a file URL through QDesktopServices, where the
    // recorder catches it.
    ASSERT_TRUE(pumpUntil([&] { return !folders.urls.isEmpty(); }));
    EXPECT_EQ(folders.urls[0], QUrl::fromLocalFile(dir.path()));
    EXPECT_EQ(fileManager.requests.size(), 1);
    // An empty path fails.
    EXPECT_FALSE(ShowInFileManager(QString()));
}

TEST(Folders, FollowTheXdgVariables)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath("home");
    const QString config = root.filePath("config");
    ASSERT_TRUE(QDir().mkpath(config));
    // Folder names with a space and an accented letter check the quoting and $HOME expansion in
    // user-dirs.dirs.
    ASSERT_TRUE(QDir().mkpath(home + "/Mes documents"));
    ASSERT_TRUE(QDir().mkpath(home + QString::fromUtf8("/Vidéos")));
    test::TScopedEnv env;
    env.Set("HOME", home.toStdString());
    env.Set("XDG_CONFIG_HOME", config.toStdString());
    const QString dirs = config + "/user-dirs.dirs";
    // user-dirs.dirs is read from XDG_CONFIG_HOME, and $HOME inside a quoted value expands to the
    // HOME set above.
    ASSERT_TRUE(writeFile(dirs, QString::fromUtf8("# written by xdg-user-dirs-update\n"
                                                  "XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n"
                                                  "XDG_VIDEOS_DIR=\"$HOME/Vidéos\"\n")
                                    .toUtf8()));
    EXPECT_EQ(DocumentsFolder(), home + "/Mes documents");
    EXPECT_EQ(VideosFolder(), home + QString::fromUtf8("/Vidéos"));

    // A folder that does not exist, or a disabled entry (the home folder).
    ASSERT_TRUE(writeFile(dirs, "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\nXDG_VIDEOS_DIR=\"$HOME/\"\n"));
    // A documents entry whose folder is missing falls back to home, while a videos entry that
    // names home itself gives an empty result.
    EXPECT_EQ(DocumentsFolder(), home);
    EXPECT_EQ(VideosFolder(), QString());
    ASSERT_TRUE(writeFile(dirs, "XDG_VIDEOS_DIR=\"$HOME/Gone\"\n"));
    // A missing videos folder also gives an empty result rather than home, unlike documents.
    EXPECT_EQ(VideosFolder(), QString());

    env.Set("XDG_DATA_HOME", root.filePath("data").toStdString());
    // An absolute XDG_DATA_HOME is used as it stands; a relative or unset one falls back to
    // .local/share under home.
    EXPECT_EQ(PerUserDataFolder(), root.filePath("data"));
    env.Set("XDG_DATA_HOME", "relative/data"); // invalid: ignored
    EXPECT_EQ(PerUserDataFolder(), home + "/.local/share");
    env.Unset("XDG_DATA_HOME");
    EXPECT_EQ(PerUserDataFolder(), home + "/.local/share");

    // XDG_DATA_DIRS is a colon-separated list. Relative and empty entries are skipped, and the
    // first absolute one is returned without its trailing slash. An empty or unset variable falls
    // back to /usr/local/share.
    env.Set("XDG_DATA_DIRS", "relative/share::/opt/share/:/usr/share");
    EXPECT_EQ(SharedDataFolder(), "/opt/share");
    env.Set("XDG_DATA_DIRS", "");
    EXPECT_EQ(SharedDataFolder(), "/usr/local/share");
    env.Unset("XDG_DATA_DIRS");
    EXPECT_EQ(SharedDataFolder(), "/usr/local/share");

    // The test binary itself sits in ProgramFolder, so its file must be found there.
    EXPECT_TRUE(QFileInfo::exists(WithTrailingSlash(ProgramFolder()) + "platform_test_shell"));
    // WithTrailingSlash leaves an empty string empty and adds a slash only where one is missing,
    // so "/" stays "/".
    EXPECT_EQ(WithTrailingSlash(""), "");
    EXPECT_EQ(WithTrailingSlash("/a"), "/a/");
    EXPECT_EQ(WithTrailingSlash("/a/"), "/a/");
    EXPECT_EQ(WithTrailingSlash("/"), "/");
}

#include "test_shell.moc"
