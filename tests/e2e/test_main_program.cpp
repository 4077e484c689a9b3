// The real program as a user meets it: the save dialog at the first close,
// the preferences found again at the next start, and the signals that end
// it as a close does.
#include "e2e_support.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>

namespace dd::e2e {
namespace {

constexpr int kStartMs = 30000;
constexpr int kExitMs = 15000;
const QString kCaption = QStringLiteral("DoDidove 1.0.0 en");
const QString kSaveDialog = QStringLiteral("Saving the preferences of DoDidove");

// The stored values of the main window, as dodidove-reg shows them; empty
// when nothing was stored.
QString StoredPreferences(const QString &home)
{
    TProgramRun reg;
    reg.SetEnvironment(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    QString error;
    if (!reg.StartProgram(QStringLiteral(DODIDOVE_BINARY_DIR "/dodidove-reg"),
                          {QStringLiteral("query"), QStringLiteral("HKCU\\Software\\Vantrel\\DoDidove\\mainform")},
                          QString(), error) ||
        !reg.WaitForExit(kExitMs) || reg.ExitCode() != 0)
        return {};
    return QString::fromUtf8(reg.StandardOutput());
}

class MainProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbInstalled())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        QString error;
        ASSERT_TRUE(xvfb.Start(error)) << error.toStdString();
        ASSERT_TRUE(x.Open(xvfb.Display(), error)) << error.toStdString();
    }
    // Starts the program in `home` and waits for its window.
    std::optional<unsigned long> Start(TProgramRun &run, const QString &home, const QStringList &arguments)
    {
        run.SetEnvironment(QStringLiteral("HOME"), home);
        run.SetEnvironment(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        run.SetEnvironment(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        run.SetEnvironment(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
        QString error;
        if (!run.Start(arguments, xvfb.Display(), error)) {
            ADD_FAILURE() << error.toStdString();
            return std::nullopt;
        }
        const auto window = x.WaitForWindow(kCaption, kStartMs);
        if (!window)
            ADD_FAILURE() << "no main window; stderr:\n" << run.StandardError().toStdString();
        return window;
    }

    QTemporaryDir home;
    TXvfb xvfb;
    TXConnection x;
};

TEST_F(MainProgram, TheFirstCloseAsksWhereToKeepThePreferencesAndTheNextStartUsesThem)
{
    {
        TProgramRun run;
        const auto window = Start(run, home.path(), {QStringLiteral("--formsave=(30, 40, 1230, 800)")});
        ASSERT_TRUE(window);
        ASSERT_TRUE(WaitUntil([&] { return x.Geometry(*window) == QRect(30, 40, 1200, 760); }, kStartMs))
            << "the window is at " << x.Geometry(*window).x() << "," << x.Geometry(*window).y();
        ASSERT_TRUE(x.SendClose(*window));
        const auto dialog = x.WaitForWindow(kSaveDialog, kStartMs);
        ASSERT_TRUE(dialog) << x.ViewableTitles().join(", ").toStdString();
        ASSERT_TRUE(x.Click(*dialog, QPoint(39 + 60, 286 + 30))) << x.LastError().toStdString(); // "Normal"
        ASSERT_TRUE(run.WaitForExit(kExitMs)) << "no exit after the answer";
        EXPECT_FALSE(run.Crashed());
        EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
    }
    EXPECT_TRUE(StoredPreferences(home.path()).contains("FormSave")) << StoredPreferences(home.path()).toStdString();

    TProgramRun again;
    const auto window = Start(again, home.path(), {});
    ASSERT_TRUE(window);
    EXPECT_TRUE(WaitUntil([&] { return x.Geometry(*window) == QRect(30, 40, 1200, 760); }, kStartMs));
    ASSERT_TRUE(x.SendClose(*window));
    ASSERT_TRUE(again.WaitForExit(kExitMs)) << "a store exists: closing asks nothing; windows: "
                                            << x.ViewableTitles().join(", ").toStdString();
    EXPECT_EQ(again.ExitCode(), 0);
}

TEST_F(MainProgram, TerminationSignalsCloseAsAUserDoes)
{
    // Without a store nothing is asked and nothing kept.
    {
        TProgramRun run;
        ASSERT_TRUE(Start(run, home.path(), {}));
        ASSERT_TRUE(run.Signal(SIGINT));
        ASSERT_TRUE(run.WaitForExit(kExitMs));
        EXPECT_FALSE(run.Crashed());
        EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
        EXPECT_TRUE(StoredPreferences(home.path()).isEmpty());
    }
    // With one, the close saves what changed: the video on the left.
    {
        TProgramRun run;
        const auto window = Start(run, home.path(), {});
        ASSERT_TRUE(window);
        ASSERT_TRUE(x.SendClose(*window));
        const auto dialog = x.WaitForWindow(kSaveDialog, kStartMs);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(x.Click(*dialog, QPoint(39 + 60, 286 + 30)));
        ASSERT_TRUE(run.WaitForExit(kExitMs));
    }
    ASSERT_TRUE(StoredPreferences(home.path()).contains(QRegularExpression("VideoRight +REG_DWORD +0x1")))
        << StoredPreferences(home.path()).toStdString();
    for (int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        TProgramRun run;
        const auto window = Start(run, home.path(), {QStringLiteral("-videoright")});
        ASSERT_TRUE(window);
        // The command line is applied at the first idle turn after the
        // show; once the window has stopped changing, it has been.
        ASSERT_TRUE(x.WaitForStable(*window, {}, 1500, kStartMs));
        ASSERT_TRUE(run.Signal(signalNumber));
        ASSERT_TRUE(run.WaitForExit(kExitMs));
        EXPECT_FALSE(run.Crashed());
        EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
        EXPECT_TRUE(StoredPreferences(home.path()).contains(QRegularExpression("VideoRight +REG_DWORD +0x0")))
            << StoredPreferences(home.path()).toStdString();
    }
}

} // namespace
} // namespace dd::e2e
