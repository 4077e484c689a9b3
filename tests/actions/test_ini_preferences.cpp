// The portable preference file: its exact bytes and the section rules.

#include "uScriptedDialogService.h"
#include "uIniPreferencesMan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace dd;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file never equals a
// non-empty expectation.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the UTF-16LE byte order mark, then widens each byte to a two-byte code unit with a zero
// high byte; this is right only for ASCII text.
QByteArray Utf16LeWithBom(const char *text)
{
    QByteArray out("\xFF\xFE", 2);
    for (const char *p = text; *p; ++p) {
        out.append(*p);
        out.append('\0');
    }
    return out;
}

} // namespace

TEST(IniPreferences, WritesGoldenFileByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("DoDidove.ini");
    {
        TIniPreferencesMan ini(path, true);
        // Before any OpenKey, values go to the root section, written as [] at the top of the file.
        ini.WriteString("Version", "DoDidove 1.0.0 en by Vantrel");
        ASSERT_TRUE(ini.OpenKey("mainform", true));
        ini.WriteInteger("Volume", 75);
        ini.WriteBool("Play", true);
        ini.WriteFloat("Zoom", 1.5);
        // Opened while mainform is open, so the subsection is named mainform\Rect.
        ASSERT_TRUE(ini.OpenKey("Rect", true));
        ini.WriteInteger("Left", 1);
        ini.CloseKey();
        // Written after the subsection exists: goes before the empty line
        // that ends "mainform", not at the end of the file.
        ini.WriteString("Title", "x=y");
        ini.CloseKey();
        // After both CloseKey calls the root section is current again, so ExeName follows Version.
        ini.WriteString("ExeName", "/opt/dodidove");
    }
    // Every line ends in CR LF, every section but the last ends with an empty line, and a value
    // may itself contain = after the first one.
    const QByteArray expected = Utf16LeWithBom("[]\r\n"
                                               "Version=DoDidove 1.0.0 en by Vantrel\r\n"
                                               "ExeName=/opt/dodidove\r\n"
                                               "\r\n"
                                               "[mainform]\r\n"
                                               "Volume=75\r\n"
                                               "Play=True\r\n"
                                               "Zoom=1.5\r\n"
                                               "Title=x=y\r\n"
                                               "\r\n"
                                               "[mainform\\Rect]\r\n"
                                               "Left=1\r\n");
    EXPECT_EQ(ReadAll(path), expected);
}

TEST(IniPreferences, ReadsEveryEncodingAndMatchesNamesIgnoringCase)
{
    // CR LF, a lone LF and a lone CR as line ends, together with names in mixed case, exercise the
    // reader.
    const QString body = QStringLiteral("[]\r\n\r\n[MainForm]\r\nvolume=12\r\nName=Été\n[other]\rb=2");
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    for (QChar c : body) {
        // Each UTF-16 code unit is split into its low and high bytes, in both orders, after the
        // matching byte order mark.
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    const Case cases[] = {{"utf-16le", le},
                          {"utf-16be", be},
                          {"utf-8 bom", QByteArray("\xEF\xBB\xBF") + body.toUtf8()},
                          {"utf-8", body.toUtf8()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("p.ini");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        TIniPreferencesMan ini(path, true);
        // Section and value names are matched ignoring case, so mainform finds [MainForm] and
        // VOLUME finds volume.
        ASSERT_TRUE(ini.OpenKey("mainform", false));
        qint32 volume = -1;
        EXPECT_TRUE(ini.ReadInteger("VOLUME", volume));
        EXPECT_EQ(volume, 12);
        QString name;
        EXPECT_TRUE(ini.ReadString("name", name));
        EXPECT_EQ(name, QStringLiteral("Été"));
        // A value written with another case replaces the line.
        ini.WriteInteger("Volume", 13);
        QStringList names;
        ini.GetValueNames(names);
        // The replaced value keeps its position but takes the new spelling of its name.
        EXPECT_EQ(names, (QStringList{"Volume", "Name"}));
        ini.CloseKey();
        ASSERT_TRUE(ini.OpenKey("other", false));
        qint32 b = 0;
        EXPECT_TRUE(ini.ReadInteger("b", b));
        EXPECT_EQ(b, 2);
    }
}

TEST(IniPreferences, ReadRulesForBooleansNumbersAndMissingSections)
{
    QTemporaryDir dir;
    TIniPreferencesMan ini(dir.filePath("p.ini"), false);
    ini.WriteString("b1", "True");
    ini.WriteString("b2", "true");
    ini.WriteString("b3", "2");
    ini.WriteString("i", "abc");
    ini.WriteString("f", "nope");
    bool b = false;
    EXPECT_TRUE(ini.ReadBool("b1", b));
    EXPECT_TRUE(b);
    b = true;
    EXPECT_FALSE(ini.ReadBool("b2", b)) << "only the exact texts True and False are Booleans";
    EXPECT_FALSE(ini.ReadBool("b3", b));
    EXPECT_TRUE(b) << "a failed read leaves the variable";
    qint32 i = 7;
    EXPECT_TRUE(ini.ReadInteger("i", i));
    EXPECT_EQ(i, 0) << "a text that is no number reads as 0";
    double f = 7;
    EXPECT_TRUE(ini.ReadFloat("f", f));
    EXPECT_EQ(f, 0.0);
    // A missing value is a failed read.
    EXPECT_FALSE(ini.ReadInteger("absent", i));

    // Opening a section that was never written creates it, even without the
    // creation flag, and its subkeys are listed from the parent.
    EXPECT_TRUE(ini.OpenKey("mainform", false));
    EXPECT_TRUE(ini.OpenKey("Font", false));
    ini.CloseKey();
    QStringList keys;
    ini.GetKeyNames(keys);
    EXPECT_EQ(keys, QStringList{"Font"});
    // The new sections go at the end of the file, each after an empty line, with no values of
    // their own.
    EXPECT_EQ(ini.Lines().mid(ini.Lines().size() - 4),
              (QStringList{"", "[mainform]", "", "[mainform\\Font]"}));
    EXPECT_TRUE(ini.DeleteValue("absent") == false);
}


TEST(IniPreferences, AFailedWriteKeepsTheOldFileAndTellsTheUser)
{
    TScriptedDialogService dialogs;

    // A folder that does not exist: nothing can be written.
    {
        // The parent folder does not exist, so Flush fails and the user gets one message that
        // names the file.
        TIniPreferencesMan ini("/nonexistent-dodidove/DoDidove.ini", true);
        ini.WriteInteger("a", 1);
        EXPECT_FALSE(ini.Flush());
    }
    ASSERT_EQ(dialogs.CountCalls(TScriptedDialogService::Kind::Message), 1);
    EXPECT_TRUE(dialogs.Calls().front().text.contains("DoDidove.ini"));

    // A disk that fills up while writing: the previous file stays whole.
    QTemporaryDir dir;
    const QString path = dir.filePath("DoDidove.ini");
    {
        TIniPreferencesMan ini(path, true);
        ini.WriteString("keep", "me");
    }
    const QByteArray before = ReadAll(path);
    ASSERT_FALSE(before.isEmpty());
    {
        TIniPreferencesMan ini(path, true);
        // 200 values of 40 characters each, far more than the 512-byte limit set below.
        for (int i = 0; i < 200; ++i)
            ini.WriteString(QStringLiteral("v%1").arg(i), QString(40, QLatin1Char('x')));
        // Lowering the file size limit makes the write fail partway. SIGXFSZ is ignored so the
        // process gets a write error instead of being ended, and both settings are restored before
        // any check runs.
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit small = old;
        small.rlim_cur = 512;
        auto previous = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        const bool written = ini.Flush();
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, previous);
        EXPECT_FALSE(written);
    }
    // The old bytes are intact and no extra file remains, so a failed write leaves the previous
    // file as it was.
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"DoDidove.ini"}) << "no temporary file left";
    EXPECT_EQ(dialogs.CountCalls(TScriptedDialogService::Kind::Message), 2);
}
