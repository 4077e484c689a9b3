// dodidove-scan, the headless file box: a scan killed with SIGKILL leaves a
// sound catalogue whose every row is complete, and a later scan finishes it.

#include "catalogue_support.h"

#include "uCatalogueDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace dd;

namespace {

QString ScanTool()
{
    return QStringLiteral(DODIDOVE_BINARY_DIR "/dodidove-scan");
}

} // namespace

TEST(ScanTool, KilledMidScanLeavesAnIntactCatalogueOfCompleteRows)
{
    ASSERT_TRUE(QFile::exists(ScanTool())) << "build the dodidove-scan target";
    if (QStandardPaths::findExecutable("exiftool").isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    QTemporaryDir dir;
    const int files = 120;
    for (int i = 0; i < files; ++i)
        ASSERT_TRUE(test::MakeClip(dir.filePath(QString("media/f%1/clip%2.mp4").arg(i % 6).arg(i))));
    const QString db = dir.filePath("catalogue.db3");

    QProcess scan;
    scan.start(ScanTool(), {"--db", db, "--folder", dir.filePath("media")});
    ASSERT_TRUE(scan.waitForStarted());
    int seen = 0;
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
            EXPECT_EQ(rows.ColumnText(2) + rows.ColumnText(1), caption);
            EXPECT_EQ(rows.ColumnInt(3), 64) << qPrintable(caption);
            EXPECT_EQ(rows.ColumnInt(4), 48) << qPrintable(caption);
            EXPECT_EQ(rows.ColumnInt(5), 1);
            EXPECT_TRUE(rows.ColumnText(6).contains("Image Width")) << qPrintable(caption);
            EXPECT_EQ(rows.ColumnText(7), "Year 2021");
            EXPECT_GT(rows.ColumnInt(8), 0);
        }
        EXPECT_GE(count, seen - 1);
        EXPECT_LT(count, files);
    }

    // The same folder again completes the catalogue without doubling a row.
    QProcess again;
    again.start(ScanTool(), {"--db", db, "--folder", dir.filePath("media")});
    ASSERT_TRUE(again.waitForFinished(120000));
    EXPECT_EQ(again.exitCode(), 0);
    const QByteArray output = again.readAllStandardOutput();
    EXPECT_EQ(output.count("\nfile: ") + (output.startsWith("file: ") ? 1 : 0), files);
    EXPECT_EQ(output.count("folder: "), 7);
    EXPECT_TRUE(output.endsWith(QString("listed: %1\n").arg(files).toUtf8())) << output.right(60).constData();
    auto catalogue = OpenCatalogue(db);
    ASSERT_TRUE(catalogue);
    TSqliteStatement distinct(*catalogue, "SELECT count(*), count(DISTINCT Caption) FROM VideoFichiers");
    ASSERT_TRUE(distinct.Step());
    EXPECT_EQ(distinct.ColumnInt(0), files);
    EXPECT_EQ(distinct.ColumnInt(1), files);
}

TEST(ScanTool, RefusesBadArgumentsAndAnUnusableDatabase)
{
    ASSERT_TRUE(QFile::exists(ScanTool()));
    QTemporaryDir dir;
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
