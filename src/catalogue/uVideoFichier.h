#pragma once
// The video record, the one record the catalogue stores: a file record plus
// what exiftool reports about the file and three browsing fields derived from
// its recording date.  Its table VideoFichiers is the catalogue's one table.

#include "uSRFichier.h"

#include <memory>

namespace dd {

const TGridColumnsList &VideoColumns();
TTable &VideoTable();

class TBaseVideoFichier : public TSNFichier {
public:
    using TSNFichier::TSNFichier;
    bool HasVideo = false;
    bool HasAudio = false;
    bool HasScn = false;
    bool HasSrt = false;
    qint32 Width = 0;
    qint32 Height = 0;
    double Fps = 0;
    qint32 Duration = 0; // milliseconds
    qint32 AspectRatioX = 0;
    qint32 AspectRatioY = 0;
    qint32 AudioFrequency = 0;
    qint32 Rotation = 0;
    qint32 AudioBits = 0;
    QString AudioCompression;
    QString VideoCompression;
    qint32 AudioChannels = 0;
    QString Tome;
    QString Chapitre;
    QString Sequence;
    QStringList Description;
    QStringList Exif;

    bool BindValues(TSqliteStatement &stmt) override;
    void ReadRow(const TRowReader &row) override;
    bool SameRow(const TRowReader &row) const override;

    // Derives every exiftool field from Exif.
    void ReadExifFields();
};

class TVideoFichier : public TBaseVideoFichier {
public:
    TVideoFichier();
    explicit TVideoFichier(TTable *table);
    // Loads the directory data, the companion files and exiftool's output.
    void LoadFromSearch(const QString &folder, const TDirEntry &entry) override;
    bool ReadsMetadata() const override { return true; }

    static std::unique_ptr<TSRFichier> Create();
};

// Helpers of the exiftool fields, exposed for their tests.
// A whole number with an optional sign; anything else reads 0.
qint32 ReadExifInteger(const QString &value);
// "H:MM:SS" or "12.34 s" in milliseconds; unchanged (the given previous) otherwise.
qint32 ReadExifDuration(const QString &value, qint32 previous);
// All lower case, then the first character and each one after a blank upper.
QString TitleCase(const QString &text);
// ".scn" or ".srt" in place of the extension of path (appended when none).
QString ChangeExtension(const QString &path, const QString &extension);
// True when a file exists at path with its extension replaced by extension
// in any letter case (".srt", ".SRT", ".Srt", ...).
bool CompanionExists(const QString &path, const QString &extension);

} // namespace dd
