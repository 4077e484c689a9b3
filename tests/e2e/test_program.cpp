// The real program: its version text, its main window under an X server,
// a clean exit when the window is closed, a start despite an unusable
// settings hive.
#include "e2e_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace dd::e2e {
namespace {

constexpr int kStartMs = 30000;
constexpr int kExitMs = 15000;
const QString kCaption = QStringLiteral("DoDidove 1.0.0 en");
const QString kSaveDialog = QStringLiteral("Saving the preferences of DoDidove");

TEST(Program, VersionOptionPrintsNameAndVersionAndExits)
{
    TProgramRun run;
    QString error;
    ASSERT_TRUE(run.Start({QStringLiteral("--version")}, QString(), error)) << error.toStdString();
    ASSERT_TRUE(run.WaitForExit(kExitMs)) << "--version did not return";
    EXPECT_FALSE(run.Crashed());
    EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
    EXPECT_EQ(run.StandardOutput(), QByteArray("DoDidove 1.0.0\n"));
}

TEST(Program, StartsUnderXDrawsItsCaptionedWindowAndExitsZeroWhenClosed)
{
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";

    TXvfb xvfb;
    QString error;
    ASSERT_TRUE(xvfb.Start(error)) << error.toStdString();
    TXConnection x;
    ASSERT_TRUE(x.Open(xvfb.Display(), error)) << error.toStdString();

    TProgramRun run;
    ASSERT_TRUE(run.Start({}, xvfb.Display(), error)) << error.toStdString();

    const auto window = x.WaitForWindow(kCaption, kStartMs);
    ASSERT_TRUE(window.has_value()) << "no window titled \"" << kCaption.toStdString()
                                    << "\"; viewable windows: "
                                    << x.ViewableTitles().join(QStringLiteral(", ")).toStdString()
                                    << "\nprogram stderr:\n" << run.StandardError().toStdString();

    // The root window is black, so a window that was never painted reads as
    // black too; give the first paint a moment to land.
    QImage shot;
    QDeadlineTimer painted(kStartMs);
    do {
        shot = x.Screenshot(*window);
        if (!shot.isNull() && NonBlackPixels(shot) > 0)
            break;
        QThread::msleep(100);
    } while (!painted.hasExpired());
    ASSERT_FALSE(shot.isNull()) << "the window's content could not be read";
    EXPECT_GT(shot.width(), 100);
    EXPECT_GT(shot.height(), 100);
    // Most of the window is the toolkit's background, not black.
    EXPECT_GT(NonBlackPixels(shot), qsizetype(shot.width()) * shot.height() / 2);

    const QString shotPath = QDir(QStringLiteral(DODIDOVE_BINARY_DIR)).filePath(QStringLiteral("e2e_main_window.png"));
    ASSERT_TRUE(shot.save(shotPath, "PNG")) << shotPath.toStdString();
    const QImage reread(shotPath);
    EXPECT_EQ(reread.size(), shot.size());

    // Closed the first time, the program asks where to keep the
    // preferences; a termination signal then ends it without an answer.
    ASSERT_TRUE(x.SendClose(*window));
    ASSERT_TRUE(x.WaitForWindow(kSaveDialog, kStartMs).has_value())
        << "no save dialog; viewable windows: " << x.ViewableTitles().join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(run.Signal(SIGTERM));
    ASSERT_TRUE(run.WaitForExit(kExitMs)) << "the program did not exit after SIGTERM";
    EXPECT_FALSE(run.Crashed()) << run.StandardError().toStdString();
    EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
    // The log of the run ends with its closing line.
    QFile log(run.Home() + QStringLiteral("/.local/state/dodidove/DoDidove.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = log.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // after the last line's end
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[2], "*** Log file for DoDidove ***");
    EXPECT_TRUE(lines.last().startsWith("Terminated at ")) << lines.last().toStdString();
}

// Every program of the project answers --help on standard output with exit 0
// and refuses an unknown option with its usage on standard error and exit 2,
// without needing a display.
// The program reports an unusable hive on standard error and starts anyway.
TEST(Program, StartsWithAnUnusableSettingsHive)
{
    const QString program = QStringLiteral(DODIDOVE_BINARY_DIR "/dodidove");
    ASSERT_TRUE(QFile::exists(program));
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("config/DoDidove")));
    QFile junk(dir.filePath("config/DoDidove/settings.db3"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray("not a database at all ").repeated(50));
    junk.close();

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("HOME", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(10000));
    QByteArray errors;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!errors.contains("settings.db3") && process.state() == QProcess::Running &&
           std::chrono::steady_clock::now() < deadline) {
        process.waitForReadyRead(200);
        errors += process.readAllStandardError();
    }
    EXPECT_TRUE(errors.contains("is not a settings database")) << errors.toStdString();
    // Still running a moment later: it started despite the hive.
    EXPECT_FALSE(process.waitForFinished(1500));
    EXPECT_EQ(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished(10000);
}

TEST(Program, EveryProgramAnswersHelpAndRefusesUnknownOptions)
{
    struct Case {
        const char *program;
        QStringList unknown;
        const char *inHelp;
    } cases[] = {
        {"dodidove", {}, "+videoright -videoright"},
        {"dodidove-scan", {"--bogus"}, "usage: dodidove-scan"},
        {"dodidove-probe", {"--bogus"}, "usage: dodidove-probe"},
        {"dodidove-script", {"--bogus"}, "usage: dodidove-script"},
        {"dodidove-reg", {"--bogus"}, "usage: dodidove-reg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        const QString path = QStringLiteral(DODIDOVE_BINARY_DIR "/") + QLatin1String(c.program);
        TProgramRun help;
        QString error;
        ASSERT_TRUE(help.StartProgram(path, {QStringLiteral("--help")}, QString(), error)) << error.toStdString();
        ASSERT_TRUE(help.WaitForExit(kExitMs));
        EXPECT_FALSE(help.Crashed());
        EXPECT_EQ(help.ExitCode(), 0) << help.StandardError().toStdString();
        EXPECT_TRUE(help.StandardOutput().contains(c.inHelp)) << help.StandardOutput().toStdString();
        if (c.unknown.isEmpty())
            continue;
        TProgramRun wrong;
        ASSERT_TRUE(wrong.StartProgram(path, c.unknown, QString(), error)) << error.toStdString();
        ASSERT_TRUE(wrong.WaitForExit(kExitMs));
        EXPECT_EQ(wrong.ExitCode(), 2);
        EXPECT_TRUE(wrong.StandardError().contains("usage")) << wrong.StandardError().toStdString();
        EXPECT_TRUE(wrong.StandardOutput().isEmpty());
    }
}

} // namespace
} // namespace dd::e2e
