// The script window of the real program: F12 opens it, a script typed into
// its editor runs with F5 through the program's own script host and acts on
// the program's actions.
#include "e2e_support.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace dd::e2e {
namespace {

constexpr int kStartMs = 30000;
constexpr int kExitMs = 15000;
const QString kSaveDialog = QStringLiteral("Saving the preferences of DoDidove");

// The script window's report of the last run: a list under the editor,
// beside the 145-pixel panel and above the 19-pixel status bar; it changes
// colour and shows the report when a run ends.
QRect ReportArea(const QRect &page)
{
    return QRect(12, page.height() - 19 - 50, page.width() - 145 - 24, 40);
}

class ScriptWindow : public TProgramTest {
protected:
    // The script window opens at (300, 300), 800 x 560: all of it on screen.
    ScriptWindow() { screen = QSize(1280, 900); }

    // F12 in the main window opens the script window; the script typed
    // there replaces the new script's template (the editor has the focus)
    // and F5 runs it.  Returns once the run's report is on screen.
    void RunTypedScript(unsigned long mainWindow, const QString &script)
    {
        ASSERT_TRUE(x.Activate(mainWindow)) << x.LastError().toStdString();
        ASSERT_TRUE(x.PressKey(QStringLiteral("F12")));
        const auto page = x.WaitForWindow(QStringLiteral("Script for ") + kMainCaption, kStartMs);
        ASSERT_TRUE(page) << x.ViewableTitles().join(", ").toStdString();
        ASSERT_TRUE(x.Activate(*page)) << x.LastError().toStdString();
        ASSERT_TRUE(x.PressKey(QStringLiteral("Ctrl+a")));
        ASSERT_TRUE(x.TypeText(script));
        const QRect report = ReportArea(x.Geometry(*page));
        QImage before;
        ASSERT_TRUE(x.WaitForStable(*page, report, 300, kStartMs, &before));
        ASSERT_TRUE(x.PressKey(QStringLiteral("F5")));
        ASSERT_TRUE(x.WaitForChange(*page, report, before, kStartMs)) << "no report of the run";
    }
};

TEST_F(ScriptWindow, F12OpensItAndF5RunsTheTypedScriptOnTheProgram)
{
    TProgramRun run;
    const auto window = StartMainWindow(run);
    ASSERT_TRUE(window);
    RunTypedScript(*window, QStringLiteral("begin setHelp(True); end."));
    if (HasFatalFailure())
        return;
    const auto help = x.WaitForWindow(QStringLiteral("Help for Shortcuts, Scripts and Macros"), kStartMs);
    EXPECT_TRUE(help) << x.ViewableTitles().join(", ").toStdString();

    // The program ends with its main window, whatever the script window
    // holds (the typed script was not saved).
    ASSERT_TRUE(run.Signal(SIGTERM));
    ASSERT_TRUE(run.WaitForExit(kExitMs));
    EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
    EXPECT_FALSE(run.Crashed());
}

TEST_F(ScriptWindow, ATypedScriptMutesThePlayerAndTheCloseKeepsIt)
{
    // A first run chooses where the preferences are kept: the player is
    // stored unmuted.
    QTemporaryDir home;
    const QRegularExpression muted(QStringLiteral("\\bMute +REG_DWORD +0x1\\b"));
    const QRegularExpression unmuted(QStringLiteral("\\bMute +REG_DWORD +0x0\\b"));
    {
        TProgramRun run;
        const auto window = StartMainWindow(run, {}, home.path());
        ASSERT_TRUE(window);
        ASSERT_TRUE(x.SendClose(*window));
        const auto dialog = x.WaitForWindow(kSaveDialog, kStartMs);
        ASSERT_TRUE(dialog) << x.ViewableTitles().join(", ").toStdString();
        ASSERT_TRUE(x.Click(*dialog, QPoint(39 + 60, 286 + 30))) << x.LastError().toStdString(); // "Normal"
        ASSERT_TRUE(run.WaitForExit(kExitMs)) << "no exit after the answer";
        EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
    }
    ASSERT_TRUE(StoredPreferences(home.path()).contains(unmuted)) << StoredPreferences(home.path()).toStdString();

    // The typed script mutes the player; the close (a signal: the unsaved
    // script is not asked about) stores what the player is.
    TProgramRun run;
    const auto window = StartMainWindow(run, {}, home.path());
    ASSERT_TRUE(window);
    RunTypedScript(*window, QStringLiteral("begin setMute(True); end."));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(run.Signal(SIGTERM));
    ASSERT_TRUE(run.WaitForExit(kExitMs));
    EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
    EXPECT_FALSE(run.Crashed());
    EXPECT_TRUE(StoredPreferences(home.path()).contains(muted)) << StoredPreferences(home.path()).toStdString();
}

} // namespace
} // namespace dd::e2e
