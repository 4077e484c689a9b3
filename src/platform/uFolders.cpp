/*
 * Resolves the folders the program's defaults rest on from Qt's standard locations, the XDG
 * environment variables and the running application. Each one falls back to a fixed path under the
 * home folder, a fixed shared path or an empty string. Results built from a found path pass
 * through QDir::cleanPath, and WithTrailingSlash adds the delimiter callers need afterwards.
 */
#include "uFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace dd {

namespace {

// Relative entries in the XDG variables are invalid and must be ignored.
bool isAbsoluteFolder(const QString &path)
{
    // An empty variable counts as unset, so the caller uses its default.
    return !path.isEmpty() && QDir::isAbsolutePath(path);
}

QString cleanFolder(const QString &path)
{
    return QDir::cleanPath(path);
}

} // namespace

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return cleanFolder(documents);
    // The home folder is the fallback, so the result is never empty.
    return cleanFolder(QDir::homePath());
}

QString VideosFolder()
{
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty() || !QFileInfo(videos).isDir())
        return {};
    const QString clean = cleanFolder(videos);
    // Both sides are cleaned before comparing, so "/home/u/" and "/home/u" both count as the home
    // folder and give an empty result.
    if (clean == cleanFolder(QDir::homePath()))
        return {};
    return clean;
}

QString PerUserDataFolder()
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (isAbsoluteFolder(dataHome))
        return cleanFolder(dataHome);
    return cleanFolder(QDir::homePath() + QStringLiteral("/.local/share"));
}

QString PerUserStateFolder()
{
    const QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    if (isAbsoluteFolder(stateHome))
        return cleanFolder(stateHome);
    return cleanFolder(QDir::homePath() + QStringLiteral("/.local/state"));
}

QString SharedDataFolder()
{
    // SkipEmptyParts drops the empty entries that "::" or a trailing ":" leave. The first absolute
    // entry wins, so "share:/usr/share" yields "/usr/share".
    const QStringList dirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    for (const QString &dir : dirs) {
        if (isAbsoluteFolder(dir))
            return cleanFolder(dir);
    }
    // Also returned when the variable is unset or holds only relative entries.
    return QStringLiteral("/usr/local/share");
}

QString ProgramFolder()
{
    // applicationDirPath needs the application object; without it the result is empty rather than
    // a guess.
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::applicationDirPath();
}

QString WithTrailingSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

} // namespace dd
