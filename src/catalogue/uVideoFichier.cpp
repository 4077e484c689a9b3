/*
 * Defines the video record's columns and table and moves its fields between the record, SQL
 * statements and stored rows, reading and comparing each field under its column name. When a file
 * is found, LoadFromSearch checks for .scn and .srt companion files, runs exiftool into Exif, and
 * ReadExifFields then derives the numeric, text and date fields from those lines. The free helpers
 * turn exiftool's text into numbers, milliseconds, title-cased names and companion paths;
 * ReadExifFields and LoadFromSearch are their only callers here.
 */
#include "uVideoFichier.h"

#include "uCatalogueDb.h"
#include "uExifText.h"
#include "uExifTool.h"
#include "uRowReader.h"
#include "uTable.h"

#include <QFileInfo>
#include <QDate>
#include <QLocale>

#include <numeric>

namespace dd {

const TGridColumnsList &VideoColumns()
{
    // Built once, on first use, on top of the parent record's columns.
    static const TGridColumnsList list = [] {
        TGridColumnsList l(&SNColumns());
        for (const char *name : {"HasVideo", "HasAudio", "HasScn", "HasSrt", "Width", "Height"})
            l.Add(QString::fromLatin1(name), QStringLiteral("int"));
        l.Add(QStringLiteral("Fps"), QStringLiteral("double"));
        l.Add(QStringLiteral("Duration"), QStringLiteral("int"));
        l.Add(QStringLiteral("AspectRatioX"), QStringLiteral("int"));
        // Stored under the spelling "AspectratioY"; BindValues, ReadRow and SameRow all use that
        // spelling.
        l.Add(QStringLiteral("AspectratioY"), QStringLiteral("int"), 0, 0, QStringLiteral("AspectRatioY"));
        for (const char *name : {"AudioFrequency", "Rotation", "AudioBits"})
            l.Add(QString::fromLatin1(name), QStringLiteral("int"));
        l.Add(QStringLiteral("AudioCompression"), QStringLiteral("text"));
        l.Add(QStringLiteral("VideoCompression"), QStringLiteral("text"));
        l.Add(QStringLiteral("AudioChannels"), QStringLiteral("int"));
        for (const char *name : {"Tome", "Chapitre", "Sequence", "Description", "Exif"})
            l.Add(QString::fromLatin1(name), QStringLiteral("text"));
        return l;
    }();
    return list;
}

TTable &VideoTable()
{
    static TTable table(QStringLiteral("VideoFichiers"), VideoColumns());
    return table;
}

bool TBaseVideoFichier::BindValues(TSqliteStatement &stmt)
{
    // Each bind runs before "&& ok" is evaluated, so every column is bound even after one fails,
    // and the result is false if any failed.
    bool ok = TSNFichier::BindValues(stmt);
    ok = BindColumn(stmt, "HasVideo", HasVideo ? 1 : 0) && ok;
    ok = BindColumn(stmt, "HasAudio", HasAudio ? 1 : 0) && ok;
    ok = BindColumn(stmt, "HasScn", HasScn ? 1 : 0) && ok;
    ok = BindColumn(stmt, "HasSrt", HasSrt ? 1 : 0) && ok;
    ok = BindColumn(stmt, "Width", Width) && ok;
    ok = BindColumn(stmt, "Height", Height) && ok;
    ok = BindColumn(stmt, "Fps", Fps) && ok;
    ok = BindColumn(stmt, "Duration", Duration) && ok;
    ok = BindColumn(stmt, "AspectRatioX", AspectRatioX) && ok;
    ok = BindColumn(stmt, "AspectratioY", AspectRatioY) && ok;
    ok = BindColumn(stmt, "AudioFrequency", AudioFrequency) && ok;
    ok = BindColumn(stmt, "Rotation", Rotation) && ok;
    ok = BindColumn(stmt, "AudioBits", AudioBits) && ok;
    ok = BindColumn(stmt, "AudioCompression", AudioCompression) && ok;
    ok = BindColumn(stmt, "VideoCompression", VideoCompression) && ok;
    ok = BindColumn(stmt, "AudioChannels", AudioChannels) && ok;
    ok = BindColumn(stmt, "Tome", Tome) && ok;
    ok = BindColumn(stmt, "Chapitre", Chapitre) && ok;
    ok = BindColumn(stmt, "Sequence", Sequence) && ok;
    // Line lists are stored as one text value; ReadRow splits it back with TextToLines.
    ok = BindColumn(stmt, "Description", LinesToText(Description)) && ok;
    ok = BindColumn(stmt, "Exif", LinesToText(Exif)) && ok;
    return ok;
}

void TBaseVideoFichier::ReadRow(const TRowReader &row)
{
    TSNFichier::ReadRow(row);
    // Any nonzero stored value reads as true.
    HasVideo = row.Int("HasVideo") != 0;
    HasAudio = row.Int("HasAudio") != 0;
    HasScn = row.Int("HasScn") != 0;
    HasSrt = row.Int("HasSrt") != 0;
    Width = qint32(row.Int("Width"));
    Height = qint32(row.Int("Height"));
    Fps = row.Double("Fps");
    Duration = qint32(row.Int("Duration"));
    AspectRatioX = qint32(row.Int("AspectRatioX"));
    AspectRatioY = qint32(row.Int("AspectratioY"));
    AudioFrequency = qint32(row.Int("AudioFrequency"));
    Rotation = qint32(row.Int("Rotation"));
    AudioBits = qint32(row.Int("AudioBits"));
    AudioCompression = row.Text("AudioCompression");
    VideoCompression = row.Text("VideoCompression");
    AudioChannels = qint32(row.Int("AudioChannels"));
    Tome = row.Text("Tome");
    Chapitre = row.Text("Chapitre");
    Sequence = row.Text("Sequence");
    Description = TextToLines(row.Text("Description"));
    Exif = TextToLines(row.Text("Exif"));
}

bool TBaseVideoFichier::SameRow(const TRowReader &row) const
{
    // Line lists are compared in their stored text form, and Fps by exact equality, so a row
    // matches only when it holds exactly what BindValues would write.
    return TSNFichier::SameRow(row)
        && HasVideo == (row.Int("HasVideo") != 0)
        && HasAudio == (row.Int("HasAudio") != 0)
        && HasScn == (row.Int("HasScn") != 0)
        && HasSrt == (row.Int("HasSrt") != 0)
        && Width == row.Int("Width")
        && Height == row.Int("Height")
        && Fps == row.Double("Fps")
        && Duration == row.Int("Duration")
        && AspectRatioX == row.Int("AspectRatioX")
        && AspectRatioY == row.Int("AspectratioY")
        && AudioFrequency == row.Int("AudioFrequency")
        && Rotation == row.Int("Rotation")
        && AudioBits == row.Int("AudioBits")
        && AudioCompression == row.Text("AudioCompression")
        && VideoCompression == row.Text("VideoCompression")
        && AudioChannels == row.Int("AudioChannels")
        && Tome == row.Text("Tome")
        && Chapitre == row.Text("Chapitre")
        && Sequence == row.Text("Sequence")
        && LinesToText(Description) == row.Text("Description")
        && LinesToText(Exif) == row.Text("Exif");
}

qint32 ReadExifInteger(const QString &value)
{
    bool ok = false;
    // QString::toInt accepts surrounding blanks; a whole number has none.
    if (value.isEmpty() || value.trimmed().size() != value.size())
        return 0;
    // Base 10, an optional sign accepted; on overflow or any other character ok is false and 0 is
    // returned.
    const int number = value.toInt(&ok, 10);
    return ok ? number : 0;
}

qint32 ReadExifDuration(const QString &value, qint32 previous)
{
    if (value.contains(QLatin1Char(':'))) {
        // Hours, minutes and seconds between the colons; the hours may have
        // more than one digit, and text after the seconds (" (approx)") is
        // not part of them.
        const QStringList parts = value.split(QLatin1Char(':'));
        // Fewer than two colons cannot give hours, minutes and seconds.
        if (parts.size() < 3)
            return 0;
        const qint64 hours = ReadExifInteger(parts[0]);
        const qint64 minutes = ReadExifInteger(parts[1].left(2));
        const qint64 seconds = ReadExifInteger(parts[2].left(2));
        // Example: "1:02:03 (approx)" gives 1, 2 and 3, so (3600 + 120 + 3) * 1000 = 3,723,000 ms;
        // a result beyond INT32_MAX is clamped.
        return qint32(std::min<qint64>((hours * 3600 + minutes * 60 + seconds) * 1000, INT32_MAX));
    }
    if (value.contains(QLatin1String(" s"))) {
        const qsizetype dot = value.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return 0;
        const qint64 seconds = ReadExifInteger(value.left(dot));
        // The digits between the dot and the two-character " s" suffix: for "12.34 s", dot 2 and
        // size 7 give mid(3, 2) = "34".
        const QString fractionText = value.mid(dot + 1, value.size() - 2 - (dot + 1));
        const qint64 digits = ReadExifInteger(fractionText);
        qint64 fraction = 0;
        // One to three fraction digits are scaled to milliseconds: "34" becomes 340, so "12.34 s"
        // gives 12,340 ms.
        if (fractionText.size() == 1)
            fraction = digits * 100;
        else if (fractionText.size() == 2)
            fraction = digits * 10;
        else if (fractionText.size() == 3)
            fraction = digits;
        return qint32(std::min<qint64>(seconds * 1000 + fraction, INT32_MAX));
    }
    // Neither form, an empty value included: the caller's earlier duration is kept.
    return previous;
}

QString TitleCase(const QString &text)
{
    QString result = text.toLower();
    // Example: "LUNDI 3 MARS" becomes "Lundi 3 Mars"; only a blank starts a new word.
    for (qsizetype i = 0; i < result.size(); ++i)
        if (i == 0 || result[i - 1] == QLatin1Char(' '))
            result[i] = result[i].toUpper();
    return result;
}

QString ChangeExtension(const QString &path, const QString &extension)
{
    const QString current = ExtractExtension(path);
    // Cuts the extension ExtractExtension reports and appends the new one, which may be empty.
    return path.left(path.size() - current.size()) + extension;
}

bool CompanionExists(const QString &path, const QString &extension)
{
    // Every letter-case form of the extension, the rest of the name exactly:
    // a few file-system lookups instead of a listing of the whole folder.
    const QString base = ChangeExtension(path, QString());
    // Positions of the characters that have a distinct upper-case form; digits and dots stay as
    // they are.
    QList<qsizetype> letters;
    for (qsizetype i = 0; i < extension.size(); ++i)
        if (extension[i].toLower() != extension[i].toUpper())
            letters << i;
    // Example: ".srt" has letters at 1, 2 and 3, so 8 forms, ".srt" through ".SRT"; with 16 or
    // more letters only the lower-case form is tried.
    const quint32 forms = letters.size() < 16 ? (1u << letters.size()) : 1u;
    for (quint32 form = 0; form < forms; ++form) {
        QString candidate = extension.toLower();
        // Bit n of form raises the n-th letter; form 0 is all lower case.
        for (qsizetype bit = 0; bit < letters.size() && forms > 1; ++bit)
            if (form & (1u << bit))
                candidate[letters[bit]] = candidate[letters[bit]].toUpper();
        if (QFileInfo::exists(base + candidate))
            return true;
    }
    return false;
}

void TBaseVideoFichier::ReadExifFields()
{
    const QLocale locale = QLocale::system();

    const QString created = GetTagValue(QStringLiteral("Create date"), Exif);
    // Without a date only Tome is set; Chapitre and Sequence keep their previous values.
    if (created.isEmpty()) {
        Tome = QStringLiteral("No date");
    } else {
        // Year, month and day are read from characters 0-3, 5-6 and 8-9, whatever separates them.
        const int year = ReadExifInteger(created.mid(0, 4));
        const int month = ReadExifInteger(created.mid(5, 2));
        const int day = ReadExifInteger(created.mid(8, 2));
        const QDate date(year, month, day);
        // An unreadable part reads 0 and makes the date invalid, so all three fields become "---".
        if (year >= 1 && year <= 9999 && date.isValid()) {
            // The year is zero-padded to four digits: 987 gives "Year 0987".
            Tome = QStringLiteral("Year ") + QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
            // Month and long date are written in the system locale's words, then title-cased.
            Chapitre = TitleCase(locale.monthName(month, QLocale::LongFormat));
            Sequence = TitleCase(locale.toString(date, QLocale::LongFormat));
        } else {
            Tome = Chapitre = Sequence = QStringLiteral("---");
        }
    }

    Width = ReadExifInteger(GetTagValue(QStringLiteral("Image Width"), Exif));
    Height = ReadExifInteger(GetTagValue(QStringLiteral("Image Height"), Exif));
    // In 64 bits: std::gcd negates a negative size, and -2147483648 has no
    // 32-bit negation.
    const qint64 divisor = (Width == 0 || Height == 0) ? 1 : std::gcd(qint64(Width), qint64(Height));
    // Example: 1920 by 1080 has divisor 120, giving 16:9; with a zero side the divisor is 1 and
    // the ratio is the sizes themselves.
    AspectRatioX = qint32(Width / divisor);
    AspectRatioY = qint32(Height / divisor);

    // The user's decimal separator first; the tool itself always writes a
    // dot, which must not turn into 0 under a locale with a decimal comma.
    const QString rate = GetTagValue(QStringLiteral("Video Frame Rate"), Exif);
    bool ok = false;
    Fps = locale.toDouble(rate, &ok);
    if (!ok)
        Fps = QLocale::c().toDouble(rate, &ok);
    // An empty or unreadable rate gives 0.
    if (!ok)
        Fps = 0;

    // The duration held before is the fallback, so a missing tag leaves the stored or loaded
    // value.
    Duration = ReadExifDuration(GetTagValue(QStringLiteral("Duration"), Exif), Duration);

    AudioFrequency = ReadExifInteger(GetTagValue(QStringLiteral("Audio Sample Rate"), Exif));
    AudioBits = ReadExifInteger(GetTagValue(QStringLiteral("Audio Bits per Sample"), Exif));
    AudioCompression = GetTagValue(QStringLiteral("Audio Format"), Exif);
    VideoCompression = GetTagValue(QStringLiteral("Compressor ID"), Exif);
    AudioChannels = ReadExifInteger(GetTagValue(QStringLiteral("Audio Channels"), Exif));
    Rotation = ReadExifInteger(GetTagValue(QStringLiteral("Rotation"), Exif));
}

TVideoFichier::TVideoFichier()
    : TVideoFichier(&VideoTable())
{
}

TVideoFichier::TVideoFichier(TTable *table)
    : TBaseVideoFichier(table)
{
}

std::unique_ptr<TSRFichier> TVideoFichier::Create()
{
    return std::make_unique<TVideoFichier>();
}

void TVideoFichier::LoadFromSearch(const QString &folder, const TDirEntry &entry)
{
    TBaseVideoFichier::LoadFromSearch(folder, entry);
    // Caption is the path the companion names are formed from.
    HasScn = CompanionExists(Caption, QStringLiteral(".scn"));
    HasSrt = CompanionExists(Caption, QStringLiteral(".srt"));
    // A run that did not start, or that was killed after its time limit,
    // leaves the lines that were there (those of the stored row for a file
    // read again).
    QStringList lines = Exif;
    if (RunExifTool(Caption, lines))
        Exif = lines;
    // Runs even when exiftool failed, so the fields are derived from whichever lines Exif holds.
    ReadExifFields();
}

} // namespace dd
