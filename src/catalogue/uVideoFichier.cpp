#include "uVideoFichier.h"

#include "uCatalogueDb.h"
#include "uExifText.h"
#include "uExifTool.h"
#include "uTable.h"

#include <QFileInfo>
#include <QDate>
#include <QLocale>

#include <numeric>

namespace dd {

const TGridColumnsList &VideoColumns()
{
    static const TGridColumnsList list = [] {
        TGridColumnsList l(&SNColumns());
        for (const char *name : {"HasVideo", "HasAudio", "HasScn", "HasSrt", "Width", "Height"})
            l.Add(QString::fromLatin1(name), QStringLiteral("int"));
        l.Add(QStringLiteral("Fps"), QStringLiteral("double"));
        l.Add(QStringLiteral("Duration"), QStringLiteral("int"));
        l.Add(QStringLiteral("AspectRatioX"), QStringLiteral("int"));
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

// Column indexes 15..35 follow the video column list above.
bool TBaseVideoFichier::BindValues(sqlite3_stmt *stmt)
{
    bool ok = TSNFichier::BindValues(stmt);
    ok = BindInt(stmt, 15, HasVideo) && ok;
    ok = BindInt(stmt, 16, HasAudio) && ok;
    ok = BindInt(stmt, 17, HasScn) && ok;
    ok = BindInt(stmt, 18, HasSrt) && ok;
    ok = BindInt(stmt, 19, Width) && ok;
    ok = BindInt(stmt, 20, Height) && ok;
    ok = BindDouble(stmt, 21, Fps) && ok;
    ok = BindInt(stmt, 22, Duration) && ok;
    ok = BindInt(stmt, 23, AspectRatioX) && ok;
    ok = BindInt(stmt, 24, AspectRatioY) && ok;
    ok = BindInt(stmt, 25, AudioFrequency) && ok;
    ok = BindInt(stmt, 26, Rotation) && ok;
    ok = BindInt(stmt, 27, AudioBits) && ok;
    ok = BindText(stmt, 28, AudioCompression) && ok;
    ok = BindText(stmt, 29, VideoCompression) && ok;
    ok = BindInt(stmt, 30, AudioChannels) && ok;
    ok = BindText(stmt, 31, Tome) && ok;
    ok = BindText(stmt, 32, Chapitre) && ok;
    ok = BindText(stmt, 33, Sequence) && ok;
    ok = BindText(stmt, 34, LinesToText(Description)) && ok;
    ok = BindText(stmt, 35, LinesToText(Exif)) && ok;
    return ok;
}

void TBaseVideoFichier::ReadRow(sqlite3_stmt *stmt)
{
    TSNFichier::ReadRow(stmt);
    HasVideo = ColumnInt(stmt, 15) != 0;
    HasAudio = ColumnInt(stmt, 16) != 0;
    HasScn = ColumnInt(stmt, 17) != 0;
    HasSrt = ColumnInt(stmt, 18) != 0;
    Width = qint32(ColumnInt(stmt, 19));
    Height = qint32(ColumnInt(stmt, 20));
    Fps = ColumnDouble(stmt, 21);
    Duration = qint32(ColumnInt(stmt, 22));
    AspectRatioX = qint32(ColumnInt(stmt, 23));
    AspectRatioY = qint32(ColumnInt(stmt, 24));
    AudioFrequency = qint32(ColumnInt(stmt, 25));
    Rotation = qint32(ColumnInt(stmt, 26));
    AudioBits = qint32(ColumnInt(stmt, 27));
    AudioCompression = ColumnText(stmt, 28);
    VideoCompression = ColumnText(stmt, 29);
    AudioChannels = qint32(ColumnInt(stmt, 30));
    Tome = ColumnText(stmt, 31);
    Chapitre = ColumnText(stmt, 32);
    Sequence = ColumnText(stmt, 33);
    Description = TextToLines(ColumnText(stmt, 34));
    Exif = TextToLines(ColumnText(stmt, 35));
}

bool TBaseVideoFichier::SameRow(sqlite3_stmt *stmt) const
{
    return TSNFichier::SameRow(stmt) && HasVideo == (ColumnInt(stmt, 15) != 0)
        && HasAudio == (ColumnInt(stmt, 16) != 0) && HasScn == (ColumnInt(stmt, 17) != 0)
        && HasSrt == (ColumnInt(stmt, 18) != 0) && Width == ColumnInt(stmt, 19) && Height == ColumnInt(stmt, 20)
        && Fps == ColumnDouble(stmt, 21) && Duration == ColumnInt(stmt, 22) && AspectRatioX == ColumnInt(stmt, 23)
        && AspectRatioY == ColumnInt(stmt, 24) && AudioFrequency == ColumnInt(stmt, 25)
        && Rotation == ColumnInt(stmt, 26) && AudioBits == ColumnInt(stmt, 27)
        && AudioCompression == ColumnText(stmt, 28) && VideoCompression == ColumnText(stmt, 29)
        && AudioChannels == ColumnInt(stmt, 30) && Tome == ColumnText(stmt, 31) && Chapitre == ColumnText(stmt, 32)
        && Sequence == ColumnText(stmt, 33) && LinesToText(Description) == ColumnText(stmt, 34)
        && LinesToText(Exif) == ColumnText(stmt, 35);
}

qint32 ReadExifInteger(const QString &value)
{
    bool ok = false;
    // QString::toInt accepts surrounding blanks; a whole number has none.
    if (value.isEmpty() || value.trimmed().size() != value.size())
        return 0;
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
        if (parts.size() < 3)
            return 0;
        const qint64 hours = ReadExifInteger(parts[0]);
        const qint64 minutes = ReadExifInteger(parts[1].left(2));
        const qint64 seconds = ReadExifInteger(parts[2].left(2));
        return qint32(std::min<qint64>((hours * 3600 + minutes * 60 + seconds) * 1000, INT32_MAX));
    }
    if (value.contains(QLatin1String(" s"))) {
        const qsizetype dot = value.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return 0;
        const qint64 seconds = ReadExifInteger(value.left(dot));
        const QString fractionText = value.mid(dot + 1, value.size() - 2 - (dot + 1));
        const qint64 digits = ReadExifInteger(fractionText);
        qint64 fraction = 0;
        if (fractionText.size() == 1)
            fraction = digits * 100;
        else if (fractionText.size() == 2)
            fraction = digits * 10;
        else if (fractionText.size() == 3)
            fraction = digits;
        return qint32(std::min<qint64>(seconds * 1000 + fraction, INT32_MAX));
    }
    return previous;
}

QString TitleCase(const QString &text)
{
    QString result = text.toLower();
    for (qsizetype i = 0; i < result.size(); ++i)
        if (i == 0 || result[i - 1] == QLatin1Char(' '))
            result[i] = result[i].toUpper();
    return result;
}

QString ChangeExtension(const QString &path, const QString &extension)
{
    const QString current = ExtractExtension(path);
    return path.left(path.size() - current.size()) + extension;
}

void TBaseVideoFichier::ReadExifFields()
{
    const QLocale locale = QLocale::system();

    const QString created = GetTagValue(QStringLiteral("Create date"), Exif);
    if (created.isEmpty()) {
        Tome = QStringLiteral("No date");
    } else {
        const int year = ReadExifInteger(created.mid(0, 4));
        const int month = ReadExifInteger(created.mid(5, 2));
        const int day = ReadExifInteger(created.mid(8, 2));
        const QDate date(year, month, day);
        if (year >= 1 && year <= 9999 && date.isValid()) {
            Tome = QStringLiteral("Year ") + QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
            Chapitre = TitleCase(locale.monthName(month, QLocale::LongFormat));
            Sequence = TitleCase(locale.toString(date, QLocale::LongFormat));
        } else {
            Tome = Chapitre = Sequence = QStringLiteral("---");
        }
    }

    Width = ReadExifInteger(GetTagValue(QStringLiteral("Image Width"), Exif));
    Height = ReadExifInteger(GetTagValue(QStringLiteral("Image Height"), Exif));
    const int divisor = (Width == 0 || Height == 0) ? 1 : std::gcd(Width, Height);
    AspectRatioX = Width / divisor;
    AspectRatioY = Height / divisor;

    // The user's decimal separator first; the tool itself always writes a
    // dot, which must not turn into 0 under a locale with a decimal comma.
    const QString rate = GetTagValue(QStringLiteral("Video Frame Rate"), Exif);
    bool ok = false;
    Fps = locale.toDouble(rate, &ok);
    if (!ok)
        Fps = QLocale::c().toDouble(rate, &ok);
    if (!ok)
        Fps = 0;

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
    HasScn = QFileInfo::exists(ChangeExtension(Caption, QStringLiteral(".scn")));
    HasSrt = QFileInfo::exists(ChangeExtension(Caption, QStringLiteral(".srt")));
    QStringList lines = Exif;
    if (RunExifTool(Caption, lines))
        Exif = lines;
    ReadExifFields();
}

} // namespace dd
