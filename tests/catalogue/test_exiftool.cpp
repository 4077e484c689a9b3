// exiftool: the tag lookup and the two mark-up texts on captured output, and
// the runner on real files with the real tool: batch and one-shot runs agree,
// a second process only for a job with many files, odd names reach the tool intact, a dead batch process falls back, a hung
// tool is killed.

#include "catalogue_support.h"

#include "uExifBatch.h"
#include "uExifText.h"
#include "uExifTool.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "support/scoped_env.h"

#include <csignal>
#include <optional>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>

using namespace dd;

namespace {

// The captured output includes a line without a colon and an upper-case "FILE NAME" line, so the
// lookup and FullText can be checked against both.
const QStringList kCaptured = {
    "ExifTool Version Number         : 12.57",
    "File Name                       : clip.mp4",
    "File Size                       : 19 kB",
    "Create Date                     : 2021:03:04 05:06:07",
    "Duration                        : 1.00 s",
    "Track Duration                  : 1.00 s",
    "Image Width                     : 64",
    "Image Height                    : 48",
    "Compressor ID                   : avc1",
    "Warning without colon",
    "FILE NAME                       : upper",
};

bool HaveExifTool()
{
    // The runner tests are skipped when exiftool is not found on PATH.
    return !QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty();
}

// exiftool's access-time line changes when reading a file moves the access
// time; an access time after the modification time stays put.
void SettleAccessTime(const QString &path)
{
    // times[0] is the access time, filled in below; UTIME_OMIT in times[1] leaves the modification
    // time as it is.
    struct timespec times[2] = {{0, 0}, {0, UTIME_OMIT}};
    clock_gettime(CLOCK_REALTIME, &times[0]);
    // One hour ahead keeps the access time after the modification time through both runs of the
    // same file.
    times[0].tv_sec += 3600;
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

class ExifRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveExifTool())
            GTEST_SKIP() << "exiftool is not installed";
        // The path is reset for each test, because some tests point it at a script or at nothing.
        SetExifToolPath(DefaultExifToolPath());
    }
    // The timeout is restored here because the hung-tool test lowers it to 300 ms.
    void TearDown() override { SetExifToolTimeoutMs(kDefaultExifToolTimeoutMs); }
    QTemporaryDir m_dir;
};

} // namespace

TEST(ExifText, TagLookupMatchesPaddedDescriptionPrefix)
{
    struct Case {
        const char *tag;
        const char *value;
    } cases[] = {
        {"Create date", "2021:03:04 05:06:07"}, // case ignored, colons of the value kept
        {"  Duration ", "1.00 s"},              // the first line that matches wins
        {"Image Width", "64"},
        {"Warning", "Warning without colon"},
        {"Audio Format", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetTagValue(QString::fromLatin1(c.tag), kCaptured), QString::fromLatin1(c.value)) << c.tag;
}

TEST(ExifText, SummaryListsElevenTagsAndTheEncoder)
{
    const QString text = SummaryText(kCaptured);
    EXPECT_TRUE(text.startsWith("<br>  File Size:   <color Navy>19 kB</color><br>  Create Date:   <color "
                                "Navy>2021:03:04 05:06:07</color><br>  Duration:   <color Navy>1.00 s</color>"));
    EXPECT_TRUE(text.contains("<br>  Audio Format:   <color Navy></color>"));
    EXPECT_TRUE(text.endsWith("<br>  Audio Sample Rate:   <color Navy></color>"
                              "<br>  Encoder:   <color Navy>     ---</color>"));
    // Twelve breaks in all: one before each of the eleven tags and one before the encoder.
    EXPECT_EQ(text.count("<br>"), 12);
    // An unpadded "Encoder : Lavf59" is still read, and its value replaces the "---".
    EXPECT_TRUE(SummaryText({"Encoder : Lavf59"}).endsWith("<br>  Encoder:   <color Navy>Lavf59</color>"));
}

TEST(ExifText, FullListSkipsToolLinesAndExactFileName)
{
    EXPECT_EQ(FullText(kCaptured),
              "<br>  File Size:   <color Blue>19 kB</color>"
              "<br>  Create Date:   <color Blue>2021:03:04 05:06:07</color>"
              "<br>  Duration:   <color Blue>1.00 s</color>"
              "<br>  Track Duration:   <color Blue>1.00 s</color>"
              "<br>  Image Width:   <color Blue>64</color>"
              "<br>  Image Height:   <color Blue>48</color>"
              "<br>  Compressor ID:   <color Blue>avc1</color>"
              "<br>  FILE NAME:   <color Blue>upper</color>");
    // This line is left out like the version line, so the tool's name is matched whatever its
    // case. The "File Name" line is left out by exact case, while "FILE NAME" above is kept.
    EXPECT_EQ(FullText({"Using EXIFTOOL here : x"}), "");
}

TEST(ExifText, OutputSplitsIntoLinesWithoutTrailingEmptyLine)
{
    // Both CRLF and LF end a line, and the final newline adds no empty entry.
    EXPECT_EQ(SplitToolOutput("a : 1\r\nb : 2\n"), QStringList({"a : 1", "b : 2"}));
    EXPECT_TRUE(SplitToolOutput("").isEmpty());
}

TEST_F(ExifRunner, BatchLinesEqualOneShotLinesOnEveryFixture)
{
    const QStringList files = test::FixtureFiles();
    ASSERT_FALSE(files.isEmpty());
    TExifToolSession session;
    qint64 pid = 0;
    for (const QString &file : files) {
        // Settling before both runs lets the batch and one-shot outputs carry the same access-time
        // line.
        SettleAccessTime(file);
        QStringList batch, oneShot;
        ASSERT_TRUE(RunExifTool(file, batch)) << qPrintable(file);
        // The pid is taken after the first file, and every later file must reuse it.
        if (!pid)
            pid = session.BatchProcessId();
        EXPECT_EQ(session.BatchProcessId(), pid) << "one batch process serves every file";
        {
            // A nested session with no batch yet would start one; run this one
            // on a thread without a session by leaving the batch out.
            std::thread([&] { RunExifTool(file, oneShot); }).join();
        }
        EXPECT_FALSE(batch.isEmpty()) << qPrintable(file);
        EXPECT_EQ(batch, oneShot) << qPrintable(file);
    }
    EXPECT_NE(pid, 0);
}

TEST_F(ExifRunner, AnnouncedFilesAnswerTheirOwnLinesInAnyOrder)
{
    QStringList files;
    for (int i = 0; i < 8; ++i) {
        files << m_dir.filePath(QString("c%1.mp4").arg(i));
        ASSERT_TRUE(test::MakeClip(files.last()));
    }
    TExifToolSession session;
    auto name = [&](const QString &file) {
        QStringList lines;
        EXPECT_TRUE(RunExifTool(file, lines)) << qPrintable(file);
        return GetTagValue("File Name", lines);
    };
    // Files 0 to 5 are announced. The loop runs them out of order, runs file 7 which was never
    // announced, and never runs file 3.
    session.Announce(files.mid(0, 6));
    // In order, out of order, one announced and never run, one not announced.
    for (int i : {0, 2, 1, 4, 7, 5})
        EXPECT_EQ(name(files[i]), QString("c%1.mp4").arg(i));
    session.Announce({files[6], files[3]});
    // Announcing file 3 again moves it ahead of file 0 rather than adding it twice.
    session.Announce({files[3], files[0]}); // files[3] moves to the front
    EXPECT_EQ(name(files[0]), "c0.mp4");
    // Forget clears what was announced, and files 6, 3 and 1 must still answer with their own
    // names.
    session.Forget();
    for (int i : {6, 3, 1})
        EXPECT_EQ(name(files[i]), QString("c%1.mp4").arg(i));
}

TEST_F(ExifRunner, ASecondProcessOnlyForAJobWithManyFiles)
{
    const QString clip = m_dir.filePath("clip.mp4");
    ASSERT_TRUE(test::MakeClip(clip));
    QStringList files;
    for (int i = 0; i < 45; ++i) {
        files << m_dir.filePath(QString("c%1.mp4").arg(i));
        ASSERT_TRUE(QFile::copy(clip, files.last()));
    }
    // The expected number of processes is capped by the thread count, so a single-core machine
    // expects one.
    const int both = std::min(2, QThread::idealThreadCount());
    auto runAll = [&](TExifToolSession &session, const QStringList &some) {
        session.Announce(some);
        for (const QString &file : some) {
            QStringList lines;
            ASSERT_TRUE(RunExifTool(file, lines));
            EXPECT_EQ(GetTagValue("File Name", lines), QFileInfo(file).fileName());
        }
    };
    {
        TExifToolSession session;
        for (int job = 0; job < 2; ++job) {
            // Two jobs of five files, each forgotten after it is run.
            runAll(session, files.mid(job * 5, 5));
            session.Forget();
        }
        EXPECT_EQ(session.Pool().ProcessCount(), 1) << "small jobs pay one start of the tool";
        // A scan of a tree of small folders announces a few files at a time.
        for (int i = 10; i < 45; i += 7)
            runAll(session, files.mid(i, 7));
        EXPECT_EQ(session.Pool().ProcessCount(), both);
    }
    {
        // Files announced before the tool's first run are queued ahead.
        TExifToolSession session;
        // All 45 files are announced before any run, so the first run already brings the pool to
        // its full count.
        session.Announce(files);
        QStringList lines;
        ASSERT_TRUE(RunExifTool(files[0], lines));
        EXPECT_EQ(session.Pool().ProcessCount(), both);
        runAll(session, files.mid(1));
    }
}

TEST_F(ExifRunner, OddNamesReachTheToolIntact)
{
    // Quotes, shell expansions, a newline, leading and trailing blanks, and a leading "-" or "#".
    const QStringList names = {"it's a \"clip\".mp4", "$HOME `id` $(x).mp4", "new\nline.mp4",
                               "  blanks .mp4", "-dash.mp4", "#hash.mp4"};
    TExifToolSession session;
    // Bare names too, so a name that begins with "-" or "#" is given as is.
    const QString previous = QDir::currentPath();
    // The current folder is changed so the bare names below resolve to the clips.
    QDir::setCurrent(m_dir.path());
    for (const QString &name : names) {
        const QString path = m_dir.filePath(name);
        ASSERT_TRUE(test::MakeClip(path)) << qPrintable(name);
        for (const QString &argument : {path, name}) {
            QStringList lines;
            ASSERT_TRUE(RunExifTool(argument, lines)) << qPrintable(argument);
            EXPECT_EQ(GetTagValue("Image Width", lines), "64") << qPrintable(argument);
            // Only the first line of each name, trimmed, is compared as a prefix of the reported
            // file name.
            EXPECT_TRUE(GetTagValue("File Name", lines).startsWith(name.section('\n', 0, 0).trimmed()))
                << qPrintable(argument);
        }
    }
    QDir::setCurrent(previous);
    EXPECT_FALSE(QFile::exists(m_dir.filePath("x).mp4"))); // nothing was run by a shell
}

TEST_F(ExifRunner, DeadBatchProcessFallsBackAndIsRestarted)
{
    const QString path = m_dir.filePath("clip.mp4");
    ASSERT_TRUE(test::MakeClip(path));
    TExifToolSession session;
    QStringList lines;
    ASSERT_TRUE(RunExifTool(path, lines));
    const qint64 pid = session.BatchProcessId();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    lines.clear();
    ASSERT_TRUE(RunExifTool(path, lines));
    EXPECT_EQ(GetTagValue("Image Height", lines), "48");
    lines.clear();
    ASSERT_TRUE(RunExifTool(path, lines));
    EXPECT_EQ(GetTagValue("Image Height", lines), "48");
    EXPECT_NE(session.BatchProcessId(), pid);
}

TEST_F(ExifRunner, HungToolIsKilledAndCountsAsNoRun)
{
    // A tool that never answers: the fault the real one cannot be made to show.
    const QString tool = m_dir.filePath("hang.sh");
    // exec replaces the shell with sleep, so the timeout has a single process to kill.
    ASSERT_TRUE(test::WriteFile(tool, "#!/bin/sh\nexec sleep 60\n"));
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetExifToolPath(tool);
    SetExifToolTimeoutMs(300);
    // The first pass runs with no session (one-shot), and the second inside a session (batch).
    for (bool batch : {false, true}) {
        std::optional<TExifToolSession> session;
        if (batch)
            session.emplace();
        QStringList lines = {"old"};
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(RunExifTool(m_dir.filePath("x.mp4"), lines));
        // A failed run leaves the caller's lines exactly as they were.
        EXPECT_EQ(lines, QStringList({"old"}));
        // With a 300 ms timeout, five seconds leaves ample room while still catching the 60-second
        // sleep.
        EXPECT_LT(timer.elapsed(), 5000);
    }
}

TEST_F(ExifRunner, NoToolMeansNoRunAndLinesUnchanged)
{
    QStringList lines = {"kept"};
    // An empty path, a missing file, and a missing file inside a session must all fail without
    // touching lines.
    SetExifToolPath(QString());
    EXPECT_FALSE(RunExifTool(m_dir.filePath("x.mp4"), lines));
    SetExifToolPath(m_dir.filePath("no-such-tool"));
    EXPECT_FALSE(RunExifTool(m_dir.filePath("x.mp4"), lines));
    TExifToolSession session;
    EXPECT_FALSE(RunExifTool(m_dir.filePath("x.mp4"), lines));
    EXPECT_EQ(lines, QStringList({"kept"}));
}

TEST(ExifToolPath, SharedDataFolderCopyFirstThenThePath)
{
    QTemporaryDir dir;
    // The temporary folder is placed first among the data folders. With no copy in it yet, the
    // default falls back to the PATH search.
    test::TScopedEnv env("XDG_DATA_DIRS", (dir.path() + ":/usr/share").toStdString());
    EXPECT_EQ(DefaultExifToolPath(), QStandardPaths::findExecutable("exiftool"));
    const QString shared = dir.filePath("Vantrel/Exif/exiftool");
    // Once a copy exists under the first data folder, it is preferred over the one on PATH.
    ASSERT_TRUE(test::WriteFile(shared, "#!/bin/sh\n"));
    EXPECT_EQ(DefaultExifToolPath(), shared);
}
