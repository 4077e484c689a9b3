// The real program as a user meets it: the save dialog at the first close,
// the preferences found again at the next start, the signals that end it as
// a close does, a file given on the command line shown and played, and a
// folder listed, a file of it played with its metadata, and all of it found
// again at the next start.
#include "e2e_support.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>

namespace dd::e2e {
namespace {

constexpr int kStartMs = 30000;
constexpr int kExitMs = 15000;
const QString kSaveDialog = QStringLiteral("Saving the preferences of DoDidove");

// Pixels of the given colour.
qsizetype PixelsOf(const QImage &image, QColor colour)
{
    qsizetype count = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            count += QColor::fromRgb(line[x]) == colour;
    }
    return count;
}

// Dark pixels: the text of a page or of the data view.
qsizetype DarkPixels(const QImage &image)
{
    qsizetype count = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            count += QColor::fromRgb(line[x]).value() < 100;
    }
    return count;
}

// The data view, top left of the window, its "Exif" panel, and the list of
// files under it.
const QRect kDataView(2, 43, 320, 300);
const QPoint kExifPanel(2 + 320 - 60 + 18, 43 + 300 - 24 + 9);
const QRect kList(2, 345, 320, 80);
const QPoint kFirstTile(150, 355);
// The full metadata list's background.
const QColor kFullListColour(240, 251, 255);

// The video side of the main window (the video lies right of the list).
QRect VideoSide(const QRect &window)
{
    return QRect(window.width() * 2 / 5, 60, window.width() * 3 / 5 - 10, window.height() - 120);
}

class MainProgram : public TProgramTest {
protected:
    // The test clip copied into the home as clip.mp4 (once) and given on
    // the command line after `switches`; the window once it shows the
    // clip's picture.  On failure records it and returns nullopt.
    std::optional<unsigned long> StartOnClip(TProgramRun &run, const QStringList &switches = {})
    {
        const QString clip = home.path() + QStringLiteral("/clip.mp4");
        if (!QFile::exists(clip) && !QFile::copy(QStringLiteral(DODIDOVE_FIXTURES_DIR "/h264_aac.mp4"), clip)) {
            ADD_FAILURE() << "the clip cannot be copied to " << clip.toStdString();
            return std::nullopt;
        }
        const auto window = StartMainWindow(run, switches + QStringList{clip}, home.path(), kStartMs);
        if (!window)
            return std::nullopt;
        // Only the picture has that much colour, on either side of the list.
        if (!WaitUntil([&] { return ColourfulPixels(x.Grab(*window)) > 20000; }, kStartMs)) {
            ADD_FAILURE() << "no picture; stderr:\n" << run.StandardError().toStdString();
            return std::nullopt;
        }
        return window;
    }

    QTemporaryDir home;
};

TEST_F(MainProgram, TheFirstCloseAsksWhereToKeepThePreferencesAndTheNextStartUsesThem)
{
    {
        TProgramRun run;
        const auto window = StartMainWindow(run, {QStringLiteral("--formsave=(30, 40, 1230, 800)")}, home.path());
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
    const auto window = StartMainWindow(again, {}, home.path());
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
        ASSERT_TRUE(StartMainWindow(run, {}, home.path()));
        ASSERT_TRUE(run.Signal(SIGINT));
        ASSERT_TRUE(run.WaitForExit(kExitMs));
        EXPECT_FALSE(run.Crashed());
        EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
        EXPECT_TRUE(StoredPreferences(home.path()).isEmpty());
    }
    // With one, the close saves what changed: the video on the left.
    {
        TProgramRun run;
        const auto window = StartMainWindow(run, {}, home.path());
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
        const auto window = StartMainWindow(run, {QStringLiteral("-videoright")}, home.path());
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

TEST_F(MainProgram, AFileGivenOnTheCommandLineIsShownAndPlaysUntilASignalEndsIt)
{
    // The first run keeps its preferences, so that the second run's signal
    // has a store to save into.
    {
        TProgramRun run;
        // Play on: the file plays as soon as it is shown (a file starts
        // paused at its first picture otherwise).
        const auto window = StartOnClip(run, {QStringLiteral("+play")});
        ASSERT_TRUE(window);
        const QRect video = VideoSide(x.Geometry(*window));
        KeepShot(x.Grab(*window), "playing");
        // It plays: the picture moves.
        EXPECT_TRUE(x.WaitForChange(*window, video, x.Grab(*window, video), 10000));
        ASSERT_TRUE(x.SendClose(*window));
        const auto dialog = x.WaitForWindow(kSaveDialog, kStartMs);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(x.Click(*dialog, QPoint(39 + 60, 286 + 30)));
        ASSERT_TRUE(run.WaitForExit(kExitMs));
        EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
    }
    TProgramRun run;
    ASSERT_TRUE(StartOnClip(run, {QStringLiteral("-videoright")}));
    ASSERT_TRUE(run.Signal(SIGTERM));
    ASSERT_TRUE(run.WaitForExit(kExitMs));
    EXPECT_FALSE(run.Crashed());
    EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
    EXPECT_TRUE(StoredPreferences(home.path()).contains(QRegularExpression("VideoRight +REG_DWORD +0x0")))
        << StoredPreferences(home.path()).toStdString();
}

namespace {

// The processes whose parent is `parent`, from /proc/<pid>/stat (the parent
// stands after the command name, which may hold spaces and parentheses).
QList<qint64> ChildrenOf(qint64 parent)
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            children << entry.toLongLong();
    }
    return children;
}

bool Alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return !line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
}

} // namespace

// exiftool answers the scan with -stay_open, and then keeps polling its
// request pipe after the pipe's end: a program killed while the tool waits
// must not leave it running.
TEST_F(MainProgram, AKilledProgramLeavesNoExiftoolBehind)
{
    TProgramRun run;
    // The picture comes once the scan has listed the file: the tool waits.
    ASSERT_TRUE(StartOnClip(run));
    QList<qint64> tools;
    for (const qint64 child : ChildrenOf(run.ProcessId())) {
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(child));
        if (command.open(QIODevice::ReadOnly) && command.readAll().contains("exiftool"))
            tools << child;
    }
    ASSERT_FALSE(tools.isEmpty()) << "the scan's exiftool is not among the program's children";
    ASSERT_TRUE(run.Signal(SIGKILL));
    ASSERT_TRUE(run.WaitForExit(kExitMs));
    for (const qint64 tool : tools) {
        EXPECT_TRUE(WaitUntil([&] { return !Alive(tool); }, 30000))
            << "exiftool " << tool << " outlived the killed program";
        if (Alive(tool))
            ::kill(pid_t(tool), SIGKILL);
    }
}

TEST_F(MainProgram, AFolderGivenIsListedAndAClickOnATilePlaysItsFile)
{
    QDir(home.path()).mkpath(QStringLiteral("clips"));
    const QString clips = home.path() + QStringLiteral("/clips");
    ASSERT_TRUE(QFile::copy(QStringLiteral(DODIDOVE_FIXTURES_DIR "/h264_aac.mp4"), clips + "/a.mp4"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DODIDOVE_FIXTURES_DIR "/video_only.mp4"), clips + "/b.mp4"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DODIDOVE_FIXTURES_DIR "/copy.lrf"), clips + "/c.lrf"));
    TProgramRun run;
    const auto window = StartMainWindow(run, {clips}, home.path());
    ASSERT_TRUE(window);
    // The tiles: the list under the data view, one line per file.
    const QRect list(2, 345, 320, 80);
    const QImage empty = x.Grab(*window, list);
    ASSERT_TRUE(x.WaitForChange(*window, list, empty, kStartMs)) << "no tiles";
    ASSERT_TRUE(x.WaitForStable(*window, list, 1000, kStartMs));
    const QRect video = VideoSide(x.Geometry(*window));
    EXPECT_LT(ColourfulPixels(x.Grab(*window, video)), 1000) << "a folder alone plays nothing";
    ASSERT_TRUE(x.Click(*window, QPoint(150, 355))) << x.LastError().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return ColourfulPixels(x.Grab(*window, video)) > 20000; }, kStartMs))
        << "no picture after the click";
    KeepShot(x.Grab(*window), "tile_chosen");
    ASSERT_TRUE(run.Signal(SIGTERM));
    ASSERT_TRUE(run.WaitForExit(kExitMs));
    EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
}

TEST_F(MainProgram, ClosingWhileABrokenFileIsBeingBuiltEndsWithinSeconds)
{
    const QString clip = home.path() + QStringLiteral("/broken.mp4");
    ASSERT_TRUE(QFile::copy(QStringLiteral(DODIDOVE_FIXTURES_DIR "/cut_noindex.mp4"), clip));
    TProgramRun run;
    ASSERT_TRUE(StartMainWindow(run, {clip}, home.path()));
    // The log tells when the build was asked for.
    QFile log(home.path() + QStringLiteral("/.local/state/dodidove/DoDidove.txt"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (!log.open(QIODevice::ReadOnly))
                return false;
            const bool loading = log.readAll().contains("Loading " + clip.toUtf8());
            log.close();
            return loading;
        },
        kStartMs));
    ASSERT_TRUE(run.Signal(SIGTERM));
    ASSERT_TRUE(run.WaitForExit(kExitMs));
    EXPECT_FALSE(run.Crashed());
    EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
}

TEST_F(MainProgram, F12AndF1OpenTheScriptAndHelpWindowsAndTheProgramEndsWithItsWindow)
{
    TProgramRun run;
    const auto window = StartMainWindow(run, {}, home.path());
    ASSERT_TRUE(window);
    ASSERT_TRUE(x.Activate(*window)) << x.LastError().toStdString();
    ASSERT_TRUE(x.PressKey(QStringLiteral("F12")));
    const auto script = x.WaitForWindow(QStringLiteral("Script for ") + kMainCaption, kStartMs);
    ASSERT_TRUE(script) << x.ViewableTitles().join(", ").toStdString();
    // F12 typed in the script window reaches the main window's action: the
    // page goes away again.
    ASSERT_TRUE(x.Activate(*script));
    ASSERT_TRUE(x.PressKey(QStringLiteral("F12")));
    EXPECT_TRUE(x.WaitForWindowGone(*script, kStartMs));
    ASSERT_TRUE(x.Activate(*window));
    ASSERT_TRUE(x.PressKey(QStringLiteral("F1")));
    ASSERT_TRUE(x.WaitForWindow(QStringLiteral("Help for Shortcuts, Scripts and Macros"), kStartMs))
        << x.ViewableTitles().join(", ").toStdString();
    // With the help window open, the end of the main window ends the program.
    ASSERT_TRUE(run.Signal(SIGTERM));
    ASSERT_TRUE(run.WaitForExit(kExitMs));
    EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
}

TEST_F(MainProgram, AFolderPlayedWithItsMetadataIsFoundAgainWithTheViewChosenAtTheNextStart)
{
    QDir(home.path()).mkpath(QStringLiteral("clips"));
    const QString clips = home.path() + QStringLiteral("/clips");
    ASSERT_TRUE(QFile::copy(QStringLiteral(DODIDOVE_FIXTURES_DIR "/h264_aac.mp4"), clips + "/a.mp4"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DODIDOVE_FIXTURES_DIR "/video_only.mp4"), clips + "/b.mp4"));
    QImage listed;
    {
        TProgramRun run;
        const auto window = StartMainWindow(run, {clips}, home.path());
        ASSERT_TRUE(window);
        ASSERT_TRUE(x.WaitForChange(*window, kList, x.Grab(*window, kList), kStartMs)) << "no tiles";
        ASSERT_TRUE(x.WaitForStable(*window, kList, 1000, kStartMs));
        listed = x.Grab(*window, kList);
        // Before a choice, the view holds only its "Exif" panel.
        const qsizetype empty = DarkPixels(x.Grab(*window, kDataView));
        EXPECT_LT(empty, 200);
        ASSERT_TRUE(x.Click(*window, kFirstTile)) << x.LastError().toStdString();
        const QRect video = VideoSide(x.Geometry(*window));
        ASSERT_TRUE(WaitUntil([&] { return ColourfulPixels(x.Grab(*window, video)) > 20000; }, kStartMs))
            << "no picture after the click";
        // The summary of its metadata: a dozen lines of text.
        ASSERT_TRUE(WaitUntil([&] { return DarkPixels(x.Grab(*window, kDataView)) > empty + 500; }, kStartMs))
            << "no metadata";
        KeepShot(x.Grab(*window), "metadata_summary");
        EXPECT_LT(PixelsOf(x.Grab(*window, kDataView), kFullListColour), 1000);
        // The "Exif" panel switches to the full list.
        ASSERT_TRUE(x.Click(*window, kExifPanel));
        ASSERT_TRUE(WaitUntil(
            [&] { return PixelsOf(x.Grab(*window, kDataView), kFullListColour) > 320 * 300 / 2; }, kStartMs))
            << "the full list did not show";
        ASSERT_TRUE(x.SendClose(*window));
        const auto dialog = x.WaitForWindow(kSaveDialog, kStartMs);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(x.Click(*dialog, QPoint(39 + 60, 286 + 30))); // "Normal"
        ASSERT_TRUE(run.WaitForExit(kExitMs));
        EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
    }
    EXPECT_TRUE(StoredPreferences(home.path()).contains(QRegularExpression("ShowFullExif +REG_DWORD +0x1")))
        << StoredPreferences(home.path()).toStdString();

    // The next start, with nothing given: the same tiles, and the first
    // file's metadata in the full list chosen before.
    TProgramRun again;
    const auto window = StartMainWindow(again, {}, home.path());
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitUntil([&] { return x.Grab(*window, kList) == listed; }, kStartMs)) << "not the same tiles";
    ASSERT_TRUE(x.Click(*window, kFirstTile));
    ASSERT_TRUE(WaitUntil(
        [&] { return ColourfulPixels(x.Grab(*window, VideoSide(x.Geometry(*window)))) > 20000; }, kStartMs));
    ASSERT_TRUE(WaitUntil([&] { return DarkPixels(x.Grab(*window, kDataView)) > 700; }, kStartMs));
    EXPECT_GT(PixelsOf(x.Grab(*window, kDataView), kFullListColour), 320 * 300 / 2);
    KeepShot(x.Grab(*window), "metadata_full_again");
    ASSERT_TRUE(x.SendClose(*window));
    ASSERT_TRUE(again.WaitForExit(kExitMs)) << "a store exists: closing asks nothing; windows: "
                                            << x.ViewableTitles().join(", ").toStdString();
    EXPECT_EQ(again.ExitCode(), 0);
}

// Pixels that differ between two pictures of the same size.
qsizetype DifferentPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    const QImage ra = a.convertToFormat(QImage::Format_RGB32);
    const QImage rb = b.convertToFormat(QImage::Format_RGB32);
    qsizetype count = 0;
    for (int y = 0; y < ra.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(ra.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(rb.constScanLine(y));
        for (int x = 0; x < ra.width(); ++x)
            count += la[x] != lb[x];
    }
    return count;
}

TEST_F(MainProgram, TheNavigationBarPlaysStepsAndGoesToATypedPosition)
{
    TProgramRun run;
    const auto window = StartOnClip(run);
    ASSERT_TRUE(window);
    const QRect bounds = x.Geometry(*window);
    const QRect video = VideoSide(bounds);
    // The bar centred under the video (right of the list), its position edit
    // on its left under the buttons.
    const QPoint bar(324 + (bounds.width() - 326 - 394) / 2, bounds.height() - 19 - 115);
    const QRect edit(bar.x(), bar.y() + 66, 190, 26);
    // A file starts paused at its first picture.
    ASSERT_TRUE(x.WaitForStable(*window, video, 1000, kStartMs));
    const QImage first = x.Grab(*window, video);
    const QImage atStart = x.Grab(*window, edit);
    EXPECT_GT(DarkPixels(atStart), 100) << "no position text";
    KeepShot(x.Grab(*window), "navigation_bar");
    ASSERT_TRUE(x.Activate(*window)) << x.LastError().toStdString();

    // One frame forward: the position text and the picture move.
    ASSERT_TRUE(x.PressKey(QStringLiteral("Ctrl+Right")));
    ASSERT_TRUE(x.WaitForChange(*window, edit, atStart, kStartMs)) << "the position did not move";
    ASSERT_TRUE(x.WaitForStable(*window, video, 500, kStartMs));
    EXPECT_GT(DifferentPixels(x.Grab(*window, video), first), 100);

    // Play, then pause again: the position runs, then stops.
    const QImage stepped = x.Grab(*window, edit);
    ASSERT_TRUE(x.PressKey(QStringLiteral("Ctrl+space")));
    ASSERT_TRUE(x.WaitForChange(*window, edit, stepped, kStartMs)) << "it does not play";
    ASSERT_TRUE(x.PressKey(QStringLiteral("Ctrl+space")));
    ASSERT_TRUE(x.WaitForStable(*window, edit, 1000, kStartMs));

    // A position typed into the edit and Enter: one second in shows another
    // picture, the start the first one again.
    const qsizetype same = video.width() * video.height() / 100;
    const auto typePosition = [&](const char *typed) {
        return x.Click(*window, edit.center()) && x.PressKey(QStringLiteral("Ctrl+a")) &&
               x.TypeText(QString::fromLatin1(typed)) && x.PressKey(QStringLiteral("Return"));
    };
    ASSERT_TRUE(typePosition("0:00:01:00")) << x.LastError().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return DifferentPixels(x.Grab(*window, video), first) > same; }, kStartMs));
    ASSERT_TRUE(x.WaitForStable(*window, video, 1000, kStartMs));
    ASSERT_TRUE(typePosition("0:00:00:00")) << x.LastError().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return DifferentPixels(x.Grab(*window, video), first) < same; }, kStartMs))
        << "not back at the first picture";

    // With the focus in the edit, Ctrl+Right still steps a frame rather than
    // moving the edit's cursor, and the focus moves on: the edit, its caret
    // gone, shows the new position.
    ASSERT_TRUE(x.WaitForStable(*window, video, 1000, kStartMs));
    const QImage beforeStep = x.Grab(*window, video);
    ASSERT_TRUE(x.Click(*window, edit.center()));
    ASSERT_TRUE(x.PressKey(QStringLiteral("Ctrl+Right")));
    EXPECT_TRUE(WaitUntil([&] { return DifferentPixels(x.Grab(*window, video), beforeStep) > 100; }, kStartMs))
        << "Ctrl+Right in the edit did not step";
    EXPECT_TRUE(x.WaitForStable(*window, edit, 1500, kStartMs)) << "the caret still blinks in the edit";
    EXPECT_GT(DifferentPixels(x.Grab(*window, edit), atStart), 20) << "the edit does not show the new position";

    // Ctrl+M puts the sound off, and the button under the volume gauge shows
    // it; a second Ctrl+M brings the first picture back.
    const QRect muteButton(bar.x() - 60 + 8, bar.y() + 48 + 22, 32, 32);
    const QImage soundOn = x.Grab(*window, muteButton);
    ASSERT_TRUE(x.PressKey(QStringLiteral("Ctrl+m")));
    QImage soundOff;
    ASSERT_TRUE(x.WaitForChange(*window, muteButton, soundOn, kStartMs, &soundOff)) << "nothing shows the sound off";
    KeepShot(x.Grab(*window), "muted");
    EXPECT_GT(DifferentPixels(soundOff, soundOn), 50);
    ASSERT_TRUE(x.PressKey(QStringLiteral("Ctrl+m")));
    EXPECT_TRUE(WaitUntil([&] { return x.Grab(*window, muteButton) == soundOn; }, kStartMs))
        << "the sound on is not shown again";
    ASSERT_TRUE(run.Signal(SIGTERM));
    ASSERT_TRUE(run.WaitForExit(kExitMs));
    EXPECT_EQ(run.ExitCode(), 0) << run.StandardError().toStdString();
}

} // namespace
} // namespace dd::e2e
