// dodidove-scan, the headless file box: a scan killed with SIGKILL leaves a
// sound catalogue whose every row is complete, and a later scan finishes it.

#include "catalogue_support.h"

#include "uCatalogueDb.h"
#include "uTable.h"
#include "uVideoFichier.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace dd;

namespace {

QString ScanTool()
{
    // The tool's path is fixed when the tests are built. The first test fails with a hint if the
    // target was not built.
    return QStringLiteral(DODIDOVE_BINARY_DIR "/dodidove-scan");
}

} // namespace

TEST(ScanTool, KilledMidScanLeavesAnIntactCatalogueOfCompleteRows)
{
    ASSERT_TRUE(QFile::exists(ScanTool())) << "build the dodidove-scan target";
    if (QStandardPaths::findExecutable("exiftool").isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    QTemporaryDir dir;
    // 120 clips are spread over six subfolders, f0 to f5, by i % 6, so the scan has enough work to
    // be killed partway through.
    const int files = 120;
    for (int i = 0; i < files; ++i)
        ASSERT_TRUE(test::MakeClip(dir.filePath(QString("media/f%1/clip%2.mp4").arg(i % 6).arg(i))));
    const QString db = dir.filePath("catalogue.db3");

    QProcess scan;
    scan.start(ScanTool(), {"--db", db, "--folder", dir.filePath("media")});
    ASSERT_TRUE(scan.waitForStarted());
    int seen = 0;
    // The outer loop waits up to 30 s for more output and stops once 12 "file: " lines are seen.
    // The inner loop takes every complete line already buffered, so seen may go past 12.
    while (seen < 12 && scan.waitForReadyRead(30000))
        while (scan.canReadLine())
            seen += scan.readLine().startsWith("file: ") ? 1 : 0;
    ASSERT_GE(seen, 12);
    scan.kill(); // SIGKILL: no chance to clean up
    scan.waitForFinished();

    {
        auto catalogue = OpenCatalogue(db);
        ASSERT_TRUE(catalogue);
        TSqliteStatement check(*catalogue, "PRAGMA integrity_check");
        ASSERT_TRUE(check.Step());
        EXPECT_EQ(check.ColumnText(0), "ok");
        TSqliteStatement rows(*catalogue, "SELECT Caption, ListName, Folder, Width, Height, Listed, Exif, "
                                          "Tome, LSize FROM VideoFichiers");
        int count = 0;
        while (rows.Step()) {
            ++count;
            const QString caption = rows.ColumnText(0);
            EXPECT_TRUE(QFile::exists(caption)) << qPrintable(caption);
            // Every stored row must be whole: its path parts add up to Caption, its metadata comes
            // from exiftool, and its size is above zero.
            EXPECT_EQ(rows.ColumnText(2) + rows.ColumnText(1), caption);
            EXPECT_EQ(rows.ColumnInt(3), 64) << qPrintable(caption);
            EXPECT_EQ(rows.ColumnInt(4), 48) << qPrintable(caption);
            EXPECT_EQ(rows.ColumnInt(5), 1);
            EXPECT_TRUE(rows.ColumnText(6).contains("Image Width")) << qPrintable(caption);
            EXPECT_EQ(rows.ColumnText(7), "Year 2021");
            EXPECT_GT(rows.ColumnInt(8), 0);
        }
        // The last file announced may not have been committed when the process died, hence seen -
        // 1. Fewer than 120 rows shows that the kill really came mid-scan.
        EXPECT_GE(count, seen - 1);
        EXPECT_LT(count, files);
    }

    // The same folder again completes the catalogue without doubling a row.
    QProcess again;
    again.start(ScanTool(), {"--db", db, "--folder", dir.filePath("media")});
    ASSERT_TRUE(again.waitForFinished(120000));
    EXPECT_EQ(again.exitCode(), 0);
    const QByteArray output = again.readAllStandardOutput();
    // The first "file: " line has no newline before it, so it is counted apart. Seven "folder: "
    // lines match the media folder plus its six subfolders.
    EXPECT_EQ(output.count("\nfile: ") + (output.startsWith("file: ") ? 1 : 0), files);
    EXPECT_EQ(output.count("folder: "), 7);
    EXPECT_TRUE(output.endsWith(QString("listed: %1\n").arg(files).toUtf8())) << output.right(60).constData();
    auto catalogue = OpenCatalogue(db);
    ASSERT_TRUE(catalogue);
    TSqliteStatement distinct(*catalogue, "SELECT count(*), count(DISTINCT Caption) FROM VideoFichiers");
    ASSERT_TRUE(distinct.Step());
    // 120 rows with 120 distinct captions means the rescan added only the missing files and stored
    // none twice.
    EXPECT_EQ(distinct.ColumnInt(0), files);
    EXPECT_EQ(distinct.ColumnInt(1), files);
}

TEST(ScanTool, RefusesBadArgumentsAndAnUnusableDatabase)
{
    ASSERT_TRUE(QFile::exists(ScanTool()));
    QTemporaryDir dir;
    // 2048 bytes of 'z' make a file that exists but is not an SQLite database.
    ASSERT_TRUE(test::WriteFile(dir.filePath("not.db3"), QByteArray(2048, 'z')));
    struct Case {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{}, 2},
        {{"--db"}, 2},
        {{"--db", dir.filePath("a.db3")}, 2},
        {{"--db", dir.filePath("a.db3"), "--bogus"}, 2},
        {{"--db", dir.filePath("not.db3"), "--count"}, 1},
        {{"--db", dir.filePath("a.db3"), "--count"}, 0},
    };
    for (const Case &c : cases) {
        QProcess tool;
        tool.start(ScanTool(), c.args);
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), c.exitCode) << qPrintable(c.args.join(' '));
    }
}

TEST(ScanTool, RescanUnderAnotherLocaleKeepsOneRowPerFileAndTheStockShellReadsIt)
{
    ASSERT_TRUE(QFile::exists(ScanTool()));
    const QString shell = QStandardPaths::findExecutable("sqlite3");
    ASSERT_FALSE(shell.isEmpty()) << "scripts/setup.sh installs the sqlite3 shell";
    QTemporaryDir dir;
    const QString db = dir.filePath("catalogue.db3");
    // Names that Swedish and the root collation order differently, and
    // names that differ only in case.
    const QStringList names = {"a.mp4", "ä.mp4", "å.mp4", "ö.mp4", "o.mp4", "z.mp4", "Z.mp4", "my_x.mp4", "myAx.mp4"};
    for (const QString &name : names)
        ASSERT_TRUE(test::WriteFile(dir.filePath("media/" + name), "x"));
    {
        // A catalogue of an earlier version, with its index in the program's
        // own collation.
        auto catalogue = OpenCatalogue(db);
        ASSERT_TRUE(catalogue);
        TTable table(QStringLiteral("VideoFichiers"), VideoColumns());
        ASSERT_TRUE(table.CreateTable(catalogue));
        // This index uses NOWIDECASE, a collation only the program defines, so the stock shell
        // could not use or check it while it remains.
        catalogue->Exec("CREATE INDEX xVideoFichiers_TrimCaption ON VideoFichiers (trim(Caption) COLLATE NOWIDECASE);");
    }
    // Runs the tool under the given locale with no exiftool and any extension accepted, and
    // returns the last non-empty line of its output, the "listed:" total.
    auto scan = [&](const char *locale, const QStringList &args) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", locale);
        env.insert("LANG", locale);
        tool.setProcessEnvironment(env);
        tool.start(ScanTool(), QStringList({"--db", db, "--exiftool", "", "--any-ext"}) + args);
        EXPECT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
        return QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).last().toStdString();
    };
    // The stock sqlite3 shell lacks the program's collation and functions, so its success shows
    // the file needs neither.
    auto shellRun = [&](const QString &sql) {
        QProcess process;
        process.start(shell, {db, sql});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toStdString();
    };
    const std::string count = QString("listed: %1").arg(names.size()).toStdString();
    EXPECT_EQ(scan("sv_SE.UTF-8", {"--folder", dir.filePath("media")}), count);
    EXPECT_EQ(scan("C.UTF-8", {"--folder", dir.filePath("media")}), count);
    EXPECT_EQ(scan("de_DE.UTF-8", {"--empty", "--folder", dir.filePath("media")}), count);
    // Nine rows with nine binary-distinct captions shows that rescans under Swedish, C and German
    // locales neither doubled a file nor merged z with Z.
    EXPECT_EQ(shellRun("SELECT count(*), count(DISTINCT Caption COLLATE BINARY) FROM VideoFichiers"),
              QString("%1|%1").arg(names.size()).toStdString());
    // Nothing stored depends on what only the program defines.
    EXPECT_EQ(shellRun("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%NOWIDECASE%' OR sql LIKE '%wideupper%' "
                       "OR name='xVideoFichiers_TrimCaption'"),
              "0");
    EXPECT_EQ(shellRun("PRAGMA integrity_check"), "ok");
    // SQLite's LIKE ignores ASCII case, so "%z.mp4" matches both z.mp4 and Z.mp4.
    EXPECT_EQ(shellRun("UPDATE VideoFichiers SET Listed=0 WHERE Caption LIKE '%z.mp4'; SELECT changes()"), "2");

    // The filter's text is plain text, "_" included.
    EXPECT_EQ(scan("C.UTF-8", {"--filter", "my_x"}), "listed: 1");
    EXPECT_EQ(scan("C.UTF-8", {"--filter", ".MP4"}), count);
}
