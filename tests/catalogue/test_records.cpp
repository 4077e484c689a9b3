// Catalogue records: the video table's columns, loading a record from the
// file system and from exiftool's output, storing and reading it back.

#include "catalogue_support.h"

#include "uCatalogueDates.h"
#include "uCatalogueDb.h"
#include "uRowReader.h"
#include "uExifTool.h"
#include "uTable.h"
#include "uVideoFichier.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dd;
using dd::test::TTempCatalogue;

namespace {

// Sets only the file's modification time; the first entry, marked UTIME_OMIT, leaves the access
// time as it is. The milliseconds are split into whole seconds and nanoseconds, so the 250 ms used
// below become tv_nsec 250000000. AT_SYMLINK_NOFOLLOW would act on a link itself, but the tests
// here pass only regular files. The call's result is not checked.
void SetModifyTime(const QString &path, const QDateTime &local)
{
    const qint64 ms = local.toMSecsSinceEpoch();
    struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// Loads a record from captured exiftool lines only.
TVideoFichier FromExif(const QStringList &lines)
{
    // Only the Exif lines are filled in, so every other field keeps its default value before
    // ReadExifFields derives what it can from those lines. No file or external tool is touched.
    TVideoFichier record;
    record.Exif = lines;
    record.ReadExifFields();
    return record;
}

} // namespace

// Names() gives the stored names, where index 24 is spelled "AspectratioY", while that column's
// Title is checked separately as "AspectRatioY". Index 21 is Fps (double) and index 35 is Exif
// (text), the last of the 36 columns.
TEST(VideoRecord, ThirtySixColumnsInTableOrder)
{
    const QStringList expected = {
        "Numero", "DateCatalogue", "DateModify", "Comments", "Caption", "ListName", "Extension", "Folder",
        "HSize", "LSize", "FileCreationDate", "FileModifyDate", "Attribute", "Listed", "SerialNo", "HasVideo",
        "HasAudio", "HasScn", "HasSrt", "Width", "Height", "Fps", "Duration", "AspectRatioX", "AspectratioY",
        "AudioFrequency", "Rotation", "AudioBits", "AudioCompression", "VideoCompression", "AudioChannels", "Tome",
        "Chapitre", "Sequence", "Description", "Exif"};
    const TGridColumnsList &columns = VideoColumns();
    EXPECT_EQ(columns.Names(), expected);
    EXPECT_EQ(columns[24].Title, "AspectRatioY");
    EXPECT_EQ(columns[21].SqlType, "double");
    EXPECT_EQ(columns[35].SqlType, "text");
    EXPECT_EQ(VideoTable().TableName(), "VideoFichiers");
}

TEST(VideoRecord, RecordingDateGivesTheThreeBrowsingFields)
{
    // The expected month and long date are built with the system locale, so the test passes
    // whatever language the machine uses.
    const QLocale locale = QLocale::system();
    const TVideoFichier dated = FromExif({"Create Date                     : 2021:03:04 05:06:07"});
    EXPECT_EQ(dated.Tome, "Year 2021");
    EXPECT_EQ(dated.Chapitre, TitleCase(locale.monthName(3)));
    EXPECT_EQ(dated.Sequence, TitleCase(locale.toString(QDate(2021, 3, 4), QLocale::LongFormat)));
    // A month name from the locale may start with a lowercase letter, so this checks that
    // TitleCase raised it, or that it starts with a non-letter.
    EXPECT_TRUE(dated.Chapitre.at(0).isUpper() || !dated.Chapitre.at(0).isLetter());

    // An all-zero date, a day that does not exist (30 February) and text that is not a date each
    // set all three browsing fields to "---".
    for (const char *bad : {"0000:00:00 00:00:00", "2021:02:30 00:00:00", "garbage"}) {
        const TVideoFichier record = FromExif({QStringLiteral("Create Date : ") + bad});
        EXPECT_EQ(record.Tome, "---") << bad;
        EXPECT_EQ(record.Chapitre, "---") << bad;
        EXPECT_EQ(record.Sequence, "---") << bad;
    }
    // With no Exif lines at all, Tome becomes "No date" while Chapitre keeps whatever it held
    // before.
    TVideoFichier undated;
    undated.Chapitre = QStringLiteral("kept");
    undated.ReadExifFields();
    EXPECT_EQ(undated.Tome, "No date");
    EXPECT_EQ(undated.Chapitre, "kept");
    // TitleCase lowers the rest of each word and raises only its first letter, as "jEUDI" becomes
    // "Jeudi" and "mars" becomes "Mars".
    EXPECT_EQ(TitleCase(QStringLiteral("jEUDI 4 mars 2021")), "Jeudi 4 Mars 2021");
}

TEST(VideoRecord, NumbersFromExifOutput)
{
    struct Case {
        QStringList lines;
        qint32 width, height, ratioX, ratioY, duration;
        double fps;
    } cases[] = {
        {{"Image Width : 1920", "Image Height : 1080", "Duration : 0:01:23", "Video Frame Rate : 29.97"},
         1920, 1080, 16, 9, 83000, 29.97},
        {{"Image Width : 720", "Image Height : 576", "Duration : 5.2 s", "Video Frame Rate : 25"}, 720, 576, 5, 4,
         5200, 25},
        {{"Image Width : 640", "Image Height : 640", "Duration : 12.34 s"}, 640, 640, 1, 1, 12340, 0},
        {{"Image Width : 1440", "Image Height : 720", "Duration : 5 s"}, 1440, 720, 2, 1, 0, 0},
        {{"Image Height : 480", "Duration : 1.2345 s"}, 0, 480, 0, 480, 1000, 0},
        {{"Image Width : 12.5", "Image Height : +48", "Duration : 10:00:01 (approx)"}, 0, 48, 0, 48, 36001000, 0},
        {{"Image Width : 64x", "Image Height : -2"}, 0, -2, 0, -2, 0, 0},
    };
    for (const Case &c : cases) {
        const TVideoFichier r = FromExif(c.lines);
        const QString where = c.lines.join(" | ");
        EXPECT_EQ(r.Width, c.width) << qPrintable(where);
        EXPECT_EQ(r.Height, c.height) << qPrintable(where);
        EXPECT_EQ(r.AspectRatioX, c.ratioX) << qPrintable(where);
        EXPECT_EQ(r.AspectRatioY, c.ratioY) << qPrintable(where);
        EXPECT_EQ(r.Duration, c.duration) << qPrintable(where);
        EXPECT_DOUBLE_EQ(r.Fps, c.fps) << qPrintable(where);
    }
    // The audio and codec tags map to their fields by tag name: Audio Format goes to
    // AudioCompression and Compressor ID goes to VideoCompression.
    const TVideoFichier audio = FromExif({"Audio Format : mp4a", "Compressor ID : avc1", "Audio Channels : 2",
                                          "Audio Bits per Sample : 16", "Audio Sample Rate : 48000",
                                          "Rotation : 90"});
    EXPECT_EQ(audio.AudioCompression, "mp4a");
    EXPECT_EQ(audio.VideoCompression, "avc1");
    EXPECT_EQ(audio.AudioChannels, 2);
    EXPECT_EQ(audio.AudioBits, 16);
    EXPECT_EQ(audio.AudioFrequency, 48000);
    EXPECT_EQ(audio.Rotation, 90);
    // A Duration that is neither form leaves the previous value.
    EXPECT_EQ(ReadExifDuration(QStringLiteral("unknown"), 77), 77);
}

TEST(FileRecord, LoadFromFileReadsNameSizeAttributesAndDates)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        const char *extension;
        quint32 attributes;
    } cases[] = {
        {"clip.MP4", ".MP4", kAttrArchive},
        {"noext", "", kAttrArchive},
        {".hidden", ".hidden", kAttrArchive | kAttrHidden},
        {"a.b.c", ".c", kAttrArchive},
    };
    // The 250 ms part checks that FileModifyDate keeps fractions of a second, since the comparison
    // below allows only 1e-9.
    const QDateTime when(QDate(2020, 5, 17), QTime(13, 14, 15, 250));
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(test::WriteFile(path, "12345"));
        SetModifyTime(path, when);
        TSRFichier record;
        ASSERT_TRUE(record.LoadFromFile(path));
        EXPECT_EQ(record.ListName, c.name);
        EXPECT_EQ(record.Extension, c.extension) << c.name;
        EXPECT_EQ(record.Folder, dir.path() + "/");
        EXPECT_EQ(record.Caption, path);
        EXPECT_EQ(quint32(record.Attribute), c.attributes) << c.name;
        EXPECT_EQ(record.FileSize(), 5);
        EXPECT_EQ(record.Listed, 1);
        EXPECT_NEAR(record.FileModifyDate, DateTimeToCatalogue(when), 1e-9);
        // FileCreationDate only has to fall on the catalogue date scale above 40000, because the
        // file system's creation time cannot be set here.
        EXPECT_GT(record.FileCreationDate, 40000.0);
    }

    // The link points to "clip.MP4" by relative name. Its own text is 8 bytes long, so a size of 5
    // shows that the size is read from the target, while the attribute adds the reparse-point
    // flag.
    const QString link = dir.filePath("link.mp4");
    ASSERT_EQ(symlink("clip.MP4", QFile::encodeName(link).constData()), 0);
    TSRFichier linked;
    ASSERT_TRUE(linked.LoadFromFile(link));
    EXPECT_EQ(quint32(linked.Attribute), kAttrReparsePoint | kAttrArchive);
    EXPECT_EQ(linked.FileSize(), 5);

    // A folder given with a trailing slash loads and carries the directory flag. Other bits are
    // not checked for it.
    TSRFichier folder;
    ASSERT_TRUE(folder.LoadFromFile(dir.path() + "/"));
    EXPECT_EQ(quint32(folder.Attribute) & kAttrDirectory, kAttrDirectory);

    if (geteuid() != 0) { // root may write anything
        const QString locked = dir.filePath("locked.mp4");
        ASSERT_TRUE(test::WriteFile(locked, "x"));
        // Mode 0444 leaves no write permission, which LoadFromFile reports as the read-only
        // attribute next to archive.
        chmod(QFile::encodeName(locked).constData(), 0444);
        TSRFichier readOnly;
        ASSERT_TRUE(readOnly.LoadFromFile(locked));
        EXPECT_EQ(quint32(readOnly.Attribute), kAttrArchive | kAttrReadOnly);
    }

    // A path that does not exist makes LoadFromFile return false and leaves the earlier field
    // values untouched.
    TSRFichier gone;
    gone.Caption = QStringLiteral("unchanged");
    EXPECT_FALSE(gone.LoadFromFile(dir.filePath("vanished.mp4")));
    EXPECT_EQ(gone.Caption, "unchanged");
}

TEST(FileRecord, SizeHalvesOfLargeSparseFilesSurviveStorage)
{
    TTempCatalogue cat;
    // With an empty exiftool path, Exif stays empty (see the next test), so the empty sparse files
    // are read only for their names and sizes.
    SetExifToolPath(QString());
    struct Case {
        qint64 size;
        qint32 high, low;
    } cases[] = {{4LL << 30, 1, 0}, {3LL << 30, 0, qint32(0xC0000000u)}, {(5LL << 30) + 7, 1, qint32(0x40000007)}};
    for (const Case &c : cases) {
        const QString path = cat.Path(QStringLiteral("big%1.mp4").arg(c.size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(c.size)); // sparse: no disk space used
        file.close();
        TVideoFichier record;
        ASSERT_TRUE(record.LoadFromFile(path));
        EXPECT_EQ(record.HSize, c.high);
        EXPECT_EQ(record.LSize, c.low);
        // The size must rebuild the same after a round trip through the database, including a
        // negative low half.
        ASSERT_TRUE(record.Insert());
        TVideoFichier back;
        back.Numero = record.Numero;
        ASSERT_TRUE(back.Reload());
        EXPECT_EQ(back.FileSize(), c.size);
        EXPECT_EQ(back.LSize, c.low);
    }
    // Puts the default tool path back, because the setting is shared with the tests that follow.
    SetExifToolPath(DefaultExifToolPath());
}

TEST(FileRecord, CompanionFilesAndNoToolGiveNoDate)
{
    TTempCatalogue cat;
    SetExifToolPath(QString());
    // A companion file shares the base name: "a.mp4" has "a.scn", and "bare", which has no
    // extension, has "bare.srt".
    ASSERT_TRUE(test::WriteFile(cat.Path("a.mp4"), "x"));
    ASSERT_TRUE(test::WriteFile(cat.Path("a.scn"), "x"));
    ASSERT_TRUE(test::WriteFile(cat.Path("bare"), "x"));
    ASSERT_TRUE(test::WriteFile(cat.Path("bare.srt"), "x"));
    TVideoFichier a, bare;
    ASSERT_TRUE(a.LoadFromFile(cat.Path("a.mp4")));
    ASSERT_TRUE(bare.LoadFromFile(cat.Path("bare")));
    EXPECT_TRUE(a.HasScn);
    EXPECT_FALSE(a.HasSrt);
    EXPECT_FALSE(bare.HasScn);
    EXPECT_TRUE(bare.HasSrt);
    // With no tool, Exif is empty, so the fields derived from it take their no-data values, and
    // the record still inserts.
    EXPECT_TRUE(a.Exif.isEmpty());
    EXPECT_EQ(a.Tome, "No date");
    EXPECT_EQ(a.Width, 0);
    EXPECT_TRUE(a.Insert());
    SetExifToolPath(DefaultExifToolPath());
}

TEST(FileRecord, CompanionExtensionInAnyLetterCaseTheRestExactly)
{
    QTemporaryDir dir;
    SetExifToolPath(QString());
    struct Case {
        const char *video;
        const char *companion;
        bool scn, srt;
    } cases[] = {
        {"Clip.mp4", "Clip.SRT", false, true},
        {"Two.MP4", "Two.Scn", true, false},
        {"Bare", "Bare.sRt", false, true},
        {"Case.mp4", "case.srt", false, false}, // another name
        {"Dot.mp4", "Dot.mp4.srt", false, false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(test::WriteFile(dir.filePath(c.video), "x"));
        ASSERT_TRUE(test::WriteFile(dir.filePath(c.companion), "x"));
        TVideoFichier record;
        ASSERT_TRUE(record.LoadFromFile(dir.filePath(c.video)));
        EXPECT_EQ(record.HasScn, c.scn) << c.video;
        EXPECT_EQ(record.HasSrt, c.srt) << c.video;
    }
    SetExifToolPath(DefaultExifToolPath());
}

TEST(FileRecord, RealClipStoresAndReadsBackEveryColumn)
{
    if (QStandardPaths::findExecutable("exiftool").isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    TTempCatalogue cat;
    SetExifToolPath(DefaultExifToolPath());
    const QString path = cat.Path("clip.mp4");
    // The generated clip is 64x48, which reduces by 16 to 4:3. It is expected to last about one
    // second and to date from 2021.
    ASSERT_TRUE(test::MakeClip(path));
    TVideoFichier record;
    ASSERT_TRUE(record.LoadFromFile(path));
    EXPECT_EQ(record.Width, 64);
    EXPECT_EQ(record.Height, 48);
    EXPECT_EQ(record.AspectRatioX, 4);
    EXPECT_EQ(record.AspectRatioY, 3);
    EXPECT_EQ(record.VideoCompression, "avc1");
    EXPECT_EQ(record.Tome, "Year 2021");
    EXPECT_NEAR(record.Duration, 1000, 100);
    EXPECT_NE(record.SerialNo, 0);
    // Two comment lines check that a list survives storage as a list.
    record.Comments = QStringList({"a", "b"});
    ASSERT_TRUE(record.Insert());

    // Reads the stored row directly, so its 36 columns can be compared with what ReadRow and
    // SameRow expect.
    TSqliteStatement stmt(*cat.Db(), ("SELECT * FROM VideoFichiers WHERE numero=" + QByteArray::number(record.Numero)).constData());
    ASSERT_TRUE(stmt.Step());
    EXPECT_EQ(stmt.ColumnCount(), 36);
    const TRowReader row(stmt);
    TVideoFichier back;
    back.ReadRow(row);
    EXPECT_TRUE(back.SameRow(row));
    EXPECT_EQ(back.Exif, record.Exif);
    EXPECT_EQ(back.Comments, record.Comments);
    EXPECT_EQ(back.Caption, path);
    // Insert stamps DateModify when it binds values, so the in-memory record takes the stored
    // value before it is compared with the row.
    record.DateModify = back.DateModify; // the stored write time is taken at bind time
    EXPECT_TRUE(record.SameRow(row));
}

// CompareModifyDate looks up the stored row whose Caption matches exactly, letter case included.
// It gives 0 when there is none, 1 when FileModifyDate is later than the stored DateModify, 3 when
// it is earlier and 2 when the two are equal.
TEST(FileRecord, CompareModifyDateAgainstTheStoredRow)
{
    TTempCatalogue cat;
    TVideoFichier stored;
    stored.Caption = QStringLiteral("/v/a.mp4");
    ASSERT_TRUE(stored.Insert());
    // Read as text, the stored date may not rebuild the exact double, which is why it is used here
    // only with a margin of plus or minus 1.
    const double written = cat.QueryTexts("SELECT DateModify FROM VideoFichiers").value(0).toDouble();
    TVideoFichier probe;
    probe.Caption = QStringLiteral("/v/a.mp4");
    probe.FileModifyDate = written + 1;
    EXPECT_EQ(probe.CompareModifyDate(), 1);
    probe.Caption = QStringLiteral("/V/A.MP4"); // another file
    EXPECT_EQ(probe.CompareModifyDate(), 0);
    probe.Caption = QStringLiteral("/v/a.mp4");
    probe.FileModifyDate = written - 1;
    EXPECT_EQ(probe.CompareModifyDate(), 3);
    probe.Caption = QStringLiteral("/v/other.mp4");
    EXPECT_EQ(probe.CompareModifyDate(), 0);
    // The equality case needs the stored double itself, read without going through text.
    TSqliteStatement exact(*cat.Db(), "SELECT DateModify FROM VideoFichiers");
    ASSERT_TRUE(exact.Step());
    probe.Caption = QStringLiteral("/v/a.mp4");
    probe.FileModifyDate = exact.ColumnDouble(0);
    EXPECT_EQ(probe.CompareModifyDate(), 2);
}

TEST(FileRecord, BuildFixturesGiveTheirKnownFields)
{
    const QString fixtures = QStringLiteral(DODIDOVE_FIXTURES_DIR);
    if (!QFile::exists(fixtures + "/h264_aac.mp4") || QStandardPaths::findExecutable("exiftool").isEmpty())
        GTEST_SKIP() << "media fixtures or exiftool missing";
    SetExifToolPath(DefaultExifToolPath());
    // The .lrf copy is expected to give the same fields as the .mp4 fixture, so the extension does
    // not change how its metadata is read.
    for (const char *name : {"h264_aac.mp4", "copy.lrf"}) {
        TVideoFichier record;
        ASSERT_TRUE(record.LoadFromFile(fixtures + "/" + name));
        EXPECT_EQ(record.Tome, "Year 2020") << name;
        EXPECT_EQ(record.Sequence, TitleCase(QLocale::system().toString(QDate(2020, 1, 2), QLocale::LongFormat)));
        EXPECT_EQ(record.Duration, 2000) << name;
        EXPECT_EQ(record.Width, 320);
        EXPECT_EQ(record.AspectRatioX, 4);
        EXPECT_EQ(record.AspectRatioY, 3);
        EXPECT_EQ(record.AudioChannels, 2);
        EXPECT_EQ(record.VideoCompression, "avc1");
        EXPECT_EQ(record.AudioCompression, "mp4a");
    }
}
