// What `cmake --install` gives a desktop: the programs, a launcher that opens
// files, an icon, and a manual page that lists the program's switches.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file fails the content
// checks below instead of stopping the test.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(Install, ProgramsLauncherIconAndManualPage)
{
    // Each run installs into a fresh temporary prefix, which is removed when the test ends.
    QTemporaryDir prefix;
    QProcess install;
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(DODIDOVE_BINARY_DIR),
                                            QStringLiteral("--prefix"), prefix.path()});
    // Allows the install up to 60 seconds; this is false on a timeout or if cmake cannot be
    // started.
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    for (const char *program : {"dodidove", "dodidove-scan", "dodidove-probe", "dodidove-script", "dodidove-reg"}) {
        const QString path = prefix.filePath(QStringLiteral("bin/") + QLatin1String(program));
        // A missing file has no permission bits, so it fails this check too.
        EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ExeOwner) << program;
    }

    const QByteArray desktop = ReadAll(prefix.filePath("share/applications/dodidove.desktop"));
    EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\n"));
    // Each key is searched with a newline on both sides, so it must fill a whole line;
    // "Exec=dodidove %F --x", for example, would not match.
    for (const char *line : {"\nType=Application\n", "\nExec=dodidove %F\n", "\nIcon=dodidove\n", "\nMimeType=video/mp4;\n"})
        EXPECT_TRUE(desktop.contains(line)) << line;

    const QByteArray icon = ReadAll(prefix.filePath("share/icons/hicolor/scalable/apps/dodidove.svg"));
    EXPECT_TRUE(icon.contains("<svg")) << "no scalable icon";

    const QByteArray man = ReadAll(prefix.filePath("share/man/man1/dodidove.1"));
    EXPECT_TRUE(man.startsWith(".TH DODIDOVE 1"));
    EXPECT_TRUE(man.contains("+videoright -videoright"));
    EXPECT_TRUE(man.contains("--openfolder=aWidestring"));
}
