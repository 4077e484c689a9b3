#pragma once
// Shared helpers of the catalogue tests: a fresh catalogue database in a
// temporary folder with the video table bound to it, and small real video
// clips made with ffmpeg.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace dd {
class TSqliteDatabase;
}

namespace dd::test {

class TTempCatalogue {
public:
    TTempCatalogue();
    ~TTempCatalogue();
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    QString DbFile() const { return Path(QStringLiteral("catalogue.db3")); }
    std::shared_ptr<TSqliteDatabase> Db() const { return m_db; }
    // Runs a query that answers one integer.
    qint64 QueryInt(const QString &sql) const;
    // The first column of every row, as text.
    QStringList QueryTexts(const QString &sql) const;

private:
    QTemporaryDir m_dir;
    std::shared_ptr<TSqliteDatabase> m_db;
};

// A one-second 64x48 H.264 + AAC clip, made once per test process and copied
// to target.  False when ffmpeg failed.
bool MakeClip(const QString &target);
// The media fixtures of the build when they exist, else one clip made here.
QStringList FixtureFiles();
// Writes a file with the given bytes, creating its folder.
bool WriteFile(const QString &path, const QByteArray &bytes);

} // namespace dd::test
