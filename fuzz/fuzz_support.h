#pragma once
// Helpers of the fuzz targets that use Qt: the application object and a
// private folder for the files a target hands to the code under test.

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace dd::fuzz {

// The process's application on the offscreen platform (unless the
// environment names another), made at the first call.  Qt's warnings are
// dropped: the code under test logs every malformed input it refuses.
inline void EnsureApplication()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static int argc = 1;
    static char name[] = "dodidove-fuzz";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
}

// A folder of this process, in memory when /dev/shm exists; removed at exit.
inline QString TempDir()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/dodidove-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/dodidove-fuzz-XXXXXX"));
    return dir.path();
}

inline QByteArray Bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Replaces the file `name` in TempDir() by the bytes; its path.
inline QString WriteTempFile(const QString &name, const QByteArray &bytes)
{
    const QString path = TempDir() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

} // namespace dd::fuzz
