/*
 * Tests the log file: each run framed by an opening and a closing block of four lines that
 * replaces the previous run, lines reaching the file as soon as they are written, nothing written
 * after close, lines held while the file cannot be created and written once it can, whole lines
 * from concurrent writers, and the default file name taken from XDG_STATE_HOME.
 */
#include "uLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/scoped_env.h"

#include <thread>
#include <vector>

using namespace dd;

namespace {

// A missing file gives an empty list. The empty piece after the final newline is dropped, so the
// count equals the lines written.
QStringList FileLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // after the last line's end
    return lines;
}

// The separator has 79 characters: braces around 77 dashes.
const QString kSeparator = QStringLiteral("{") + QString(77, QLatin1Char('-')) + QStringLiteral("}");

} // namespace

TEST(Log, ARunWithoutLinesHoldsExactlyTheEightFramingLinesAndReplacesThePreviousRun)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("state/dodidove/DoDidove.txt"));

    OpenLog(name);
    WriteLog(QStringLiteral("boxOpenFileFound: avant Bframe.update"));
    CloseLog();
    // One line between the two four-line framing blocks gives 9 lines.
    ASSERT_EQ(FileLines(name).size(), 9);

    OpenLog(name);
    EXPECT_TRUE(LogIsOpen());
    CloseLog();
    EXPECT_FALSE(LogIsOpen());

    const QStringList lines = FileLines(name);
    // Exactly 8 lines rather than 9 + 8 shows the second run replaced the first.
    ASSERT_EQ(lines.size(), 8) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[1], kSeparator);
    EXPECT_EQ(lines[2], QStringLiteral("*** Log file for DoDidove ***"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Started on "))) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral(" at ")));
    EXPECT_EQ(lines[4], QString());
    EXPECT_EQ(lines[5], kSeparator);
    EXPECT_EQ(lines[6], QStringLiteral("*** Log file for DoDidove ***"));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("Terminated at "))) << lines[7].toStdString();
}

TEST(Log, TheFileHoldsEveryLineAsSoonAsItIsWrittenAndNothingAfterClose)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("DoDidove.txt"));
    OpenLog(name);
    for (int i = 0; i < 3; ++i) {
        WriteLog(QStringLiteral("line %1 é").arg(i));
        const QStringList lines = FileLines(name);
        // Four opening lines plus i + 1 written lines gives 5 + i.
        ASSERT_EQ(lines.size(), 5 + i);
        EXPECT_EQ(lines.last(), QStringLiteral("line %1 é").arg(i));
    }
    CloseLog();
    WriteLog(QStringLiteral("after close"));
    // 4 opening, 3 written and 4 closing lines make 11; the write after CloseLog is dropped.
    EXPECT_EQ(FileLines(name).size(), 11);
    EXPECT_FALSE(FileLines(name).contains(QStringLiteral("after close")));
}

TEST(Log, LinesThatCouldNotBeWrittenAreWrittenOnceTheFileBecomesWritable)
{
    QTemporaryDir dir;
    // A plain file where the log's folder should be: nothing can be created.
    const QString blocker = dir.filePath(QStringLiteral("state"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString name = blocker + QStringLiteral("/DoDidove.txt");
    OpenLog(name);
    WriteLog(QStringLiteral("first"));
    EXPECT_FALSE(QFile::exists(name));
    // With no file possible, the log holds the 4 opening lines and "first".
    EXPECT_EQ(LogLines().size(), 5);

    ASSERT_TRUE(QFile::remove(blocker));
    ASSERT_TRUE(QDir().mkpath(blocker));
    WriteLog(QStringLiteral("second"));
    const QStringList lines = FileLines(name);
    // The held lines and "second" reach the file together: 4 opening lines, "first" and "second",
    // with no closing block before CloseLog.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[2], QStringLiteral("*** Log file for DoDidove ***"));
    EXPECT_EQ(lines[4], QStringLiteral("first"));
    EXPECT_EQ(lines[5], QStringLiteral("second"));
    CloseLog();
}

TEST(Log, LinesFromSeveralThreadsStayWhole)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("DoDidove.txt"));
    OpenLog(name);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                WriteLog(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(40, QLatin1Char('x')));
        });
    for (std::thread &t : threads)
        t.join();
    CloseLog();
    const QStringList lines = FileLines(name);
    // 8 framing lines plus 4 threads times 50 lines.
    ASSERT_EQ(lines.size(), 8 + 200);
    for (int i = 4; i < 204; ++i)
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("thread ")) && lines[i].endsWith(QString(40, QLatin1Char('x'))))
            << lines[i].toStdString();
}

TEST(Log, DefaultFileLiesInTheStateFolder)
{
    test::TScopedEnv env("XDG_STATE_HOME", "/tmp/some-state");
    EXPECT_EQ(DefaultLogFileName(), QStringLiteral("/tmp/some-state/dodidove/DoDidove.txt"));
    // A relative XDG_STATE_HOME is ignored, and the name falls back to a path ending in
    // .local/state.
    env.Set("XDG_STATE_HOME", "relative/state"); // not absolute: ignored
    EXPECT_TRUE(DefaultLogFileName().endsWith(QStringLiteral("/.local/state/dodidove/DoDidove.txt")));
}
