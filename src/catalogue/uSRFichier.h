#pragma once
// File records: a file's path and directory data (TSRFichier) and the id of
// the file system that holds it (TSNFichier).  Their tables exist only as
// descriptions, parents of the video table's column list.

#include "uBaseItem.h"

#include <QByteArray>
#include <ctime>

namespace dd {

class TGridColumnsList;

// Attribute bits, in the values the catalogue has always stored.
enum : quint32 {
    kAttrReadOnly = 0x1,
    kAttrHidden = 0x2,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
    kAttrReparsePoint = 0x400,
};

struct TFileTime {
    std::time_t Seconds = 0; // UTC, since 1970
    long Nanoseconds = 0;
};

// What the file system tells about one name.
struct TDirEntry {
    QString Name;
    quint32 Attributes = 0;
    quint32 SizeHigh = 0;
    quint32 SizeLow = 0;
    TFileTime Creation;   // birth time when the file system keeps one, else the modification time
    TFileTime LastAccess;
    TFileTime LastWrite;
};

// Looks path up without following a final symbolic link for its type (a link
// carries kAttrReparsePoint), but takes the size and times of the file it
// points to when there is one.  False when nothing is there.
bool ReadDirEntry(const QString &path, TDirEntry &entry);
// The same from the encoded name, for names read from a directory listing.
bool ReadDirEntry(const QByteArray &encodedPath, const QString &name, TDirEntry &entry);

const TGridColumnsList &SRColumns();
const TGridColumnsList &SNColumns();

class TBaseSRFichier : public TCaption {
public:
    using TCaption::TCaption;
    QString ListName;
    QString Extension;
    QString Folder; // with trailing "/"
    qint32 HSize = 0;
    qint32 LSize = 0;
    double FileCreationDate = 0;
    double FileModifyDate = 0;
    qint32 Attribute = 0;
    qint32 Listed = 0;

    bool BindValues(TSqliteStatement &stmt) override;
    void ReadRow(const TRowReader &row) override;
    bool SameRow(const TRowReader &row) const override;
    // HSize * 2^32 + LSize with LSize unsigned.
    qint64 FileSize() const;
};

class TSRFichier : public TBaseSRFichier {
public:
    TSRFichier();
    explicit TSRFichier(TTable *table);

    virtual void LoadFromSearch(const QString &folder, const TDirEntry &entry);
    // True when loading runs exiftool on the file (the video record).
    virtual bool ReadsMetadata() const { return false; }
    // Looks path up and, when it exists, loads it; otherwise nothing changes.
    virtual bool LoadFromFile(const QString &path);
    // 0: no stored row with exactly this Caption (or the query failed); 1: the
    // stored DateModify is earlier than FileModifyDate; 2: equal; 3: later.
    int CompareModifyDate() const;
};

class TBaseSNFichier : public TSRFichier {
public:
    using TSRFichier::TSRFichier;
    qint32 SerialNo = 0;

    bool BindValues(TSqliteStatement &stmt) override;
    void ReadRow(const TRowReader &row) override;
    bool SameRow(const TRowReader &row) const override;
};

class TSNFichier : public TBaseSNFichier {
public:
    TSNFichier();
    explicit TSNFichier(TTable *table);
    void LoadFromSearch(const QString &folder, const TDirEntry &entry) override;
};

TTable &SRTable();
TTable &SNTable();

// The extension of name from its last dot on, or empty.
QString ExtractExtension(const QString &name);

} // namespace dd
