/*
 * Builds the catalogue tests' fixtures. A database file goes in the object's own temporary folder,
 * with the video table created in it, and the two query helpers turn SQLite errors into -1 or a
 * partial list instead of throwing. Clips come from a single ffmpeg run per process, kept in a
 * static temporary folder and copied to each target. FixtureFiles falls back to that one clip when
 * the build's fixture folder gives no usable file.
 */
#include "catalogue_support.h"

#include "uCatalogueDb.h"
#include "uVideoFichier.h"
#include "uTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace dd::test {

TTempCatalogue::TTempCatalogue()
{
    // m_dir is declared before m_db, so the folder exists by the time DbFile is used. Wide upper
    // is registered only when the table was created.
    m_db = OpenCatalogue(DbFile());
    if (m_db && VideoTable().CreateTable(m_db))
        RegisterWideUpper(*m_db);
}

TTempCatalogue::~TTempCatalogue()
{
    // VideoTable() is not owned by this object, so it is detached before m_db and the temporary
    // folder are released.
    VideoTable().SetDb(nullptr);
}

qint64 TTempCatalogue::QueryInt(const QString &sql) const
{
    try {
        TSqliteStatement stmt(*m_db, sql.toUtf8().constData());
        // -1 covers both "no row" and "query failed", so a stored -1 cannot be told apart from
        // either.
        return stmt.Step() ? stmt.ColumnInt64(0) : -1;
    } catch (const TSqliteError &) {
        return -1;
    }
}

QStringList TTempCatalogue::QueryTexts(const QString &sql) const
{
    QStringList texts;
    try {
        TSqliteStatement stmt(*m_db, sql.toUtf8().constData());
        // If a step throws part-way through, the rows already read are still returned.
        while (stmt.Step())
            texts << stmt.ColumnText(0);
    } catch (const TSqliteError &) {
    }
    return texts;
}

namespace {

QString ClipTemplate()
{
    // Function-local statics are built once, so ffmpeg runs at most once per process, and a
    // failure stays an empty path for every later call.
    static QTemporaryDir dir;
    static const QString clip = [] {
        const QString path = dir.filePath(QStringLiteral("clip.mp4"));
        const int rc = QProcess::execute(
            QStringLiteral("ffmpeg"),
            {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
             "testsrc2=size=64x48:rate=25:duration=1", "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=48000:duration=1", "-c:v", "libx264", "-preset", "ultrafast",
             "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "32k", "-metadata",
             "creation_time=2021-03-04T05:06:07Z", path});
        return rc == 0 ? path : QString();
    }();
    return clip;
}

} // namespace

bool MakeClip(const QString &target)
{
    const QString clip = ClipTemplate();
    if (clip.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite, so any existing target is removed first.
    QFile::remove(target);
    return QFile::copy(clip, target);
}

QStringList FixtureFiles()
{
    QStringList files;
    const QDir fixtures(QStringLiteral(DODIDOVE_FIXTURES_DIR));
    // Files are taken in name order, and dot files are skipped.
    for (const QFileInfo &info : fixtures.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (!info.fileName().startsWith(QLatin1Char('.')))
            files << info.absoluteFilePath();
    // Fixtures present on disk win, and the generated clip is used only when none are found.
    if (files.isEmpty() && !ClipTemplate().isEmpty())
        files << ClipTemplate();
    return files;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // False when the file cannot be opened or fewer bytes than given were written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace dd::test
