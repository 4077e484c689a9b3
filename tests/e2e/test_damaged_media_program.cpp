// Damaged media through the real program: a copy of each kind of damage
// (truncated, bits flipped in the header and in the middle, a foreign
// container header, a zeroed middle) given on the command line is opened in
// the main window, plays or is refused for a second, and the program then
// closes as a user's signal closes it, with status 0 and no sanitizer
// report.  The whole corpus goes through the player's build and the scan in
// fuzz/media/check_corrupt_media.sh.
#include "e2e_support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <map>

namespace dd::e2e {
namespace {

constexpr int kExitMs = 30000;

using DamagedMediaProgram = TProgramTest;

TEST_F(DamagedMediaProgram, EachKindOfDamageOpensPlaysAndClosesCleanly)
{
    QTemporaryDir media;
    QProcess make;
    make.start(QStringLiteral("bash"), {QStringLiteral(DODIDOVE_SOURCE_DIR "/fuzz/media/make_corrupt_media.sh"),
                                        QStringLiteral("--sample"), QStringLiteral(DODIDOVE_FIXTURES_DIR),
                                        media.path()});
    ASSERT_TRUE(make.waitForFinished(120000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    // The first file of each kind ("<fixture>.<kind>-<n>.<extension>").
    std::map<QString, QString> byKind;
    for (const QString &name : QDir(media.path()).entryList(QDir::Files, QDir::Name)) {
        const QString kind = name.section(QLatin1Char('.'), -2, -2).section(QLatin1Char('-'), 0, 0);
        byKind.emplace(kind, media.filePath(name));
    }
    ASSERT_EQ(byKind.size(), 5u);

    for (const auto &[kind, file] : byKind) {
        SCOPED_TRACE(file.toStdString());
        TProgramRun run;
        ASSERT_TRUE(StartMainWindow(run, {file}));
        // A second of playing (or of the refusal shown) without ending.
        EXPECT_FALSE(run.WaitForExit(1000)) << "ended by itself:\n" << run.StandardError().toStdString();
        ASSERT_TRUE(run.Signal(SIGTERM));
        ASSERT_TRUE(run.WaitForExit(kExitMs));
        const std::string stderrText = run.StandardError().toStdString();
        EXPECT_FALSE(run.Crashed()) << stderrText;
        EXPECT_EQ(run.ExitCode(), 0) << stderrText;
        EXPECT_EQ(stderrText.find("Sanitizer"), std::string::npos) << stderrText;
        EXPECT_EQ(stderrText.find("runtime error:"), std::string::npos) << stderrText;
    }
}

} // namespace
} // namespace dd::e2e
