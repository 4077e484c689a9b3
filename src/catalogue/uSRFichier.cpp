/*
 * Reads a file's attributes with statx and keeps them in the catalogue records TSRFichier and
 * TSNFichier, which are stored in the SRFichiers and SNFichiers tables. ReadDirEntry fills a
 * TDirEntry, LoadFromSearch copies it into the record, and BindValues, ReadRow and SameRow move
 * the same fields to and from a statement by column name.
 */
#include "uSRFichier.h"

#include "uCatalogueDates.h"
#include "uCatalogueDb.h"
#include "uRowReader.h"
#include "uShell.h"
#include "uTable.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dd {

namespace {

TFileTime FromStatx(const struct statx_timestamp &t)
{
    return {std::time_t(t.tv_sec), long(t.tv_nsec)};
}

} // namespace

bool ReadDirEntry(const QByteArray &encodedPath, const QString &name, TDirEntry &entry)
{
    // The link itself is read first, without following it. The target's data replaces it only when
    // the target can be read, so a dangling link keeps its own size and times.
    struct statx own {};
    if (statx(AT_FDCWD, encodedPath.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &own) != 0)
        return false;
    struct statx data = own;
    quint32 attributes = 0;
    if (S_ISLNK(own.stx_mode)) {
        attributes |= kAttrReparsePoint;
        struct statx target {};
        if (statx(AT_FDCWD, encodedPath.constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &target) == 0)
            data = target;
    }
    // Anything that is neither a directory nor a regular file, such as a dangling link, gets
    // neither flag.
    if (S_ISDIR(data.stx_mode))
        attributes |= kAttrDirectory;
    else if (S_ISREG(data.stx_mode))
        attributes |= kAttrArchive;
    if (name.startsWith(QLatin1Char('.')))
        attributes |= kAttrHidden;
    // Read-only is set when this process cannot write the path, not from the mode bits.
    if (access(encodedPath.constData(), W_OK) != 0)
        attributes |= kAttrReadOnly;

    entry.Name = name;
    entry.Attributes = attributes;
    // Directories count as size 0. A size of 5,000,000,000 splits into SizeHigh 1 and SizeLow
    // 705,032,704.
    const quint64 size = S_ISDIR(data.stx_mode) ? 0 : data.stx_size;
    entry.SizeHigh = quint32(size >> 32);
    entry.SizeLow = quint32(size & 0xffffffffu);
    entry.LastWrite = FromStatx(data.stx_mtime);
    entry.LastAccess = FromStatx(data.stx_atime);
    // Without a reported birth time, the creation time is the modification time.
    entry.Creation = (data.stx_mask & STATX_BTIME) ? FromStatx(data.stx_btime) : entry.LastWrite;
    return true;
}

bool ReadDirEntry(const QString &path, TDirEntry &entry)
{
    // Trailing slashes go before the last part is taken: "/music/a/" gives "a", a path with no
    // slash is its own name, and "/" gives empty text.
    QString name = path;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    return ReadDirEntry(QFile::encodeName(path), name, entry);
}


QString ExtractExtension(const QString &name)
{
    // The extension keeps its dot and is taken only when the last dot follows the last '/' or ':'.
    // So "song.mp3" gives ".mp3", while "a.b/c" gives empty text.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype delimiter = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char(':')));
    if (dot < 0 || dot < delimiter)
        return {};
    return name.mid(dot);
}

const TGridColumnsList &SRColumns()
{
    static const TGridColumnsList list = [] {
        TGridColumnsList l(&CaptionColumns());
        l.Add(QStringLiteral("ListName"), QStringLiteral("text"), 1, 0);
        l.Add(QStringLiteral("Extension"), QStringLiteral("text"), 1, 0);
        l.Add(QStringLiteral("Folder"), QStringLiteral("text"), 1, 0);
        l.Add(QStringLiteral("HSize"), QStringLiteral("int"));
        l.Add(QStringLiteral("LSize"), QStringLiteral("int"));
        l.Add(QStringLiteral("FileCreationDate"), QStringLiteral("double"));
        l.Add(QStringLiteral("FileModifyDate"), QStringLiteral("double"));
        l.Add(QStringLiteral("Attribute"), QStringLiteral("int"));
        l.Add(QStringLiteral("Listed"), QStringLiteral("int"));
        return l;
    }();
    return list;
}

const TGridColumnsList &SNColumns()
{
    static const TGridColumnsList list = [] {
        TGridColumnsList l(&SRColumns());
        l.Add(QStringLiteral("SerialNo"), QStringLiteral("int"));
        return l;
    }();
    return list;
}

TTable &SRTable()
{
    static TTable table(QStringLiteral("SRFichiers"), SRColumns());
    return table;
}

TTable &SNTable()
{
    static TTable table(QStringLiteral("SNFichiers"), SNColumns());
    return table;
}

// The call comes before "&& ok", so every column is bound even after a failure; the result is
// false if any bind failed.
bool TBaseSRFichier::BindValues(TSqliteStatement &stmt)
{
    bool ok = TCaption::BindValues(stmt);
    ok = BindColumn(stmt, "ListName", ListName) && ok;
    ok = BindColumn(stmt, "Extension", Extension) && ok;
    ok = BindColumn(stmt, "Folder", Folder) && ok;
    ok = BindColumn(stmt, "HSize", HSize) && ok;
    ok = BindColumn(stmt, "LSize", LSize) && ok;
    ok = BindColumn(stmt, "FileCreationDate", FileCreationDate) && ok;
    ok = BindColumn(stmt, "FileModifyDate", FileModifyDate) && ok;
    ok = BindColumn(stmt, "Attribute", Attribute) && ok;
    ok = BindColumn(stmt, "Listed", Listed) && ok;
    return ok;
}

void TBaseSRFichier::ReadRow(const TRowReader &row)
{
    TCaption::ReadRow(row);
    ListName = row.Text("ListName");
    Extension = row.Text("Extension");
    Folder = row.Text("Folder");
    HSize = qint32(row.Int("HSize"));
    LSize = qint32(row.Int("LSize"));
    FileCreationDate = row.Double("FileCreationDate");
    FileModifyDate = row.Double("FileModifyDate");
    Attribute = qint32(row.Int("Attribute"));
    Listed = qint32(row.Int("Listed"));
}

bool TBaseSRFichier::SameRow(const TRowReader &row) const
{
    // A column the statement lacks compares as 0 or empty text.
    return TCaption::SameRow(row) && ListName == row.Text("ListName") && Extension == row.Text("Extension")
        && Folder == row.Text("Folder") && HSize == row.Int("HSize") && LSize == row.Int("LSize")
        && FileCreationDate == row.Double("FileCreationDate") && FileModifyDate == row.Double("FileModifyDate")
        && Attribute == row.Int("Attribute") && Listed == row.Int("Listed");
}

qint64 TBaseSRFichier::FileSize() const
{
    // Both halves are made unsigned first so neither is sign-extended: HSize 1 and LSize -1 give
    // 4,294,967,296 + 4,294,967,295 = 8,589,934,591.
    return (qint64(quint32(HSize)) << 32) + qint64(quint32(LSize));
}

TSRFichier::TSRFichier()
    : TSRFichier(&SRTable())
{
}

TSRFichier::TSRFichier(TTable *table)
    : TBaseSRFichier(table)
{
}

void TSRFichier::LoadFromSearch(const QString &folder, const TDirEntry &entry)
{
    // folder must end with '/', because Caption joins folder and name directly.
    ListName = entry.Name;
    Extension = ExtractExtension(entry.Name);
    Folder = folder;
    Caption = folder + entry.Name;
    HSize = qint32(entry.SizeHigh);
    LSize = qint32(entry.SizeLow);
    Attribute = qint32(entry.Attributes);
    FileCreationDate = FileTimeToCatalogue(entry.Creation.Seconds, entry.Creation.Nanoseconds);
    FileModifyDate = FileTimeToCatalogue(entry.LastWrite.Seconds, entry.LastWrite.Nanoseconds);
    Listed = 1;
}

bool TSRFichier::LoadFromFile(const QString &path)
{
    TDirEntry entry;
    if (!ReadDirEntry(path, entry))
        return false;
    // "/music/a.mp3" gives the folder "/music/", trailing slash kept, and the name "a.mp3".
    LoadFromSearch(path.left(path.lastIndexOf(QLatin1Char('/')) + 1), entry);
    return true;
}

int TSRFichier::CompareModifyDate() const
{
    // Returns 0 without a table or database, or when no row has this exact Caption (COLLATE BINARY
    // keeps letter case). Otherwise it returns 1 when the stored DateModify is older than
    // FileModifyDate, 2 when it is equal and 3 when it is newer.
    const auto db = Table ? Table->Db() : nullptr;
    if (!db)
        return 0;
    return ContainSqlErrors("comparing a file date", [&] {
        TSqliteStatement stmt(*db, Sql(QStringLiteral("SELECT DateModify from ") + Table->TableName()
                                       + QStringLiteral(" WHERE Caption=? COLLATE BINARY"))
                                       .constData());
        stmt.Bind(1, Caption);
        if (!stmt.Step())
            return 0;
        const double stored = stmt.ColumnDouble(0);
        if (stored < FileModifyDate)
            return 1;
        return stored == FileModifyDate ? 2 : 3;
    });
}

bool TBaseSNFichier::BindValues(TSqliteStatement &stmt)
{
    // SerialNo is bound even when the base fields fail.
    const bool ok = TSRFichier::BindValues(stmt);
    return BindColumn(stmt, "SerialNo", SerialNo) && ok;
}

void TBaseSNFichier::ReadRow(const TRowReader &row)
{
    TSRFichier::ReadRow(row);
    SerialNo = qint32(row.Int("SerialNo"));
}

bool TBaseSNFichier::SameRow(const TRowReader &row) const
{
    return TSRFichier::SameRow(row) && SerialNo == row.Int("SerialNo");
}

TSNFichier::TSNFichier()
    : TSNFichier(&SNTable())
{
}

TSNFichier::TSNFichier(TTable *table)
    : TBaseSNFichier(table)
{
}

void TSNFichier::LoadFromSearch(const QString &folder, const TDirEntry &entry)
{
    TBaseSNFichier::LoadFromSearch(folder, entry);
    // The folder's own file system: the id of the mount that holds the file.
    SerialNo = qint32(VolumeId(folder.isEmpty() ? QStringLiteral(".") : folder));
}

} // namespace dd
