// Registry files on the settings hive: import of every encoding and value
// form (a table), malformed files stopping at their line and changing nothing,
// export in regedit's layout and back byte for byte, "reg delete", and the
// dodidove-reg tool, two runs of it importing at once.
#include "uRegImport.h"
#include "uSettingsHive.h"
#include "uSqlite.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace dd;

namespace {

// ---- encodings of a test file ----------------------------------------------------

QByteArray utf16le(const QString &text, bool bom = true)
{
    // Builds UTF-16LE by writing each code unit's low byte before its high byte, so U+00E9 becomes
    // E9 00. The FF FE byte-order mark is optional so that sz() can reuse this for raw value data
    // without a mark.
    QByteArray out = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Writes the high byte first, so U+20AC becomes 20 AC. It always starts with the FE FF mark, which
// is the only way the importer can tell this order from little-endian.
QByteArray utf16be(const QString &text)
{
    QByteArray out("\xFE\xFF", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xff));
    }
    return out;
}

// The three bytes EF BB BF are the UTF-8 byte-order mark. Without them, a Version 5.00 file in
// UTF-8 would have to be recognised by its content alone.
QByteArray utf8Bom(const QString &text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Windows-1252 for the characters the tests use.
QByteArray cp1252(const QString &text)
{
    // The euro sign U+20AC is byte 0x80 in Windows-1252. Every other character is cut to its low
    // byte, which gives the same byte for ASCII and for Latin-1 letters such as é (0xE9).
    QByteArray out;
    for (QChar c : text)
        out.append(c.unicode() == 0x20AC ? '\x80' : char(c.unicode()));
    return out;
}

QByteArray sz(const QString &text) // REG_SZ bytes with the terminating zero
{
    // Adds two zero bytes after the UTF-16LE text because a stored REG_SZ keeps its terminator.
    // For example, "ab" gives 61 00 62 00 00 00, which is six bytes.
    return utf16le(text, false) + QByteArray(2, '\0');
}

// Takes ints so that tables can be written as 0xff without casts. Each int is narrowed to one
// char, so only values from 0 to 255 keep their meaning.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

const QString kV5 = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n");
const QString kV4 = QStringLiteral("REGEDIT4\r\n\r\n");

// A hive in a temporary folder, seeded with a small tree.
class RegTest : public ::testing::Test {
protected:
    // Seeds Video with HWAccel=1 and Gone="x", Audio\Deep with d=1, and Keep with k="kept". Import
    // cases check against these. The format test calls this again for each case, after deleting
    // the database files, so every case starts from the same tree.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath("settings.db3");
        m_hive = std::make_unique<TSettingsHive>(m_path);
        ASSERT_TRUE(m_hive->IsUsable());
        // Passing true creates every missing key along the path. Without it, OpenKey returns null
        // for a key that does not exist.
        std::unique_ptr<THiveKey> video = m_hive->OpenKey("Software\\LBV\\Video", true);
        ASSERT_TRUE(video);
        ASSERT_TRUE(video->WriteInteger("HWAccel", 1));
        ASSERT_TRUE(video->WriteString("Gone", "x"));
        ASSERT_TRUE(m_hive->OpenKey("Software\\LBV\\Audio\\Deep", true)->WriteInteger("d", 1));
        ASSERT_TRUE(m_hive->OpenKey("Software\\Keep", true)->WriteString("k", "kept"));
    }

    // An empty path exports the whole hive. Comparing two snapshots byte for byte shows that no
    // key or value changed in between.
    QByteArray Snapshot() { return ExportRegText(*m_hive, ""); }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<TSettingsHive> m_hive;
};

// What the hive holds after an import.
struct Expect {
    // What selects the checks. Value compares Type and Data, NoValue requires the key but not the
    // value, and NoKey requires only that the path does not open.
    enum Kind { Value, NoValue, NoKey } What;
    QString Path;
    QString Name;
    quint32 Type = 0;
    QByteArray Data;
};

Expect value(const QString &path, const QString &name, quint32 type, const QByteArray &data)
{
    return {Expect::Value, path, name, type, data};
}
Expect noValue(const QString &path, const QString &name)
{
    return {Expect::NoValue, path, name, 0, {}};
}
Expect noKey(const QString &path)
{
    return {Expect::NoKey, path, {}, 0, {}};
}

} // namespace

// ---- import: formats ---------------------------------------------------------------

TEST_F(RegTest, ImportsEveryEncodingAndValueForm)
{
    // The value names é and € need different bytes in every encoding below. Windows-1252 in
    // particular encodes € as the single byte 0x80, so a wrong decoder changes the stored string.
    const QString video = QStringLiteral("[HKEY_CURRENT_USER\\Software\\LBV\\Video]\r\n"
                                         "\"HWAccel\"=dword:00000003\r\n"
                                         "\"Name\"=\"caf\u00e9 \u20ac\"\r\n");
    // Gone is not named in the file yet must keep "x", so importing a key section merges into the
    // key rather than replacing its values.
    const std::vector<Expect> videoExpect = {
        value("Software\\LBV\\Video", "HWAccel", REG_DWORD, bytes({3, 0, 0, 0})),
        value("Software\\LBV\\Video", "Name", REG_SZ, sz(QStringLiteral("caf\u00e9 \u20ac"))),
        value("Software\\LBV\\Video", "Gone", REG_SZ, sz("x")), // untouched
    };
    // Each case pairs an encoded file with what the seeded hive must hold afterwards. The title
    // labels failures through SCOPED_TRACE.
    struct Case {
        const char *title;
        QByteArray file;
        std::vector<Expect> expects;
    };
    // Points worth tracing in this table. "c"=dword:1 shows that fewer than eight digits are
    // padded, giving 01 00 00 00. A trailing backslash continues the hex list on the next line,
    // and spaces or tabs around bytes are allowed. In REGEDIT4, hex(2) holds 8-bit text, so
    // 25,e9,25,00 is stored as the UTF-16 string "%é%" with its terminator. Value lines under a
    // deleted key are skipped, and deleting a missing key is not an error.
    const Case cases[] = {
        {"UTF-16 LE with byte-order mark", utf16le(kV5 + video), videoExpect},
        {"UTF-16 BE with byte-order mark", utf16be(kV5 + video), videoExpect},
        {"UTF-8 with byte-order mark", utf8Bom(kV5 + video), videoExpect},
        {"REGEDIT4 in UTF-8, LF line ends", QString(kV4 + video).remove('\r').toUtf8(), videoExpect},
        {"REGEDIT4 in Windows-1252", cp1252(kV4 + video), videoExpect},
        {"dword forms",
         (kV5 + "[HKCU\\T]\r\n\"a\"=dword:0000000a\r\n\"b\"=DWORD:FFFFFFFF\r\n\"c\"=dword:1\r\n").toUtf8(),
         {value("T", "a", REG_DWORD, bytes({10, 0, 0, 0})),
          value("T", "b", REG_DWORD, bytes({0xff, 0xff, 0xff, 0xff})),
          value("T", "c", REG_DWORD, bytes({1, 0, 0, 0}))}},
        {"hex forms and continuations",
         (kV5 + "[HKCU\\T]\r\n"
                "\"bin\"=hex:de,ad,BE,ef\r\n"
                "\"empty\"=hex:\r\n"
                "\"long\"=hex:01,02,\\\r\n"
                "  03,04,\\\r\n"
                "\t05 , 06\r\n"
                "\"start\"=hex:\\\r\n"
                "  07\r\n"
                "\"multi\"=hex(7):41,00,00,00,42,00,00,00,00,00\r\n"
                "\"expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
                "\"qword\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                "\"none\"=hex(0):\r\n")
             .toUtf8(),
         {value("T", "bin", REG_BINARY, bytes({0xde, 0xad, 0xbe, 0xef})),
          value("T", "empty", REG_BINARY, QByteArray()),
          value("T", "long", REG_BINARY, bytes({1, 2, 3, 4, 5, 6})),
          value("T", "start", REG_BINARY, bytes({7})),
          value("T", "multi", REG_MULTI_SZ, bytes({0x41, 0, 0, 0, 0x42, 0, 0, 0, 0, 0})),
          value("T", "expand", REG_EXPAND_SZ, sz("%A%")),
          value("T", "qword", REG_QWORD, bytes({1, 0, 0, 0, 0, 0, 0, 0})),
          value("T", "none", REG_NONE, QByteArray())}},
        {"REGEDIT4 8-bit expandable text becomes UTF-16",
         cp1252(kV4 + "[HKCU\\T]\r\n\"e\"=hex(2):25,e9,25,00\r\n"),
         {value("T", "e", REG_EXPAND_SZ, sz(QStringLiteral("%\u00e9%")))}},
        {"escapes, default value, spaces, comments",
         (kV5 + "; a comment\r\n"
                "[HKEY_CURRENT_USER\\T]\r\n"
                "\r\n"
                "  ; another\r\n"
                "@=\"default\"\r\n"
                "\"q\\\"uo\\\\te\" = \"x\\\\y\\\"z\"\r\n"
                "\"empty\"=\"\"\r\n")
             .toUtf8(),
         {value("T", "", REG_SZ, sz("default")), value("T", "q\"uo\\te", REG_SZ, sz("x\\y\"z")),
          value("T", "empty", REG_SZ, bytes({0, 0}))}},
        {"root names in any case, trailing backslash",
         (kV5 + "[hkey_current_user\\Software\\T\\]\r\n\"a\"=\"1\"\r\n[hkcu\\software\\t\\Sub]\r\n").toUtf8(),
         {value("Software\\T", "a", REG_SZ, sz("1")), noValue("Software\\T\\Sub", "a")}},
        {"deletions of values and key trees",
         (kV5 + "[HKEY_CURRENT_USER\\Software\\LBV\\Video]\r\n"
                "\"Gone\"=-\r\n"
                "\"NeverThere\"=-\r\n"
                "[-HKEY_CURRENT_USER\\Software\\LBV\\Audio]\r\n"
                "\"skipped\"=\"no key to put it in\"\r\n"
                "[-HKEY_CURRENT_USER\\Software\\Missing]\r\n")
             .toUtf8(),
         {noValue("Software\\LBV\\Video", "Gone"),
          value("Software\\LBV\\Video", "HWAccel", REG_DWORD, bytes({1, 0, 0, 0})),
          noKey("Software\\LBV\\Audio"), noKey("Software\\LBV\\Audio\\Deep"), noKey("Software\\Missing"),
          value("Software\\Keep", "k", REG_SZ, sz("kept"))}},
        {"a deleted key created again",
         (kV5 + "[-HKCU\\Software\\LBV]\r\n[HKCU\\Software\\LBV\\Video]\r\n\"New\"=dword:2\r\n").toUtf8(),
         {noValue("Software\\LBV\\Video", "HWAccel"), noKey("Software\\LBV\\Audio"),
          value("Software\\LBV\\Video", "New", REG_DWORD, bytes({2, 0, 0, 0}))}},
    };

    // Each case imports into its own fresh hive, so a deletion in one case cannot hide what
    // another case expects.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        SetUp(); // a fresh seeded hive for each case
        const TRegImportResult result = ImportRegText(*m_hive, c.file);
        ASSERT_TRUE(result.Ok) << result.Error.toStdString();
        EXPECT_EQ(result.Line, 0);
        for (const Expect &e : c.expects) {
            SCOPED_TRACE((e.Path + " / " + e.Name).toStdString());
            // Opens without creating, so a deleted or never-created key yields null. That null is
            // what NoKey expects.
            std::unique_ptr<THiveKey> key = m_hive->OpenKey(e.Path);
            if (e.What == Expect::NoKey) {
                EXPECT_FALSE(key);
                continue;
            }
            ASSERT_TRUE(key);
            const std::optional<THiveValue> stored = key->Value(e.Name);
            if (e.What == Expect::NoValue) {
                EXPECT_FALSE(stored);
                continue;
            }
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->Type, e.Type);
            EXPECT_EQ(stored->Data, e.Data);
        }
        // The hive is released before its files are removed, so the database is closed first. The
        // -wal and -shm files are SQLite's write-ahead log companions and would otherwise survive
        // into the next SetUp.
        m_hive.reset();
        QFile::remove(m_path);
        QFile::remove(m_path + "-wal");
        QFile::remove(m_path + "-shm");
    }
}

// ---- import: malformed files ---------------------------------------------------------

TEST_F(RegTest, MalformedFileStopsAtItsLineAndChangesNothing)
{
    // Every file makes valid changes before its fault: none of them may land.
    const QString good = QStringLiteral("[HKEY_CURRENT_USER\\Software\\LBV\\Video]\r\n" // line 3
                                        "\"HWAccel\"=dword:00000005\r\n"                 // line 4
                                        "\"Gone\"=-\r\n"                                 // line 5
                                        "[-HKEY_CURRENT_USER\\Software\\Keep]\r\n"       // line 6
                                        "[HKEY_CURRENT_USER\\Software\\New]\r\n"         // line 7
                                        "\"n\"=\"v\"\r\n");                              // line 8
    // Each case gives the 1-based line of the fault in the decoded text. Line counting starts at
    // the first line of the file, header included.
    struct Case {
        const char *title;
        QByteArray file;
        int line;
    };
    const Case cases[] = {
        {"no header", ("Windows Registry Editor 4\r\n" + good).toUtf8(), 1},
        {"header after blank lines", ("\r\n\r\nREGEDIT\r\n" + good).toUtf8(), 3},
        {"empty file", QByteArray(), 1},
        {"value before any key", (kV5 + "\"a\"=\"b\"\r\n" + good).toUtf8(), 3},
        {"bad dword", (kV5 + good + "\"x\"=dword:xyz\r\n").toUtf8(), 9},
        {"dword too long", (kV5 + good + "\"x\"=dword:123456789\r\n").toUtf8(), 9},
        {"unclosed quote", (kV5 + good + "\"x\"=\"abc\r\n").toUtf8(), 9},
        {"unclosed name", (kV5 + good + "\"x=\"abc\"\r\n").toUtf8(), 9},
        {"unknown escape", (kV5 + good + "\"x\"=\"a\\nb\"\r\n").toUtf8(), 9},
        {"text after the closing quote", (kV5 + good + "\"x\"=\"a\" b\r\n").toUtf8(), 9},
        {"no equal sign", (kV5 + good + "\"x\" \"a\"\r\n").toUtf8(), 9},
        {"unknown value kind", (kV5 + good + "\"x\"=qword:1\r\n").toUtf8(), 9},
        {"bad hex type", (kV5 + good + "\"x\"=hex(zz):01\r\n").toUtf8(), 9},
        {"bad hex byte", (kV5 + good + "\"x\"=hex:01,2g\r\n").toUtf8(), 9},
        {"hex byte of three digits", (kV5 + good + "\"x\"=hex:011\r\n").toUtf8(), 9},
        {"bad byte on a continuation line",
         (kV5 + good + "\"x\"=hex:01,02,\\\r\n  03,04,\\\r\n  05,zz\r\n").toUtf8(), 11},
        {"file ends inside a continuation", (kV5 + good + "\"x\"=hex:01,02,\\\r\n  03,\\\r\n").toUtf8(), 10},
        {"another root", (kV5 + good + "[HKEY_LOCAL_MACHINE\\Software\\X]\r\n").toUtf8(), 9},
        {"key line without ]", (kV5 + good + "[HKEY_CURRENT_USER\\Software\\X\r\n").toUtf8(), 9},
        {"deleting the root", (kV5 + good + "[-HKEY_CURRENT_USER]\r\n").toUtf8(), 9},
        {"neither key nor value", (kV5 + good + "name=value\r\n").toUtf8(), 9},
        {"fault in UTF-16", utf16le(kV5 + good + "\"x\"=dword:\r\n"), 9},
    };
    // The snapshot is taken once because every case must leave the hive exactly as seeded. If any
    // case landed its good changes, every later comparison would fail too.
    const QByteArray before = Snapshot();
    ASSERT_FALSE(before.isEmpty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const TRegImportResult result = ImportRegText(*m_hive, c.file);
        EXPECT_FALSE(result.Ok);
        // Error has the form "line N: ...", and the test checks this prefix against Line so that
        // the two cannot disagree.
        EXPECT_EQ(result.Line, c.line) << result.Error.toStdString();
        EXPECT_TRUE(result.Error.startsWith(QStringLiteral("line %1: ").arg(c.line))) << result.Error.toStdString();
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(RegTest, FailureWhileApplyingRollsEverythingBack)
{
    {
        // The trigger makes SQLite abort any delete of a key row named Deep, so removing the Audio
        // tree fails partway through. The inner scope closes this connection before the hive is
        // used again.
        TSqliteDatabase db(m_path);
        db.Exec("CREATE TRIGGER Refuse BEFORE DELETE ON HiveKeys WHEN old.Name = 'Deep' "
                "BEGIN SELECT RAISE(ABORT, 'access denied'); END;");
    }
    const QByteArray before = Snapshot();
    const QString text = kV5 + "[HKCU\\Software\\LBV\\Video]\r\n"  // 3
                               "\"HWAccel\"=dword:00000009\r\n"    // 4
                               "[HKCU\\Software\\Brand\\New]\r\n"   // 5
                               "\"n\"=\"v\"\r\n"                   // 6
                               "[-HKCU\\Software\\Keep]\r\n"        // 7
                               "[-HKCU\\Software\\LBV\\Audio]\r\n"  // 8: Deep refuses
                               "[HKCU\\After]\r\n";                // 9
    const TRegImportResult result = ImportRegText(*m_hive, text.toUtf8());
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Line, 8);
    EXPECT_TRUE(result.Error.contains("access denied")) << result.Error.toStdString();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(m_hive->KeyExists("Software\\Brand"));
    EXPECT_TRUE(m_hive->KeyExists("Software\\Keep"));
}

TEST_F(RegTest, ImportIntoAnUnusableOrMissingSource)
{
    // The file cannot be read at all, so no line is involved and Line stays 0. The error names the
    // file.
    TRegImportResult result = ImportRegFile(*m_hive, m_dir.filePath("missing.reg"));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Line, 0);
    EXPECT_TRUE(result.Error.contains("missing.reg"));

    const QString junkPath = m_dir.filePath("junk.db3");
    QFile junk(junkPath);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 40 repeats of a 21-byte phrase give 840 bytes that are not an SQLite database.
    junk.write(QByteArray("junk, not a database ").repeated(40));
    junk.close();
    TSettingsHive unusable(junkPath);
    // Importing into a hive that is not usable fails with an error rather than writing anything.
    result = ImportRegText(unusable, (kV5 + "[HKCU\\A]\r\n\"a\"=\"b\"\r\n").toUtf8());
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Error.contains("not a settings database")) << result.Error.toStdString();
}

// ---- export ------------------------------------------------------------------------

TEST_F(RegTest, ExportWritesRegeditsLayout)
{
    // Values are written in the order s, default, d, b, and the expected text keeps that order.
    // Sub is created before Empty and is exported before it, although an alphabetical order would
    // put Empty first.
    std::unique_ptr<THiveKey> key = m_hive->OpenKey("Software\\T", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteString("s", "a\"b\\c"));
    ASSERT_TRUE(key->WriteString("", ""));
    ASSERT_TRUE(key->WriteInteger("d", 10));
    ASSERT_TRUE(key->WriteValue("b", REG_BINARY, bytes({1, 2, 0xff})));
    // This REG_SZ has no terminating zero, so the export cannot write it as a quoted string. It
    // appears as hex(1):6e,00 so that its exact bytes survive.
    ASSERT_TRUE(m_hive->OpenKey("Software\\T\\Sub", true)->WriteValue("n", REG_SZ, utf16le("n", false)));
    ASSERT_TRUE(m_hive->OpenKey("Software\\T\\Empty", true));

    // Each key section ends with a blank line, and a key without values still gets its own
    // section. The default value is written as @.
    const QString expected = QStringLiteral("Windows Registry Editor Version 5.00\r\n"
                                            "\r\n"
                                            "[HKEY_CURRENT_USER\\Software\\T]\r\n"
                                            "\"s\"=\"a\\\"b\\\\c\"\r\n"
                                            "@=\"\"\r\n"
                                            "\"d\"=dword:0000000a\r\n"
                                            "\"b\"=hex:01,02,ff\r\n"
                                            "\r\n"
                                            "[HKEY_CURRENT_USER\\Software\\T\\Sub]\r\n"
                                            "\"n\"=hex(1):6e,00\r\n"
                                            "\r\n"
                                            "[HKEY_CURRENT_USER\\Software\\T\\Empty]\r\n"
                                            "\r\n");
    // The path is looked up in lower case, yet the output keeps the stored spelling "Software\T".
    // The whole export is UTF-16LE with a byte-order mark.
    EXPECT_EQ(ExportRegText(*m_hive, "software\\t"), utf16le(expected));

    QString error;
    // A missing key gives an empty result and fills in the error.
    EXPECT_TRUE(ExportRegText(*m_hive, "Software\\Nope", &error).isEmpty());
    EXPECT_TRUE(error.contains("does not exist"));
    const QString file = m_dir.filePath("out.reg");
    // The file written must hold the same bytes as the text export.
    ASSERT_TRUE(ExportRegFile(*m_hive, "Software\\T", file, &error)) << error.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), utf16le(expected));
}

TEST(RegExport, ACycleInADamagedHiveEndsWhereItComesBack)
{
    // Key ids that are not unique make Software\A\B key 2 again, which is
    // Software, the parent of A: every path round the cycle would name a
    // key.  The path that comes back to a key names none.
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.db3");
    {
        TSqliteDatabase db(path);
        // The hand-made HiveKeys table has no primary key, so Id 2 can appear twice. The second
        // row makes B's id equal to Software's.
        db.Exec("CREATE TABLE HiveKeys(Id INTEGER, Parent INTEGER, Name TEXT NOT NULL, Folded TEXT NOT NULL);"
                "CREATE TABLE HiveValues(Id INTEGER PRIMARY KEY AUTOINCREMENT, KeyId INTEGER NOT NULL,"
                " Name TEXT NOT NULL, Folded TEXT NOT NULL, Type INTEGER NOT NULL, Data BLOB NOT NULL);"
                "INSERT INTO HiveKeys VALUES(1, NULL, '', ''), (2, 1, 'Software', 'software'),"
                " (3, 2, 'A', 'a'), (2, 3, 'B', 'b');");
    }
    TSettingsHive hive(path);
    EXPECT_TRUE(hive.KeyExists("Software\\A"));
    // B's id is the id of Software, which is already on the path. Resolution therefore refuses it
    // instead of looping.
    EXPECT_FALSE(hive.KeyExists("Software\\A\\B"));
    QString error;
    const QByteArray text = ExportRegText(hive, "Software\\A", &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const QString expected = QStringLiteral("Windows Registry Editor Version 5.00\r\n"
                                            "\r\n"
                                            "[HKEY_CURRENT_USER\\Software\\A]\r\n"
                                            "\r\n");
    // Skips the two-byte mark and decodes the rest as UTF-16, so that a mismatch is shown as
    // readable text.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(text.constData() + 2), (text.size() - 2) / 2)
                  .toStdString(),
              expected.toStdString());
}

TEST_F(RegTest, LongHexWrapsAtEightyColumns)
{
    QByteArray data;
    // Bytes 0 to 199 take roughly 600 characters as hex, which needs several wrapped lines.
    for (int i = 0; i < 200; ++i)
        data.append(char(i));
    ASSERT_TRUE(m_hive->OpenKey("W", true)->WriteValue("blob", REG_BINARY, data));
    const QByteArray exported = ExportRegText(*m_hive, "W");
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(exported.constData() + 2),
                                            (exported.size() - 2) / 2);
    const QStringList lines = text.split("\r\n");
    int hexLines = 0;
    for (const QString &line : lines) {
        // No line may exceed 80 characters. Continuation lines start with two spaces, which is how
        // they are counted below.
        EXPECT_LE(line.size(), 80) << line.toStdString();
        if (line.startsWith("\"blob\"") || line.startsWith("  "))
            ++hexLines;
    }
    EXPECT_GT(hexLines, 5);
    // And it reads back.
    TSettingsHive other(m_dir.filePath("other.db3"));
    // A second, empty hive must read the wrapped continuations back to the same 200 bytes.
    ASSERT_TRUE(ImportRegText(other, exported).Ok);
    EXPECT_EQ(other.OpenKey("W")->Value("blob")->Data, data);
}

TEST_F(RegTest, ExportThenImportRestoresEveryValueByteForByte)
{
    // The key name contains a space, é and brackets. The brackets must not end the "[...]" header
    // line when it is read back.
    std::unique_ptr<THiveKey> key = m_hive->OpenKey(QStringLiteral("Software\\Odd Names \u00e9\\[x]"), true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteString("plain", "text"));
    ASSERT_TRUE(key->WriteString("", "default"));
    ASSERT_TRUE(key->WriteString(QStringLiteral("quote\"back\\slash \u20ac"), QStringLiteral("\u00e9\"\\")));
    ASSERT_TRUE(key->WriteString("newline", "two\r\nlines"));
    // The unterminated REG_SZ, the odd-length string, the three-byte dword and type 0x20000 cannot
    // take their usual text forms. They must still come back with the same type and bytes.
    ASSERT_TRUE(key->WriteValue("unterminated", REG_SZ, utf16le("abc", false)));
    ASSERT_TRUE(key->WriteValue("odd", REG_SZ, bytes({0x61, 0, 0x62})));
    ASSERT_TRUE(key->WriteValue("short dword", REG_DWORD, bytes({1, 2, 3})));
    ASSERT_TRUE(key->WriteValue("none", REG_NONE, QByteArray()));
    ASSERT_TRUE(key->WriteValue("qword", REG_QWORD, bytes({1, 2, 3, 4, 5, 6, 7, 8})));
    ASSERT_TRUE(key->WriteValue("type 0x20000", 0x20000, bytes({9})));
    // Whatever type and bytes WriteFloat and WriteBool store, the loop below compares exactly
    // those.
    ASSERT_TRUE(key->WriteFloat("float", 0.1));
    ASSERT_TRUE(key->WriteBool("bool", true));

    const QByteArray exported = ExportRegText(*m_hive, "");
    ASSERT_FALSE(exported.isEmpty());
    TSettingsHive copy(m_dir.filePath("copy.db3"));
    const TRegImportResult result = ImportRegText(copy, exported);
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    // Exporting the copy must reproduce the first export byte for byte, key order and value order
    // included.
    EXPECT_EQ(ExportRegText(copy, ""), exported);
    std::unique_ptr<THiveKey> copied = copy.OpenKey(key->Path());
    ASSERT_TRUE(copied);
    // The names must match in order as well as in content.
    EXPECT_EQ(copied->ValueNames(), key->ValueNames());
    for (const QString &name : key->ValueNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(copied->Value(name)->Type, key->Value(name)->Type);
        EXPECT_EQ(copied->Value(name)->Data, key->Value(name)->Data);
    }
}

// ---- key names and "reg delete" ------------------------------------------------------

TEST(RegKeyNames, ParsesTheCurrentUsersRootOnly)
{
    // Only HKEY_CURRENT_USER or HKCU, in any case, is accepted. The root and one trailing
    // backslash are stripped from the path. The bare root maps to the empty path, and every other
    // root, or a name without a root, fails with an error.
    struct Case {
        const char *name;
        bool ok;
        const char *path;
    };
    const Case cases[] = {
        {"HKEY_CURRENT_USER\\Software\\LBV", true, "Software\\LBV"},
        {"HKCU\\Software\\LBV", true, "Software\\LBV"},
        {"hkcu\\Software\\LBV\\", true, "Software\\LBV"},
        {"HKEY_CURRENT_USER", true, ""},
        {"HKCU\\", true, ""},
        {"HKLM\\Software", false, ""},
        {"HKEY_LOCAL_MACHINE\\Software", false, ""},
        {"Software\\LBV", false, ""},
        {"", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString path, error;
        EXPECT_EQ(ParseRegKeyName(c.name, path, &error), c.ok);
        if (c.ok)
            EXPECT_EQ(path, c.path);
        else
            EXPECT_FALSE(error.isEmpty());
    }
    // RegKeyName goes the other way and always writes the long root name.
    EXPECT_EQ(RegKeyName(""), "HKEY_CURRENT_USER");
    EXPECT_EQ(RegKeyName("Software\\LBV"), "HKEY_CURRENT_USER\\Software\\LBV");
}

TEST_F(RegTest, RegDeleteRemovesTheTree)
{
    QString error;
    // Deletes LBV together with Video, Audio and Deep, while Software\Keep is left alone.
    EXPECT_TRUE(RegDeleteKey(*m_hive, "HKCU\\Software\\LBV", &error)) << error.toStdString();
    EXPECT_FALSE(m_hive->KeyExists("Software\\LBV"));
    EXPECT_TRUE(m_hive->KeyExists("Software\\Keep"));
    EXPECT_FALSE(RegDeleteKey(*m_hive, "HKCU\\Software\\LBV", &error)); // as the tool: not found
    EXPECT_TRUE(error.contains("does not exist")) << error.toStdString();
    // A different root and the root itself are both refused, and nothing is deleted.
    EXPECT_FALSE(RegDeleteKey(*m_hive, "HKLM\\Software", &error));
    EXPECT_FALSE(RegDeleteKey(*m_hive, "HKEY_CURRENT_USER", &error));
    EXPECT_TRUE(m_hive->KeyExists("Software\\Keep"));
}

// ---- the dodidove-reg tool -------------------------------------------------------------

namespace {

// Exit stays -1 when the process did not finish in time or crashed, so a hang or crash fails every
// exit-code check.
struct TToolRun {
    int Exit = -1;
    QString Out;
    QString Err;
};

// DODIDOVE_BINARY_DIR must be defined when the test is compiled. It places the tool next to the
// build output.
const QString kTool = QStringLiteral(DODIDOVE_BINARY_DIR "/dodidove-reg");

TToolRun runTool(const QStringList &args)
{
    QProcess process;
    process.start(kTool, args);
    TToolRun run;
    // Waits up to 60 seconds. On a timeout the output is not read.
    if (!process.waitForFinished(60000))
        return run;
    run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The file is closed when QFile goes out of scope. The ASSERT returns only from this helper, not
// from the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST_F(RegTest, ToolQueriesExportsImportsAndDeletes)
{
    ASSERT_TRUE(QFile::exists(kTool)) << "build dodidove-reg first";
    // The test's own connection is closed, so the tool is the only one using the database file.
    m_hive.reset(); // the tool works on the file alone
    const QStringList hive = {"--hive", m_path};

    const QString regFile = m_dir.filePath("lbv.reg");
    writeFile(regFile, utf16le(kV5 + "[HKEY_CURRENT_USER\\Software\\LBV\\Video]\r\n"
                                     "\"HWAccel\"=dword:00000003\r\n"
                                     "@=\"def\"\r\n"
                                     "\"Blob\"=hex:0a,0b\r\n"));
    TToolRun run = runTool(hive + QStringList{"import", regFile});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();

    run = runTool(hive + QStringList{"query", "HKCU\\Software\\LBV\\Video"});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    // Gone, from the seed, is listed before the imported (Default) and Blob, so the order is not
    // the order of the file. A dword prints as 0x3, binary prints as uppercase hex pairs without
    // separators, and the output ends with an empty line.
    EXPECT_EQ(run.Out, "HKEY_CURRENT_USER\\Software\\LBV\\Video\n"
                       "    HWAccel    REG_DWORD    0x3\n"
                       "    Gone    REG_SZ    x\n"
                       "    (Default)    REG_SZ    def\n"
                       "    Blob    REG_BINARY    0A0B\n"
                       "\n");
    // Without /s, the query prints the key, an empty line, and then the full name of each subkey.
    run = runTool(hive + QStringList{"query", "HKEY_CURRENT_USER\\Software\\LBV"});
    EXPECT_EQ(run.Out, "HKEY_CURRENT_USER\\Software\\LBV\n\n"
                       "HKEY_CURRENT_USER\\Software\\LBV\\Video\n"
                       "HKEY_CURRENT_USER\\Software\\LBV\\Audio\n");
    // With /s, the query descends to Audio\Deep and prints its values.
    run = runTool(hive + QStringList{"query", "HKCU\\Software\\LBV", "/s"});
    EXPECT_TRUE(run.Out.contains("HKEY_CURRENT_USER\\Software\\LBV\\Audio\\Deep\n    d    REG_DWORD    0x1\n"))
        << run.Out.toStdString();

    const QString exported = m_dir.filePath("export.reg");
    run = runTool(hive + QStringList{"export", "HKCU\\Software", exported, "/y"});
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    {
        TSettingsHive reader(m_path);
        QFile file(exported);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The tool's export must match the library export of the same key byte for byte.
        EXPECT_EQ(file.readAll(), ExportRegText(reader, "Software"));
    }

    // A malformed file: the line, a failure status, nothing changed.
    const QString bad = m_dir.filePath("bad.reg");
    writeFile(bad, (kV5 + "[HKCU\\Software\\LBV\\Video]\r\n\"HWAccel\"=dword:00000007\r\n\"x\"=hex:zz\r\n").toUtf8());
    run = runTool(hive + QStringList{"import", bad});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Err.contains("line 5")) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("nothing was imported")) << run.Err.toStdString();
    {
        TSettingsHive reader(m_path);
        std::int32_t accel = 0;
        EXPECT_TRUE(reader.OpenKey("Software\\LBV\\Video")->ReadInteger("HWAccel", accel));
        // HWAccel is still 3 from the first import and not 7, so the failed file changed nothing.
        EXPECT_EQ(accel, 3);
    }

    run = runTool(hive + QStringList{"delete", "HKCU\\Software\\LBV", "/F"});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    // Deleting the key again exits with 1 and says the key does not exist, the same as
    // RegDeleteKey.
    run = runTool(hive + QStringList{"delete", "HKCU\\Software\\LBV", "/F"});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Err.contains("does not exist")) << run.Err.toStdString();
    run = runTool(hive + QStringList{"query", "HKCU\\Software\\LBV"});
    EXPECT_EQ(run.Exit, 1);
}

TEST_F(RegTest, ToolReportsWrongUsageAndBadHives)
{
    ASSERT_TRUE(QFile::exists(kTool)) << "build dodidove-reg first";
    struct Case {
        QStringList args;
        int exit;
        const char *message;
    };
    const QString junkPath = m_dir.filePath("junk.db3");
    writeFile(junkPath, QByteArray("junk, not a database ").repeated(40));
    // Usage mistakes exit with 2, and failures at run time exit with 1. A missing command argument
    // and the unknown /x flag both count as usage errors.
    const Case cases[] = {
        {{}, 2, "usage:"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"--hive"}, 2, "--hive needs"},
        {{"--bogus", "query", "HKCU"}, 2, "unknown option"},
        {{"--hive", m_path, "query"}, 2, "usage:"},
        {{"--hive", m_path, "export", "HKCU"}, 2, "usage:"},
        {{"--hive", m_path, "delete", "HKCU\\Software", "/x"}, 2, "usage:"},
        {{"--hive", m_path, "query", "HKLM\\Software"}, 1, "not a key of the current user"},
        {{"--hive", m_path, "import", m_dir.filePath("missing.reg")}, 1, "cannot read"},
        {{"--hive", junkPath, "query", "HKCU"}, 1, "not a settings database"},
        {{"--hive", m_path, "delete", "HKCU"}, 1, "root"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const TToolRun run = runTool(c.args);
        EXPECT_EQ(run.Exit, c.exit);
        EXPECT_TRUE(run.Err.contains(c.message)) << run.Err.toStdString();
    }
    EXPECT_EQ(runTool({"--help"}).Exit, 0);
}

TEST_F(RegTest, TwoToolRunsImportAtOnce)
{
    ASSERT_TRUE(QFile::exists(kTool)) << "build dodidove-reg first";
    m_hive.reset();
    constexpr int kKeys = 20, kValues = 10;
    QStringList files;
    // Each file has 20 keys of 10 dwords, and the two files use different key trees. Each value
    // holds k*100+v as eight hex digits, so for k=3 and v=9 it holds 309, written as 00000135.
    for (int which : {1, 2}) {
        QString text = kV5;
        for (int k = 0; k < kKeys; ++k) {
            text += QStringLiteral("[HKCU\\Software\\Run%1\\K%2]\r\n").arg(which).arg(k);
            for (int v = 0; v < kValues; ++v)
                text += QStringLiteral("\"v%1\"=dword:%2\r\n").arg(v).arg(k * 100 + v, 8, 16, QChar('0'));
        }
        files << m_dir.filePath(QStringLiteral("run%1.reg").arg(which));
        writeFile(files.last(), utf16le(text));
    }
    // Each file is imported several times by each process, interleaving
    // transactions of both.
    std::vector<std::unique_ptr<QProcess>> processes;
    // Four processes start without waiting for each other, and each file is imported twice. All of
    // them must exit with 0, so a busy database has to be waited on rather than reported as a
    // failure.
    for (int round = 0; round < 2; ++round) {
        for (const QString &file : files) {
            auto process = std::make_unique<QProcess>();
            process->start(kTool, {"--hive", m_path, "import", file});
            processes.push_back(std::move(process));
        }
    }
    for (auto &process : processes) {
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    TSettingsHive hive(m_path);
    for (int which : {1, 2}) {
        for (int k = 0; k < kKeys; ++k) {
            std::unique_ptr<THiveKey> key = hive.OpenKey(QStringLiteral("Software\\Run%1\\K%2").arg(which).arg(k));
            ASSERT_TRUE(key);
            // Importing a file twice overwrites the same values, so each key still has exactly 10
            // of them.
            ASSERT_EQ(key->ValueNames().size(), kValues);
            std::int32_t last = 0;
            EXPECT_TRUE(key->ReadInteger(QStringLiteral("v%1").arg(kValues - 1), last));
            EXPECT_EQ(last, k * 100 + kValues - 1);
        }
    }
    TSqliteDatabase db(m_path);
    // SQLite's integrity check returns a single row reading ok when the database file is
    // undamaged.
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);
}
