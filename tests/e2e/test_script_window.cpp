// The script window of the real program: F12 opens it, a script typed into
// its editor runs with F5 through the program's own script host and acts on
// the program's actions.
#include "e2e_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace dd::e2e {
namespace {

constexpr int kStartMs = 30000;
constexpr int kExitMs = 15000;
const QString kCaption = QStringLiteral("DoDidove 1.0.0 en");

TEST(ScriptWindow, F12OpensItAndF5RunsTheTypedScriptOnTheProgram)
{
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    QTemporaryDir home;
    TXvfb xvfb;
    TXConnection x;
    QString error;
    ASSERT_TRUE(xvfb.Start(error)) << error.toStdString();
    ASSERT_TRUE(x.Open(xvfb.Display(), error)) << error.toStdString();

    TProgramRun run;
    run.SetEnvironment(QStringLiteral("HOME"), home.path());
    run.SetEnvironment(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    run.SetEnvironment(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    run.SetEnvironment(QStringLiteral("XDG_STATE_HOME"), home.path() + QStringLiteral("/.local/state"));
    ASSERT_TRUE(run.Start({}, xvfb.Display(), error)) << error.toStdString();
    const auto window = x.WaitForWindow(kCaption, kStartMs);
    ASSERT_TRUE(window) << run.StandardError().toStdString();
    ASSERT_TRUE(x.Activate(*window)) << x.LastError().toStdString();

    ASSERT_TRUE(x.PressKey(QStringLiteral("F12")));
    const auto script = x.WaitForWindow(QStringLiteral("Script for ") + kCaption, kStartMs);
    ASSERT_TRUE(script) << x.ViewableTitles().join(", ").toStdString();
    ASSERT_TRUE(x.Activate(*script)) << x.LastError().toStdString();
    // The editor has the focus: the new script's template is replaced by
    // what the user types.
    ASSERT_TRUE(x.PressKey(QStringLiteral("Ctrl+a")));
    ASSERT_TRUE(x.TypeText(QStringLiteral("begin setHelp(True); end.")));
    ASSERT_TRUE(x.PressKey(QStringLiteral("F5")));
    const auto help = x.WaitForWindow(QStringLiteral("Help for Shortcuts, Scripts and Macros"), kStartMs);
    EXPECT_TRUE(help) << x.ViewableTitles().join(", ").toStdString();

    // The program ends with its main window, whatever the script window
    // holds (the typed script was not saved).
    ASSERT_TRUE(run.Signal(SIGTERM));
    ASSERT_TRUE(run.WaitForExit(kExitMs));
    EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
    EXPECT_FALSE(run.Crashed());
}

} // namespace
} // namespace dd::e2e
