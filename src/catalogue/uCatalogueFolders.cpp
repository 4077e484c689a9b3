/*
 * Resolves the user and shared data folders from the XDG environment variables, falling back to
 * fixed paths.
 */
#include "uCatalogueFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace dd {

QString CatalogueUserDataFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    if (home.isEmpty())
        return {};
    return home + QStringLiteral("/.local/share");
}

QString CatalogueSharedDataFolder()
{
    // Empty entries are skipped and relative ones passed over, so the first absolute entry wins;
    // cleanPath drops any trailing slash.
    const QStringList dirs = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &dir : dirs)
        if (QDir::isAbsolutePath(dir))
            return QDir::cleanPath(dir);
    return QStringLiteral("/usr/local/share");
}

} // namespace dd
