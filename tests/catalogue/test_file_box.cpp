// The file box on a real catalogue: scanning folders, files, playlists and
// the clipboard on its worker, and the list operations in SQL.

#include "catalogue_support.h"

#include "uBaseCommon.h"
#include "uCatalogueDb.h"
#include "uExifTool.h"
#include "uFileBoxView.h"
#include "uKwFileBox.h"
#include "uPlayList.h"
#include "uScriptedDialogService.h"
#include "uTable.h"
#include "uThreadOpen.h"
#include "uVideoFichier.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "support/scoped_env.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dd;

namespace {

// A view that records what the box hands it.
class TRecordingView : public IFileBoxView {
public:
    // Records the source the box hands over and counts each call in Shown, so tests can page the
    // box's list through Source as the real view would.
    void SetSource(TBlocsSource *source) override { Source = source; ++Shown; }
    // The box reads the view's selection from here, so a test sets Selected to stand for the rows
    // the user picked.
    QList<int> SelectedNumeros() const override { return Selected; }
    // Emptying Selected lets tests tell an operation that dropped the selection, which the box
    // does on success, from one that kept it, which it does on failure.
    void ClearSelection() override { Selected.clear(); }
    // Keeps the provider the box installs for dragging files out of the view.
    void SetDragFiles(TDragFilesProvider provider) override { DragFiles = std::move(provider); }
    TDragFilesProvider DragFiles;
    // Stays null until the box first calls SetSource.
    TBlocsSource *Source = nullptr;
    QList<int> Selected;
    // Number of SetSource calls so far.
    int Shown = 0;
};

// Fixture giving each test a fresh temporary folder with a new catalogue, a box bound to it and to
// the recording view, and callbacks that log job starts and ends, the folders reported and the
// captions of the files found.
class FileBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the folder's name in its local 8-bit form for the leftover remover, which works on
        // bytes.
        m_leftovers.Path = QFile::encodeName(m_dir.path()).toStdString();
        // Each test starts from the default tool path, since several tests swap in wrapper scripts
        // for the tool.
        SetExifToolPath(DefaultExifToolPath());
        // ASSERT inside SetUp stops the test at once if the catalogue cannot be opened.
        ASSERT_TRUE(m_common.OpenDatabase(m_dir.filePath("db/catalogue.db3")));
        // The box is created, handed to the common object and then given the recording view, in
        // that order.
        m_box.CreateNew();
        m_common.SetFileBox(&m_box);
        m_box.SetBlocsFrame(&m_view);
        // Together with the next line this fills m_events, which WaitIdle reads: a job is over
        // once the "end" entries have caught up with the "start" entries.
        m_box.OnOpenStart = [this] { m_events << "start"; };
        m_box.OnOpenEnd = [this] { m_events << "end"; };
        m_box.OnOpenFolderFound = [this](const QString &folder) { m_folders << folder; };
        m_box.OnOpenFileFound = [this](TSRFichier *record) { m_found << record->Caption; };
        // Accepts exactly the two strings ".mp4" and ".lrf" as they are passed in; anything else,
        // such as ".txt", is not stored.
        m_box.OnOpenTestExtension = [](const QString &extension) {
            return extension == ".mp4" || extension == ".lrf";
        };
    }

    // Waits for the running job's end (the worker reports by blocking calls
    // that run here).
    void WaitIdle()
    {
        // The wait needs both conditions because the box can stop being busy before its end report
        // has run on this thread.
        QElapsedTimer timer;
        timer.start();
        // Events are processed in 20 ms slices so that the worker's blocking reports can run;
        // after 60 seconds the loop gives up and the assertion below fails.
        while ((m_box.Busy() || m_events.count("end") < m_events.count("start")) && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A failed ASSERT here returns only from WaitIdle, so the calling test goes on and reports
        // its own expectations as well.
        ASSERT_FALSE(m_box.Busy());
    }
    QString Folder(const QString &name) const { return m_dir.filePath(name); }
    qint64 Count(const QString &where) const
    {
        // The condition is pasted into the SQL text as it stands; the helper returns -1 if the
        // query gives no row.
        TSqliteStatement stmt(*m_common.Db(), ("SELECT count(*) FROM VideoFichiers WHERE " + where).toUtf8().constData());
        return stmt.Step() ? stmt.ColumnInt64(0) : -1;
    }
    QStringList Captions(const QString &sql) const
    {
        // Collects the first column of every row as text, in the order the query returns them.
        QStringList list;
        TSqliteStatement stmt(*m_common.Db(), sql.toUtf8().constData());
        while (stmt.Step())
            list << stmt.ColumnText(0);
        return list;
    }
    // Stores a row without touching the disk.
    void Catalogue(const QString &path, bool listed = true)
    {
        // Builds a row from the path alone: "/m/Avion/a.mp4" gives Folder "/m/Avion/", with its
        // slash kept, and ListName "a.mp4", and the extension is taken from ListName.
        TVideoFichier record;
        record.Caption = path;
        record.Folder = path.left(path.lastIndexOf('/') + 1);
        record.ListName = path.mid(path.lastIndexOf('/') + 1);
        record.Extension = ExtractExtension(record.ListName);
        // Passing listed as false stores a catalogued row that is not in the box's list.
        record.Listed = listed;
        ASSERT_TRUE(record.Insert());
    }

    // QTemporaryDir removes by QString names and so leaves the names that are
    // not UTF-8 (and the folders holding them) behind; what it left is removed
    // by its bytes once it is done.
    struct TRemoveByBytes {
        // Byte form of the temporary folder; while it is empty the destructor does nothing.
        std::string Path;
        ~TRemoveByBytes()
        {
            // The error_code overload of remove_all reports failures through this value instead of
            // throwing, so the destructor cannot throw.
            std::error_code ignored;
            if (!Path.empty())
                std::filesystem::remove_all(Path, ignored);
        }
    } m_leftovers; // declared first: it runs after m_dir's destructor
    // Members are destroyed in reverse order of declaration, so m_dir removes what it can before
    // m_leftovers removes the rest by bytes.
    QTemporaryDir m_dir;
    TBaseCommon m_common;
    TKwFileBox m_box;
    TRecordingView m_view;
    QStringList m_events, m_folders, m_found;
};

} // namespace

// Builds a tree with a name holding a quote, $(), backticks and a newline, a text file, and two
// links that point back up the tree; the scan must still end and report each real folder exactly
// once.
TEST_F(FileBox, FolderScanStoresAcceptedFilesAndEndsOnALinkLoop)
{
    const QString top = Folder("videos");
    for (const char *name : {"a.mp4", "B.MP4", "sub/c.lrf", "sub/deeper/it's $(x) `y`\nz.mp4"})
        ASSERT_TRUE(test::MakeClip(top + "/" + name)) << name;
    ASSERT_TRUE(test::WriteFile(top + "/notes.txt", "not a video"));
    // "sub/loop" points to "..", which is top, and the next link points straight at top; following
    // either would walk the tree again.
    ASSERT_EQ(symlink("..", QFile::encodeName(top + "/sub/loop").constData()), 0);
    ASSERT_EQ(symlink(QFile::encodeName(top).constData(), QFile::encodeName(top + "/sub/deeper/up").constData()), 0);

    m_box.OpenFolder(top);
    WaitIdle();
    EXPECT_EQ(m_events, QStringList({"start", "end"}));
    m_folders.sort();
    // Each folder is reported once, with a trailing slash, even though the links give other paths
    // to top.
    EXPECT_EQ(m_folders, QStringList({top + "/", top + "/sub/", top + "/sub/deeper/"}));
    // notes.txt is refused by the extension callback, so four files are found and listed.
    EXPECT_EQ(m_found.size(), 4);
    EXPECT_EQ(m_box.ListedCount(), 4);
    // Five entries are counted: the four clips and notes.txt.
    EXPECT_EQ(m_box.Worker()->FoundCount(), 5); // every file entry counts, accepted or not
    const QString odd = top + "/sub/deeper/it's $(x) `y`\nz.mp4";
    TVideoFichier record;
    record.Caption = odd;
    // Finding the row by its exact caption shows the newline and shell characters were stored as
    // they are.
    ASSERT_TRUE(record.FindByCaption());
    EXPECT_EQ(record.Caption, odd);
    // Width and Tome are the values the test expects the tool to read from a clip made by
    // test::MakeClip.
    EXPECT_EQ(record.Width, 64);
    EXPECT_EQ(record.Tome, "Year 2021");
    EXPECT_EQ(record.Folder, top + "/sub/deeper/");
    EXPECT_EQ(record.Listed, 1);
    EXPECT_FALSE(QFile::exists(top + "/sub/deeper/x")); // no shell ever ran
}

// A second scan of the same folder after EmptyList must reuse the rows: the numbers and catalogue
// dates stay the same and only the listing comes back.
TEST_F(FileBox, SameFolderTwiceKeepsOneRowPerFile)
{
    const QString top = Folder("v");
    ASSERT_TRUE(test::MakeClip(top + "/a.mp4"));
    ASSERT_TRUE(test::MakeClip(top + "/b.lrf"));
    m_box.OpenFolder(top);
    WaitIdle();
    // Each entry reads as "<Numero> <DateCatalogue>", so any new row or rewritten date would
    // change the list.
    const QStringList first = Captions("SELECT Numero || ' ' || DateCatalogue FROM VideoFichiers ORDER BY Numero");
    m_box.EmptyList();
    // EmptyList only unlists; the rows themselves stay in the catalogue.
    EXPECT_EQ(m_box.ListedCount(), 0);
    m_box.OpenFolder(top);
    WaitIdle();
    EXPECT_EQ(Captions("SELECT Numero || ' ' || DateCatalogue FROM VideoFichiers ORDER BY Numero"), first);
    EXPECT_EQ(m_box.ListedCount(), 2);
}

// The second scan must hand the tool only the file whose modification time moved and the newly
// added one.
TEST_F(FileBox, ARescanRunsTheToolOnlyOnNewAndChangedFiles)
{
    const QString top = Folder("again");
    for (const char *name : {"a.mp4", "b.mp4", "c/d.mp4"})
        ASSERT_TRUE(test::MakeClip(top + "/" + name));
    // The real tool behind a wrapper that keeps what it is asked.
    const QString log = Folder("asked.txt");
    const QString tool = Folder("exiftool-logged");
    // The wrapper copies its standard input to the log with tee and passes it on to the real tool
    // with the same arguments, so the log holds the paths the tool was given on its input.
    ASSERT_TRUE(test::WriteFile(tool, ("#!/bin/sh\ntee -a '" + log + "' | exec '" + DefaultExifToolPath() +
                                       "' \"$@\"\n").toUtf8()));
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetExifToolPath(tool);
    // Reads the logged lines that begin with '/', taken as file paths, truncates the log for the
    // next round and returns the paths sorted.
    auto asked = [&] {
        QFile file(log);
        QStringList paths;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (line.startsWith('/'))
                    paths << QString::fromUtf8(line);
        file.close();
        QFile::resize(log, 0); // the tool's process keeps appending to it
        paths.sort();
        return paths;
    };
    m_box.OpenFolder(top);
    WaitIdle();
    EXPECT_EQ(asked(), QStringList({top + "/a.mp4", top + "/b.mp4", top + "/c/d.mp4"}));
    EXPECT_EQ(Count("Width=64"), 3);

    // The first entry leaves the access time alone (UTIME_OMIT); the second sets the modification
    // time 120 seconds ahead, so b.mp4 reads as changed after its catalogue entry.
    struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) + 120, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(top + "/b.mp4").constData(), times, 0), 0);
    ASSERT_TRUE(test::MakeClip(top + "/c/e.mp4"));
    m_box.OpenFolder(top);
    WaitIdle();
    SetExifToolPath(DefaultExifToolPath());
    // a.mp4 and c/d.mp4 are unchanged and are not asked again; the new e.mp4 raises the rows with
    // width 64 from 3 to 4.
    EXPECT_EQ(asked(), QStringList({top + "/b.mp4", top + "/c/e.mp4"}));
    EXPECT_EQ(Count("Width=64"), 4);
}

TEST_F(FileBox, AScanOfManySmallFoldersRunsTheToolOnTwoCores)
{
    // A scan hands the tool a folder's files at a time; with several files in
    // each of many folders the job is long enough for a second process.
    const QString top = Folder("small");
    // Because i % 2 follows from i % 4, only four leaf folders get files: d0/e0, d1/e1, d2/e0 and
    // d3/e1, with ten clips each.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(test::MakeClip(QString("%1/d%2/e%3/c%4.mp4").arg(top).arg(i % 4).arg(i % 2).arg(i)));
    const QString starts = Folder("starts.txt");
    const QString tool = Folder("exiftool-counted");
    // Every launch of the wrapper appends one line to starts.txt before running the real tool.
    ASSERT_TRUE(test::WriteFile(tool, ("#!/bin/sh\necho started >> '" + starts + "'\nexec '" + DefaultExifToolPath() +
                                       "' \"$@\"\n").toUtf8()));
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetExifToolPath(tool);
    m_box.OpenFolder(top);
    WaitIdle();
    SetExifToolPath(DefaultExifToolPath());
    EXPECT_EQ(Count("Width=64"), 40);
    QFile file(starts);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The count of launches must be min(2, ideal thread count): one process on a single core and
    // two otherwise.
    EXPECT_EQ(file.readAll().count('\n'), std::min(2, QThread::idealThreadCount()));
}

// Once a file's modification time is later than its catalogue entry, the scan reads it again and
// updates the same row instead of adding one.
TEST_F(FileBox, ChangedFileIsReadAgain)
{
    const QString clip = Folder("v/a.mp4");
    ASSERT_TRUE(test::MakeClip(clip));
    m_box.OpenFiles({clip});
    WaitIdle();
    // Replace it by a file that exiftool reads differently, dated after the
    // catalogue's write.
    ASSERT_TRUE(test::WriteFile(clip, "not a video any more"));
    struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) + 120, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(clip).constData(), times, 0), 0);
    m_box.OpenFiles({clip});
    WaitIdle();
    TVideoFichier record;
    record.Caption = clip;
    ASSERT_TRUE(record.FindByCaption());
    // The tool finds no width in the text file, so the stored width drops to 0, and Count("1")
    // shows there is still just one row.
    EXPECT_EQ(record.Width, 0);
    EXPECT_EQ(record.FileSize(), 20);
    EXPECT_EQ(Count("1"), 1);
}

// The list operations change only which rows are listed; the five catalogued rows stay throughout.
TEST_F(FileBox, EmptyRecallAndFilterOnlyChangeListed)
{
    for (const char *path : {"/m/Avion/a.mp4", "/m/Avion/sub/b.mp4", "/m/AvionX/c.mp4", "/m/d.AVI.mp4",
                             "/m/e.mp4"})
        Catalogue(QString::fromLatin1(path));
    m_view.Selected = {2};
    // EmptyList also clears the view's selection.
    m_box.EmptyList();
    EXPECT_TRUE(m_view.Selected.isEmpty());
    EXPECT_EQ(m_box.ListedCount(), 0);
    EXPECT_EQ(Count("1"), 5);

    // The folder match is case-sensitive, so "/m/avion" lists nothing.
    m_box.RecallFolder("/m/avion"); // another folder
    EXPECT_EQ(m_box.ListedCount(), 0);
    // Lists a.mp4 and the file under sub, but not AvionX/c.mp4: the recall matches the folder
    // itself and its subfolders, not every name that starts with the same letters.
    m_box.RecallFolder("/m/Avion");
    QStringList listed;
    m_box.GetListedCaptions(listed);
    EXPECT_EQ(listed, QStringList({"/m/Avion/a.mp4", "/m/Avion/sub/b.mp4"}));

    // The filter matches "avi" anywhere in the caption, ignoring case, and runs over every row:
    // the two Avion rows, AvionX/c.mp4 and d.AVI.mp4 give four, while e.mp4 is left out.
    m_box.FilterCaptions("avi");
    m_box.GetListedCaptions(listed);
    EXPECT_EQ(listed.size(), 4);
    EXPECT_FALSE(listed.contains("/m/e.mp4"));
    // An empty filter lists all five rows.
    m_box.FilterCaptions("");
    EXPECT_EQ(m_box.ListedCount(), 5);

    // Numero 99 has no row and is ignored; removing rows 1 and 3 leaves three listed.
    m_view.Selected = {1, 3, 99};
    m_box.ClearSelected();
    EXPECT_EQ(m_box.ListedCount(), 3);
    EXPECT_TRUE(m_view.Selected.isEmpty());
    EXPECT_EQ(m_events, QStringList({"start", "end", "start", "end", "start", "end", "start", "end"}));
}

// %, _ and backslash in a filter or a recalled folder must match only themselves, never act as
// LIKE wildcards or escapes.
TEST_F(FileBox, WildcardCharactersInFilterAndRecallAreLiteral)
{
    for (const char *path : {"/m/myAx.mp4", "/m/my_x.mp4", "/m/100%.mp4", "/m/100x.mp4", "/m/a\\b.mp4",
                             "/m/ab.mp4", "/n/a_b/c.mp4", "/n/aXb/d.mp4", "/n/100%/e.mp4", "/n/1000/f.mp4"})
        Catalogue(QString::fromLatin1(path));
    struct Case {
        const char *text;
        QStringList listed;
    } filters[] = {
        {"my_x", {"/m/my_x.mp4"}},
        {"MY_X", {"/m/my_x.mp4"}},
        {"100%", {"/m/100%.mp4", "/n/100%/e.mp4"}},
        {"a\\b", {"/m/a\\b.mp4"}},
        {"_", {"/m/my_x.mp4", "/n/a_b/c.mp4"}},
    };
    for (const Case &c : filters) {
        ASSERT_TRUE(m_box.FilterCaptions(QString::fromLatin1(c.text)));
        QStringList listed;
        m_box.GetListedCaptions(listed);
        listed.sort();
        EXPECT_EQ(listed, c.listed) << c.text;
    }
    const struct {
        const char *folder;
        QStringList listed;
    } recalls[] = {
        {"/n/a_b", {"/n/a_b/c.mp4"}},
        {"/n/100%/", {"/n/100%/e.mp4"}},
        {"/n/A_B", {}},
    };
    for (const auto &c : recalls) {
        // Each recall starts from an empty list, so only that recall's rows are checked.
        ASSERT_TRUE(m_box.EmptyList());
        ASSERT_TRUE(m_box.RecallFolder(QString::fromLatin1(c.folder)));
        QStringList listed;
        m_box.GetListedCaptions(listed);
        EXPECT_EQ(listed, c.listed) << c.folder;
    }
}

// Names differing only in case, or by a trailing blank, must stay distinct rows across rescans.
TEST_F(FileBox, NamesDifferingOnlyInCaseAreTwoFiles)
{
    const QString top = Folder("case");
    for (const char *name : {"Clip.mp4", "clip.mp4", "CLIP.MP4"})
        ASSERT_TRUE(test::MakeClip(top + "/" + name));
    // Two scans of the same folder must still leave exactly three rows.
    for (int round = 0; round < 2; ++round) {
        m_box.OpenFolder(top);
        WaitIdle();
    }
    EXPECT_EQ(Count("1"), 3);
    EXPECT_EQ(m_box.ListedCount(), 3);
    QStringList listed;
    m_box.GetListedCaptions(listed);
    listed.sort();
    EXPECT_EQ(listed, QStringList({top + "/CLIP.MP4", top + "/Clip.mp4", top + "/clip.mp4"}));

    // A name ending with a blank is its own file too.
    ASSERT_TRUE(test::MakeClip(top + "/clip.mp4 "));
    // The trailing blank must be kept when the item is created and when it is stored.
    auto record = m_box.CreateItem(top + "/clip.mp4 ");
    EXPECT_EQ(m_box.AddFile(record.get()), TAddResult::Stored);
    EXPECT_EQ(Count("1"), 4);
    // The exact-match query finds one row whose caption ends in the blank.
    EXPECT_EQ(Count("Caption='" + top + "/clip.mp4 '"), 1);
}

// A file deleted between the listing and the reading must leave no row, not even one with an empty
// caption or name.
TEST_F(FileBox, AFileThatVanishesBeforeItIsReadIsNotStored)
{
    const QString top = Folder("gone");
    for (const char *name : {"a.mp4", "b.mp4"})
        ASSERT_TRUE(test::MakeClip(top + "/" + name));
    // Runs on the worker between the listing and the reading.
    m_box.BeforeLister = [](TSRFichier *record) {
        if (record->Caption.endsWith("a.mp4"))
            QFile::remove(record->Caption);
        return true;
    };
    m_box.OpenFolder(top);
    WaitIdle();
    EXPECT_EQ(m_found, QStringList({top + "/b.mp4"}));
    EXPECT_EQ(Count("1"), 1);
    // Checks that no row was stored with an empty caption or list name.
    EXPECT_EQ(Count("Caption='' OR ListName=''"), 0);
    auto missing = m_box.CreateItem(top + "/never.mp4");
    // AddFile on a path that never existed returns Vanished and stores nothing.
    EXPECT_EQ(m_box.AddFile(missing.get()), TAddResult::Vanished);
    EXPECT_EQ(Count("1"), 1);
}

// When a changed file is read again and the tool run is killed, the metadata stored from the
// earlier read must be kept.
TEST_F(FileBox, AKilledToolRunKeepsTheStoredMetadataOfAFileReadAgain)
{
    const QString clip = Folder("k/a.mp4");
    ASSERT_TRUE(test::MakeClip(clip));
    m_box.OpenFiles({clip});
    WaitIdle();
    // The first read stores width 64 and the tool's text, which includes "Image Width".
    ASSERT_EQ(Count("Width=64 AND Exif LIKE '%Image Width%'"), 1);

    // The file changes, and the tool hangs on it: the fault the real tool
    // cannot be made to show.
    const QString tool = Folder("hang.sh");
    ASSERT_TRUE(test::WriteFile(tool, "#!/bin/sh\nexec sleep 60\n"));
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Moves the modification time ahead so the second OpenFiles treats the file as changed and
    // runs the tool again.
    struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) + 120, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(clip).constData(), times, 0), 0);
    SetExifToolPath(tool);
    // The hanging script is stopped after 300 ms rather than running for 60 seconds.
    SetExifToolTimeoutMs(300);
    m_box.OpenFiles({clip});
    WaitIdle();
    // Both settings are put back so that later tests in the process use the real tool and the
    // default timeout.
    SetExifToolTimeoutMs(kDefaultExifToolTimeoutMs);
    SetExifToolPath(DefaultExifToolPath());
    // The file is reported as found on both runs, including the one whose tool run was killed.
    EXPECT_EQ(m_found, QStringList({clip, clip}));
    // Width, the tool's text and Tome are all still the values from the first read.
    EXPECT_EQ(Count("Width=64 AND Exif LIKE '%Image Width%' AND Tome='Year 2021'"), 1);
}

// A list operation that fails partway must be rolled back whole: the previous list, the selection
// and the transaction state all stay as they were.
TEST_F(FileBox, AFailedFilterOrRemovalLeavesThePreviousList)
{
    for (const char *path : {"/m/a.mp4", "/m/b.mp4", "/m/c.mp4"})
        Catalogue(QString::fromLatin1(path));
    // other.mp4 is catalogued but not listed; it matters once the filter finally succeeds.
    Catalogue("/m/other.mp4", false);
    // A trigger of this connection only (nothing is stored) makes listing
    // /m/b.mp4 fail, after the filter has emptied the list.
    m_common.Db()->Exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF Listed ON VideoFichiers "
                        "WHEN NEW.Listed=1 AND OLD.Caption='/m/b.mp4' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    m_view.Selected = {1};
    // The filter fails because listing b.mp4 is refused.
    EXPECT_FALSE(m_box.FilterCaptions("/m/"));
    QStringList listed;
    m_box.GetListedCaptions(listed);
    // The earlier list comes back unchanged even though the filter had already emptied it.
    EXPECT_EQ(listed, QStringList({"/m/a.mp4", "/m/b.mp4", "/m/c.mp4"}));
    EXPECT_EQ(m_view.Selected, QList<int>({1}));
    EXPECT_EQ(m_events, QStringList({"start", "end"}));
    // No transaction may be left open after the failure.
    EXPECT_FALSE(m_common.Db()->InTransaction());

    // Removing a selection is all or nothing too.
    m_common.Db()->Exec("DROP TRIGGER refuse;"
                        "CREATE TEMP TRIGGER refuse BEFORE UPDATE OF Listed ON VideoFichiers "
                        "WHEN NEW.Listed=0 AND OLD.Caption='/m/c.mp4' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    m_view.Selected = {1, 3};
    // Removing rows 1 and 3 includes c.mp4, so nothing is removed and the selection stays.
    EXPECT_FALSE(m_box.ClearSelected());
    EXPECT_EQ(m_box.ListedCount(), 3);
    EXPECT_EQ(m_view.Selected, QList<int>({1, 3}));
    // EmptyList would have to unlist c.mp4 too, so it fails the same way.
    EXPECT_FALSE(m_box.EmptyList());
    EXPECT_EQ(m_box.ListedCount(), 3);
    EXPECT_EQ(m_view.Selected, QList<int>({1, 3}));

    m_common.Db()->Exec("DROP TRIGGER refuse;");
    EXPECT_TRUE(m_box.FilterCaptions("/m/"));
    // With the trigger gone, "/m/" also matches the unlisted other.mp4, giving four listed rows,
    // and the success clears the selection.
    EXPECT_EQ(m_box.ListedCount(), 4);
    EXPECT_TRUE(m_view.Selected.isEmpty());
    m_view.Selected = {1, 3};
    EXPECT_TRUE(m_box.ClearSelected());
    // Removing rows 1 and 3 leaves two of the four listed.
    EXPECT_EQ(m_box.ListedCount(), 2);
}

// A sort order is accepted only as comma-separated column names, each optionally followed by ASC
// or DESC in any case; statements, subqueries, unknown columns and an empty text are refused.
TEST_F(FileBox, SortAcceptsOnlyColumnNames)
{
    for (const char *path : {"/m/b.mp4", "/m/a.mp4", "/m/c.mp4"})
        Catalogue(QString::fromLatin1(path));
    struct Case {
        const char *order;
        bool accepted;
    } cases[] = {
        {"ListName DESC", true},
        {" folder asc , Numero", true},
        {"ListName; DROP TABLE VideoFichiers", false},
        {"ListName DESC, (SELECT 1)", false},
        {"NoSuchColumn", false},
        {"", false},
    };
    for (const Case &c : cases) {
        const QString before = m_box.SortOrder();
        m_box.waSort->SetValue(QString::fromLatin1(c.order));
        // A case counts as accepted if the stored order changed, or if it already equalled the
        // text given.
        EXPECT_EQ(m_box.SortOrder() != before || before == c.order, c.accepted) << c.order;
        if (!c.accepted) {
            // A refused order leaves the previous order in place.
            EXPECT_EQ(m_box.SortOrder(), before) << c.order;
        }
    }
    // Three rows remain, showing the refused DROP TABLE text did nothing.
    EXPECT_EQ(Count("1"), 3);
    ASSERT_TRUE(m_box.ApplySort("ListName desc"));
    // ApplySort stores the order in normalised form, here with DESC in capitals.
    EXPECT_EQ(m_box.SortOrder(), "ListName DESC");
    QStringList listed;
    m_box.GetListedCaptions(listed);
    EXPECT_EQ(listed, QStringList({"/m/c.mp4", "/m/b.mp4", "/m/a.mp4"}));
    // ItemAt counts positions in the current sort order, so index 2 is the last of three, a.mp4.
    auto item = m_box.ItemAt(2);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Caption, "/m/a.mp4");
    // Index 3 is past the end and -1 is before the start; both give no item.
    EXPECT_FALSE(m_box.ItemAt(3));
    EXPECT_FALSE(m_box.ItemAt(-1));
    // The view pages the same order.
    ASSERT_TRUE(m_view.Source);
    // The source given to the view, opened at its start, returns the same first row as ItemAt(0).
    ASSERT_TRUE(m_view.Source->Open(0, 1));
    EXPECT_EQ(m_view.Source->CurrentNumero(), m_box.ItemAt(0)->Numero);
    m_view.Source->Close();

    QStringList files = {"old"};
    // The list's earlier content is replaced, and the numbers -1 and 999, which have no row, are
    // left out.
    m_box.GetDragFiles({item->Numero, -1, 999}, files);
    EXPECT_EQ(files, QStringList({"/m/a.mp4"}));
    // With no numbers the list keeps what it held.
    m_box.GetDragFiles({}, files);
    EXPECT_EQ(files, QStringList({"/m/a.mp4"}));
}

// Turning on filtering with no condition set must still run and list the same two rows; c.mp4 is
// not listed.
TEST_F(FileBox, FilterWithoutConditionStaysValidSql)
{
    Catalogue("/m/a.mp4");
    Catalogue("/m/b.lrf");
    Catalogue("/m/c.mp4", false);
    m_box.caFiltrer->SetChecked(true);
    EXPECT_EQ(m_box.ListedCount(), 2);
    ASSERT_TRUE(m_box.ItemAt(1));
    ASSERT_TRUE(m_view.Source);
    EXPECT_EQ(m_view.Source->Count(), 2);
    // A new condition takes effect on the next ShowList.
    m_box.SetFilterCondition("Extension='.lrf'");
    m_box.ShowList();
    EXPECT_EQ(m_box.ListedCount(), 1);
    EXPECT_EQ(m_view.Source->Count(), 1);
    // Turning filtering off shows both listed rows again.
    m_box.caFiltrer->SetChecked(false);
    EXPECT_EQ(m_view.Source->Count(), 2);
}

// Playlists may contain comments, blank lines, Windows line ends, wildcards, folder names,
// relative names and missing files, and must read the same in all three encodings.
TEST_F(FileBox, PlayListsWithMarksCommentsAndPatterns)
{
    const QString folder = Folder("p");
    for (const char *name : {"one.mp4", "two.mp4", "three.lrf", "sub/four.mp4"})
        ASSERT_TRUE(test::MakeClip(folder + "/" + name));
    // The list holds a comment after blanks, a line ending in CRLF, an empty line, the wildcard
    // t*.* for two.mp4 and three.lrf, the sub folder, a relative name for four.mp4 and a missing
    // file.
    const QString body = "  # a comment after blanks\n" + folder + "/one.mp4\r\n\n" + folder +
        "/t*.*\n" + folder + "/sub\n" + "sub/four.mp4\n" + folder + "/missing.mp4\n";
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"utf8.txt", "\xEF\xBB\xBF" + body.toUtf8()},
        {"plain.txt", body.toUtf8()},
        {"utf16le.txt", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(body.utf16()),
                                                            body.size() * 2)},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(test::WriteFile(folder + "/" + c.name, c.bytes));
        // Each case starts from an empty list.
        m_box.EmptyList();
        m_box.OpenPlayList(folder + "/" + c.name);
        WaitIdle();
        QStringList listed;
        m_box.GetListedCaptions(listed);
        // four.mp4 is named by both the folder line and the relative line but is listed once, and
        // the missing file is skipped.
        EXPECT_EQ(listed, QStringList({folder + "/sub/four.mp4", folder + "/one.mp4", folder + "/three.lrf",
                                       folder + "/two.mp4"}))
            << c.name;
    }
    // What SavePlayList writes reads back as the same list.
    const QString saved = folder + "/saved.txt";
    // Each line of the heading text becomes its own "# " comment line, followed by a comment line
    // for the third argument.
    ASSERT_TRUE(m_box.SavePlayList(saved, "Made by DoDidove\nsecond line", "www.example.org"));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The saved file starts with the UTF-8 byte-order mark and then the three comment lines.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF# Made by DoDidove\n# second line\n# www.example.org\n"));
    QStringList lines, listed;
    ASSERT_TRUE(ReadPlayList(saved, lines));
    m_box.GetListedCaptions(listed);
    // Reading the saved file back drops the comment lines and gives exactly the captions in the
    // list, in the same order.
    EXPECT_EQ(lines, listed);
    QStringList none;
    // ReadPlayList returns false for a file that does not exist.
    EXPECT_FALSE(ReadPlayList(folder + "/absent.txt", none));
    // Opening an absent playlist must still end its job, or WaitIdle would wait out its full
    // limit.
    m_box.OpenPlayList(folder + "/absent.txt");
    WaitIdle();
}

// A clipboard with text only must start a job and end it at once; pasted URLs of a folder and of a
// file must be scanned, the folder with all its subfolders.
TEST_F(FileBox, PasteWithTextOnlyEndsAtOnceAndAPastedFolderIsScannedWhole)
{
    QGuiApplication::clipboard()->setText("just some text");
    m_box.naPasteFiles->Execute();
    WaitIdle();
    EXPECT_EQ(m_events, QStringList({"start", "end"}));
    EXPECT_TRUE(m_found.isEmpty());

    const QString folder = Folder("pasted");
    ASSERT_TRUE(test::MakeClip(folder + "/a.mp4"));
    ASSERT_TRUE(test::MakeClip(folder + "/deep/b.mp4"));
    ASSERT_TRUE(test::MakeClip(Folder("single.lrf")));
    // QClipboard takes ownership of the mime data passed to setMimeData, so it is not deleted
    // here.
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(Folder("single.lrf"))});
    QGuiApplication::clipboard()->setMimeData(data);
    m_box.naPasteFiles->Execute();
    WaitIdle();
    m_found.sort();
    // Both the top-level and the deeper file of the pasted folder are found, along with the single
    // file.
    EXPECT_EQ(m_found, QStringList({folder + "/a.mp4", folder + "/deep/b.mp4", Folder("single.lrf")}));
}

// PasteNames takes its names from the caller and ignores the clipboard, which holds only text
// here.
TEST_F(FileBox, NamesHandedOverArePastedWithoutTheClipboard)
{
    QGuiApplication::clipboard()->setText("not a file");
    const QString folder = Folder("given folder");
    ASSERT_TRUE(test::MakeClip(folder + "/deep/a.mp4"));
    ASSERT_TRUE(test::MakeClip(Folder("it's $x.mp4")));
    // The folder name has a blank and the file name a quote and a dollar sign; both must be used
    // as they are.
    m_box.PasteNames({folder, Folder("it's $x.mp4")});
    WaitIdle();
    m_found.sort();
    EXPECT_EQ(m_found, QStringList({folder + "/deep/a.mp4", Folder("it's $x.mp4")}));
}

// OpenFiles takes only files: a folder in the list is not scanned and a missing file is skipped.
TEST_F(FileBox, AFolderNamedAmongFilesIsIgnored)
{
    ASSERT_TRUE(test::MakeClip(Folder("f/a.mp4")));
    ASSERT_TRUE(test::MakeClip(Folder("f/inner/b.mp4")));
    m_box.OpenFiles({Folder("f/a.mp4"), Folder("f/inner"), Folder("f/none.mp4")});
    WaitIdle();
    EXPECT_EQ(m_found, QStringList({Folder("f/a.mp4")}));
    // No folder is reported, so inner/b.mp4 was never looked for.
    EXPECT_TRUE(m_folders.isEmpty());
}

// Forty clips in d0 to d3, ten in each, give the scan enough to do for an abort to land midway.
TEST_F(FileBox, AbortStopsAScanAndTheNextJobRuns)
{
    const QString top = Folder("many");
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(test::MakeClip(QString("%1/d%2/c%3.mp4").arg(top).arg(i % 4).arg(i)));
    // The third file found queues the abort; singleShot with 0 runs it on the next pass of the
    // event loop, not inside the report.
    m_box.OnOpenFileFound = [this](TSRFichier *record) {
        m_found << record->Caption;
        if (m_found.size() == 3)
            QTimer::singleShot(0, m_box.naAbort, &QAction::trigger);
    };
    m_box.OpenFolder(top);
    WaitIdle();
    // Far fewer than ten files are found, and the job still reports one start and one end.
    EXPECT_LT(m_found.size(), 10);
    EXPECT_EQ(m_events, QStringList({"start", "end"}));
    // Once the job has ended the abort flag is cleared, so the next job can run.
    EXPECT_FALSE(m_box.Aborting());
    m_box.OnOpenFileFound = [this](TSRFichier *record) { m_found << record->Caption; };
    m_found.clear();
    // d0 holds the clips whose i is a multiple of 4, that is 0, 4 up to 36, which makes ten.
    m_box.OpenFolder(top + "/d0");
    WaitIdle();
    EXPECT_EQ(m_found.size(), 10);
}

TEST_F(FileBox, AnAbortQueuedAheadOfAReportEnds)
{
    // An abort run from a queued call (a menu, a script) while the worker's
    // report already waits in the queue behind it: the abort must run that
    // report, or each waits for the other.
    const QString top = Folder("queued");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(test::MakeClip(QString("%1/c%2.mp4").arg(top).arg(i)));
    // Queued before the job starts, this abort can run only when the queue is next processed,
    // which happens inside WaitIdle.
    QMetaObject::invokeMethod(m_box.naAbort, &QAction::trigger, Qt::QueuedConnection);
    m_box.OpenFolder(top);
    // Starting a job asks any running one to stop; the worker clears that as
    // it begins the job, then reports the start and waits.  Nothing runs the
    // queue meanwhile, so the report lines up behind the abort.
    QElapsedTimer clock;
    clock.start();
    // Spins without processing events until the worker has cleared the abort request, then waits
    // 100 ms more so that its start report is already queued behind the abort.
    while (m_box.Aborting() && clock.elapsed() < 10000)
        QThread::msleep(1);
    QThread::msleep(100);
    // A stalled wait is freed by a call queued later, so the test ends.
    bool stalled = false;
    // The watchdog sets stalled, which is captured by reference and still alive when the timer can
    // fire inside WaitIdle, and posts an empty call to free the wait.
    QTimer::singleShot(20000, &m_box, [this, &stalled] {
        stalled = true;
        QMetaObject::invokeMethod(&m_box, [] {}, Qt::QueuedConnection);
    });
    WaitIdle();
    EXPECT_FALSE(stalled) << "the abort waited for a report queued behind it";
    EXPECT_EQ(m_events, QStringList({"start", "end"}));
    // The abort stops the job before any file is found.
    EXPECT_TRUE(m_found.isEmpty());
}

// Emptying the whole catalogue asks a yes/no question first and does nothing on no.
TEST_F(FileBox, ClearBaseAsksFirst)
{
    Catalogue("/m/a.mp4");
    TScriptedDialogService dialogs;
    // The scripted service answers each question with the next queued reply, here no and then yes.
    dialogs.QueueYesNo(false);
    m_box.naClearBase->Execute();
    EXPECT_EQ(Count("1"), 1);
    dialogs.QueueYesNo(true);
    m_box.naClearBase->Execute();
    EXPECT_EQ(Count("1"), 0);
    ASSERT_EQ(dialogs.CountCalls(TScriptedDialogService::Kind::YesNo), 2);
    // Only the start of the question text is checked.
    EXPECT_TRUE(dialogs.Calls()[0].text.startsWith("Do you really want to empty the entire File Database ?"));
}

// Opening a folder goes through the folder picker: cancelling starts no job, and a picked folder
// is scanned and kept as the action's value.
TEST_F(FileBox, FolderActionsGoThroughThePicker)
{
    ASSERT_TRUE(test::MakeClip(Folder("picked/a.mp4")));
    TScriptedDialogService dialogs;
    dialogs.QueueCancel();
    m_box.waOpenFolder->Execute();
    // Cancelling the picker leaves the box idle, with no job to wait for.
    EXPECT_FALSE(m_box.Busy());
    dialogs.QueueFolder(Folder("picked"));
    m_box.waOpenFolder->Execute();
    WaitIdle();
    EXPECT_EQ(m_found, QStringList({Folder("picked/a.mp4")}));
    EXPECT_EQ(dialogs.Calls().back().title, "Select a folder");
    // The action's value keeps the folder that was picked.
    EXPECT_EQ(m_box.waOpenFolder->Value(), Folder("picked"));
}

// Setting the active file stores and lists it at once, without a worker job; a path with no file
// behind it adds nothing.
TEST_F(FileBox, ActiveFileIsStoredOnTheMainThread)
{
    const QString clip = Folder("active.mp4");
    ASSERT_TRUE(test::MakeClip(clip));
    m_box.waActiveFile->SetValue(clip);
    m_box.waActiveFile->SetValue(Folder("nothing-here.mp4"));
    EXPECT_EQ(Captions("SELECT Caption FROM VideoFichiers WHERE Listed=1"), QStringList({clip}));
}

// The default catalogue lives under XDG_DATA_HOME, applying the setting reopens the catalogue
// through the whole chain, and a file that is not a database leaves no connection and is left
// untouched.
TEST(CatalogueModule, DefaultFileAndFolderChainAndUnreadableDatabase)
{
    QTemporaryDir dir;
    // The scoped environment points XDG_DATA_HOME at the temporary folder for the rest of this
    // test.
    test::TScopedEnv env("XDG_DATA_HOME", dir.path().toStdString());
    EXPECT_EQ(TBaseCommon::DefaultDatabaseFile(), dir.path() + "/DoDidove/DoDidove.db3");
    TBaseCommon common;
    QString computed;
    ASSERT_TRUE(common.waFichierBase->OnDefault);
    // OnDefault fills its argument with the default file name.
    common.waFichierBase->OnDefault(computed);
    EXPECT_EQ(computed, TBaseCommon::DefaultDatabaseFile());
    EXPECT_EQ(common.waFichierBase->ScriptName(), "FichierBase");
    EXPECT_TRUE(common.waFichierBase->ApplyWhenLoad());

    // Applying the setting reopens the catalogue, creating the folder chain.
    TKwFileBox box;
    box.CreateNew();
    common.SetFileBox(&box);
    QString shown;
    common.OnShowFileName = [&](const QString &file) { shown = file; };
    // The folders x, y and z do not exist yet; setting the value creates them and the file, and
    // reports the new name through OnShowFileName.
    common.waFichierBase->SetValue(dir.filePath("x/y/z/cat.db3"));
    EXPECT_EQ(shown, dir.filePath("x/y/z/cat.db3"));
    ASSERT_TRUE(common.Db());
    // The video table and the box both use the connection that was just opened.
    EXPECT_EQ(VideoTable().Db(), common.Db());
    EXPECT_EQ(box.Database(), common.Db());
    EXPECT_TRUE(QFile::exists(dir.filePath("x/y/z/cat.db3")));

    // A file that is not a database leaves no connection and is not touched.
    ASSERT_TRUE(test::WriteFile(dir.filePath("bad.db3"), QByteArray(4096, 'x')));
    // The failed open leaves the video table with no connection and the box with an empty list.
    EXPECT_FALSE(common.OpenDatabase(dir.filePath("bad.db3")));
    EXPECT_EQ(VideoTable().Db(), nullptr);
    EXPECT_EQ(box.ListedCount(), 0);
    QFile bad(dir.filePath("bad.db3"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    // The 4096 bytes are read back unchanged.
    EXPECT_EQ(bad.readAll(), QByteArray(4096, 'x'));
}

// A relative name that reads like a SQLite URI must open an ordinary file in the current folder.
TEST(CatalogueModule, ARelativeNameIsAFileEvenWhenItReadsLikeAUri)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        TBaseCommon common;
        // As a URI this would be a database in memory, gone at the close.
        ASSERT_TRUE(common.OpenDatabase("file:cat.db3?mode=memory"));
        TVideoFichier record;
        record.Caption = "/v/a.mp4";
        ASSERT_TRUE(record.Insert());
    }
    TBaseCommon again;
    // The absolute path of the same name finds the stored row, which shows the data went to a file
    // and not to memory.
    ASSERT_TRUE(again.OpenDatabase(dir.filePath("file:cat.db3?mode=memory")));
    TSqliteStatement count(*again.Db(), "SELECT Caption FROM VideoFichiers");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.ColumnText(0), "/v/a.mp4");
    QDir::setCurrent(previous);
}

// Names that are not valid UTF-8 are skipped and reported, while valid names in the same folder
// are still stored.
TEST_F(FileBox, NamesThatAreNotUtf8AreSkippedAndTheRestStored)
{
    const QString top = Folder("bytes");
    ASSERT_TRUE(test::MakeClip(top + "/good.mp4"));
    const QByteArray bad = QFile::encodeName(top) + "/bad\xff\xfe.mp4";
    // Qt cannot name the bad file, so a copy is made under a UTF-8 name and then renamed by bytes.
    ASSERT_TRUE(QFile::copy(top + "/good.mp4", QFile::decodeName(QFile::encodeName(top) + "/tmp.mp4")));
    ASSERT_EQ(::rename(QFile::encodeName(top + "/tmp.mp4").constData(), bad.constData()), 0);
    // A folder whose name is not valid UTF-8 is skipped as well, so the scan does not enter it.
    ASSERT_EQ(::mkdir((QFile::encodeName(top) + "/dir\xe9").constData(), 0700), 0);
    QStringList skipped;
    m_box.OnOpenNameSkipped = [&](const QString &path) { skipped << path; };
    m_box.OpenFolder(top);
    WaitIdle();
    EXPECT_EQ(m_found, QStringList({top + "/good.mp4"}));
    EXPECT_EQ(Count("1"), 1);
    // Counted and reported, never dropped without a word.
    skipped.sort();
    // Skipped names are reported with each bad byte shown as U+FFFD.
    EXPECT_EQ(skipped, QStringList({top + QString::fromUtf8("/bad\uFFFD\uFFFD.mp4"),
                                    top + QString::fromUtf8("/dir\uFFFD")}));
    // Both the file and the folder count as skipped.
    EXPECT_EQ(m_box.Worker()->SkippedCount(), 2);
}

// The abort runs directly inside the folder report, not from the queue, while the box scans every
// file system, and the job must still end.
TEST_F(FileBox, AbortDuringAScanOfEveryFileSystemEndsTheJob)
{
    m_box.OnOpenFolderFound = [this](const QString &folder) {
        m_folders << folder;
        if (m_folders.size() == 2)
            m_box.naAbort->Execute();
    };
    m_box.naOpenAll->Execute();
    WaitIdle();
    EXPECT_EQ(m_events, QStringList({"start", "end"}));
    EXPECT_LE(m_folders.size(), 3);
    // The abort flag is cleared once the job has ended.
    EXPECT_FALSE(m_box.Aborting());
}
