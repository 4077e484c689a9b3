// The real program: its version text, its main window under an X server,
// and a clean exit when the window is closed.
#include "e2e_support.h"

#include <QDir>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace dd::e2e {
namespace {

constexpr int kStartMs = 30000;
constexpr int kExitMs = 15000;
const QString kCaption = QStringLiteral("DoDidove 1.0.0 en");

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

    ASSERT_TRUE(x.SendClose(*window));
    ASSERT_TRUE(run.WaitForExit(kExitMs)) << "the program did not exit after its window was closed";
    EXPECT_FALSE(run.Crashed()) << run.StandardError().toStdString();
    EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
}

} // namespace
} // namespace dd::e2e
