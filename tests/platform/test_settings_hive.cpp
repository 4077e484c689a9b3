// The settings hive: the registry's read rules (as a table),
// names ignoring case, insertion order, depth-first deletion stopping at the
// first failure, batches, two processes writing at once, a process killed
// mid-write, and hive files that cannot be used (not a database, another
// program's database, read-only): a clear message and no crash.  The program
// starting with such a hive is a whole-program test.
#include "uSettingsHive.h"
#include "uSqlite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstring>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

#include "support/scoped_env.h"
#include "support/scoped_hive.h"

using namespace dd;

namespace {

// Builds a byte array from a list of ints, one char per entry, so stored registry data can be
// spelled out literally; bytes({0xfe, 0xff, 0xff, 0xff}) is the four-byte little-endian form the
// table expects to read as -2.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

// UTF-16LE, optionally with the terminating zero.
QByteArray utf16(const QString &text, bool terminated)
{
    QByteArray out;
    for (QChar c : text) {
        // Low byte first, then high byte (little-endian), so "ab" becomes 'a', 0, 'b', 0.
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    // The terminator is one UTF-16 code unit, that is two zero bytes, so "abc" with its terminator
    // is 8 bytes.
    if (terminated)
        out.append(2, '\0');
    return out;
}

// Copies the eight bytes of the double in the machine's own byte order; the tests compare
// WriteFloat's stored data and ReadFloat's input against exactly this.
QByteArray doubleBytes(double value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), 8);
}

// Fixture giving each test a fresh hive in its own temporary folder. The subfolder in the hive
// path does not exist beforehand, so a usable hive after SetUp means opening the hive made the
// folder.
class HiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QTemporaryDir can fail to create its folder; stop before a hive is built on an invalid
        // path.
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath("DoDidove/settings.db3");
        m_hive = std::make_unique<TSettingsHive>(m_path);
        // Streaming ErrorText into the assertion shows why the hive could not be opened when setup
        // fails.
        ASSERT_TRUE(m_hive->IsUsable()) << m_hive->ErrorText().toStdString();
    }

    // Declared before m_hive, so it is destroyed after it; the hive is gone before the folder and
    // its file are removed.
    QTemporaryDir m_dir;
    QString m_path;
    // Held by pointer so tests can reset it, for example to drop the parent's connection before
    // fork or to show a key outliving its hive.
    std::unique_ptr<TSettingsHive> m_hive;
};

} // namespace

// ---- the read rules ------------------------------------------------------------

TEST_F(HiveTest, ReadRulesOfTheRegistryBackEnd)
{
    using Result = std::variant<QString, std::int32_t, bool, double>;
    // One row of the table: raw bytes and a registry type written with WriteValue, then read back
    // through the typed reader that matches the variant alternative held in initial.
    struct Case {
        const char *title;
        std::uint32_t type;
        QByteArray stored;  // written raw; empty name below means "absent"
        // When true, nothing is written, so the read meets a missing value and stored is unused.
        bool absent;
        Result initial;     // the caller's variable before the read (its default)
        // The return value the typed reader must give.
        bool ok;
        // The variable's content after the read; equal to initial in every row where the reader
        // must leave the variable untouched.
        Result expected;
    };
    // Taken together, the rows show the readers ignore the stored type and go by byte count alone.
    // For example, the four bytes 0x41, 0, 0x42, 0 stored as a dword read as the text "AB", and
    // two bytes over 0x11223344 replace only its low two bytes.
    const Case cases[] = {
        // texts: size / 2 characters less a final zero
        {"text", REG_SZ, utf16("abc", true), false, QString("def"), true, QString("abc")},
        {"empty text: a lone zero", REG_SZ, utf16("", true), false, QString("def"), true, QString("")},
        {"text without its terminating zero reads whole", REG_SZ, utf16("abc", false), false,
         QString("def"), true, QString("abc")},
        {"odd size: the last byte is dropped", REG_SZ, utf16("ab", false) + "x", false, QString(),
         true, QString("ab")},
        {"only the final zero is dropped", REG_SZ, utf16(QString("a") + QChar(0) + "b", true),
         false, QString(), true, QString("a") + QChar(0) + "b"},
        {"zero bytes read as empty", REG_SZ, QByteArray(), false, QString("def"), true, QString("")},
        {"text read from a dword: no type check", REG_DWORD, bytes({0x41, 0, 0x42, 0}), false,
         QString(), true, QString("AB")},
        {"absent text keeps the default", REG_SZ, {}, true, QString("def"), false, QString("def")},
        // integers: at most 4 bytes over the variable
        {"integer", REG_DWORD, bytes({10, 0, 0, 0}), false, std::int32_t(7), true, std::int32_t(10)},
        {"negative integer", REG_DWORD, bytes({0xfe, 0xff, 0xff, 0xff}), false, std::int32_t(7), true,
         std::int32_t(-2)},
        {"shorter value replaces the low bytes", REG_BINARY, bytes({0xaa, 0xbb}), false,
         std::int32_t(0x11223344), true, std::int32_t(0x1122bbaa)},
        {"empty value leaves the variable", REG_BINARY, QByteArray(), false, std::int32_t(5), true,
         std::int32_t(5)},
        {"longer value fails: more data", REG_BINARY, bytes({1, 2, 3, 4, 5}), false, std::int32_t(5),
         false, std::int32_t(5)},
        {"integer from a text: no type check", REG_SZ, utf16("a", true), false, std::int32_t(5), true,
         std::int32_t(0x61)},
        {"absent integer", REG_DWORD, {}, true, std::int32_t(5), false, std::int32_t(5)},
        // Booleans: 0 false, 1 true, anything else leaves the default and succeeds
        {"Boolean 0", REG_DWORD, bytes({0, 0, 0, 0}), false, true, true, false},
        {"Boolean 1", REG_DWORD, bytes({1, 0, 0, 0}), false, false, true, true},
        {"Boolean 2 keeps default true", REG_DWORD, bytes({2, 0, 0, 0}), false, true, true, true},
        {"Boolean 2 keeps default false", REG_DWORD, bytes({2, 0, 0, 0}), false, false, true, false},
        {"Boolean -1 keeps the default", REG_DWORD, bytes({0xff, 0xff, 0xff, 0xff}), false, true, true,
         true},
        {"Boolean from one byte", REG_BINARY, bytes({1}), false, false, true, true},
        {"Boolean from an empty value keeps the default", REG_BINARY, QByteArray(), false, true, true,
         true},
        {"Boolean from 8 bytes fails", REG_BINARY, QByteArray(8, '\0'), false, true, false, true},
        {"absent Boolean", REG_DWORD, {}, true, true, false, true},
        // floating point: at most 8 bytes
        {"float", REG_BINARY, doubleBytes(2.5), false, 1.0, true, 2.5},
        {"float from a dword replaces the low half", REG_DWORD, bytes({0, 0, 0, 0}), false,
         [] {
             // Start from a double whose low 32 bits are nonzero, so the read visibly overwrites
             // them.
             double d;
             const quint64 bits = 0x4000000012345678ull;
             std::memcpy(&d, &bits, 8);
             return d;
         }(),
         true,
         [] {
             // The four zero bytes of the dword replace the low half and the high half 0x40000000
             // stays, giving the bit pattern 0x4000000000000000.
             double d;
             const quint64 bits = 0x4000000000000000ull; // 2.0
             std::memcpy(&d, &bits, 8);
             return d;
         }()},
        {"float from 9 bytes fails", REG_BINARY, QByteArray(9, '\1'), false, 1.5, false, 1.5},
        {"absent float", REG_BINARY, {}, true, 1.5, false, 1.5},
    };

    // Every row uses this one key, created together with its parents because create is true.
    std::unique_ptr<THiveKey> key = m_hive->OpenKey("Software\\Vantrel\\DoDidove", true);
    ASSERT_TRUE(key);
    // Each row gets its own value name (v0, v1, ...), so no row sees data from an earlier row and
    // absent names really are absent.
    int n = 0;
    for (const Case &c : cases) {
        // Names the failing row in gtest output, since all rows run inside one test.
        SCOPED_TRACE(c.title);
        const QString name = QStringLiteral("v%1").arg(n++);
        if (!c.absent) {
            ASSERT_TRUE(key->WriteValue(name, c.type, c.stored));
        }
        // Start from the default, so the rows that must leave the variable untouched can be
        // checked by equality with expected.
        Result value = c.initial;
        bool ok = false;
        // The alternative held in initial picks the reader. std::variant equality then compares
        // both the alternative and the value.
        if (auto *text = std::get_if<QString>(&value))
            ok = key->ReadString(name, *text);
        else if (auto *integer = std::get_if<std::int32_t>(&value))
            ok = key->ReadInteger(name, *integer);
        else if (auto *boolean = std::get_if<bool>(&value))
            ok = key->ReadBool(name, *boolean);
        else if (auto *real = std::get_if<double>(&value))
            ok = key->ReadFloat(name, *real);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(value, c.expected);
        if (!c.absent) { // the bytes are kept exactly as written, with their type
            // Value returns the raw record independently of any reader. This checks that
            // WriteValue kept the bytes and type unchanged, including the odd-sized and oversize
            // rows the readers reject or trim.
            const std::optional<THiveValue> stored = key->Value(name);
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->Type, c.type);
            EXPECT_EQ(stored->Data, c.stored);
        }
    }
}

// Each typed writer must store the same layout that the read table accepts, so a value written one
// way reads back through either path.
TEST_F(HiveTest, TypedWritesStoreTheRegistryLayout)
{
    std::unique_ptr<THiveKey> key = m_hive->OpenKey("k", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteString("s", "ab"));
    ASSERT_TRUE(key->WriteString("empty", ""));
    ASSERT_TRUE(key->WriteInteger("i", -2));
    ASSERT_TRUE(key->WriteBool("t", true));
    ASSERT_TRUE(key->WriteBool("f", false));
    ASSERT_TRUE(key->WriteFloat("d", 2.5));
    struct Expect {
        const char *name;
        std::uint32_t type;
        QByteArray data;
    };
    // WriteString adds the two-byte terminator, so "ab" is 6 bytes and "" is 2. Booleans are
    // dwords holding 0 or 1, and the float is stored as REG_BINARY of its 8 bytes.
    const Expect expected[] = {
        {"s", REG_SZ, bytes({'a', 0, 'b', 0, 0, 0})},
        {"empty", REG_SZ, bytes({0, 0})},
        {"i", REG_DWORD, bytes({0xfe, 0xff, 0xff, 0xff})},
        {"t", REG_DWORD, bytes({1, 0, 0, 0})},
        {"f", REG_DWORD, bytes({0, 0, 0, 0})},
        {"d", REG_BINARY, doubleBytes(2.5)},
    };
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.name);
        const std::optional<THiveValue> value = key->Value(e.name);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->Type, e.type);
        EXPECT_EQ(value->Data, e.data);
    }
    // The raw read reports the stored size and type, and refuses a short buffer.
    char buffer[8] = {};
    std::uint32_t size = 0, type = 0;
    // Size and type are out parameters; the 8-byte buffer holds the 6 stored bytes.
    EXPECT_TRUE(key->ReadValue("s", buffer, 8, &size, &type));
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, std::uint32_t(REG_SZ));
    // A 4-byte buffer is too small for 6 bytes. The read fails but still reports the size it would
    // need, which is 6.
    EXPECT_FALSE(key->ReadValue("s", buffer, 4, &size));
    EXPECT_EQ(size, 6u);
}

// ---- names and order -----------------------------------------------------------

TEST_F(HiveTest, NamesIgnoreCaseAndKeepTheirStoredCase)
{
    // Opened with create, so the whole path is made; Path returns the name as it was spelled here.
    std::unique_ptr<THiveKey> key = m_hive->OpenKey("Software\\Vantrel\\DoDidove", true);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->Path(), "Software\\Vantrel\\DoDidove");

    // Leading and trailing backslashes are accepted and case is ignored. Create is false, so this
    // only finds the existing key.
    std::unique_ptr<THiveKey> again = m_hive->OpenKey("\\SOFTWARE\\vantrel\\dodidove\\", false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Path(), "Software\\Vantrel\\DoDidove"); // the stored case
    EXPECT_TRUE(m_hive->KeyExists("software\\VANTREL"));
    EXPECT_FALSE(m_hive->KeyExists("Software\\Other"));
    // Without create, opening a missing key fails and returns null.
    EXPECT_FALSE(m_hive->OpenKey("Software\\Other", false));
    EXPECT_FALSE(m_hive->KeyExists("Software\\Other")); // a failed open creates nothing

    ASSERT_TRUE(key->WriteString("Caption", "one"));
    ASSERT_TRUE(again->WriteString("CAPTION", "two")); // same value, stored name kept
    QString text;
    // Both handles name the same record, so the second write replaced the first whatever case each
    // used.
    EXPECT_TRUE(key->ReadString("caption", text));
    EXPECT_EQ(text, "two");
    // Only one value exists, still spelled the way it was first written.
    EXPECT_EQ(key->ValueNames(), QStringList{"Caption"});
    // SubKeyNames lists direct children only, in their stored case.
    EXPECT_EQ(m_hive->OpenKey("Software", false)->SubKeyNames(), QStringList{"Vantrel"});
}

// Enumeration follows the order in which names were first stored, neither alphabetical nor
// case-folded.
TEST_F(HiveTest, NamesEnumerateInInsertionOrder)
{
    std::unique_ptr<THiveKey> key = m_hive->OpenKey("order", true);
    ASSERT_TRUE(key);
    for (const char *name : {"zeta", "alpha", "Mid", "beta"})
        ASSERT_TRUE(key->WriteInteger(name, 1));
    EXPECT_EQ(key->ValueNames(), (QStringList{"zeta", "alpha", "Mid", "beta"}));
    ASSERT_TRUE(key->WriteInteger("ALPHA", 2)); // rewriting keeps the place
    EXPECT_EQ(key->ValueNames(), (QStringList{"zeta", "alpha", "Mid", "beta"}));
    // DeleteValue also matches regardless of case, and returns false when there was nothing to
    // remove.
    ASSERT_TRUE(key->DeleteValue("alpha"));
    EXPECT_FALSE(key->DeleteValue("alpha")); // absent now
    ASSERT_TRUE(key->WriteInteger("alpha", 3)); // deleted and written again: at the end
    EXPECT_EQ(key->ValueNames(), (QStringList{"zeta", "Mid", "beta", "alpha"}));

    // Subkeys created by path through the hive follow the same rule; the order Z, b, A shows that
    // neither byte order nor case-folded order is used.
    for (const char *name : {"Z", "b", "A", "c"})
        ASSERT_TRUE(m_hive->OpenKey(QStringLiteral("order\\%1").arg(name), true));
    EXPECT_EQ(key->SubKeyNames(), (QStringList{"Z", "b", "A", "c"}));
}

// ---- deleting a tree -----------------------------------------------------------

namespace {

// Logs every key deletion into a table of the hive file, in order.
void logDeletions(const QString &hivePath, const char *refuse = nullptr)
{
    // Opens the hive file directly through the SQLite wrapper, beside the hive's own connection.
    // The trigger appends the Name of each row deleted from HiveKeys to DeleteLog, recording the
    // order in which the hive removes keys.
    TSqliteDatabase db(hivePath);
    db.Exec("CREATE TABLE DeleteLog(Name TEXT);"
            "CREATE TRIGGER LogDelete AFTER DELETE ON HiveKeys "
            "BEGIN INSERT INTO DeleteLog VALUES(old.Name); END;");
    // When a name is given, a second trigger aborts any delete of a key with that name, raising
    // "access denied", which the hive must pass on through LastError.
    if (refuse) {
        const std::string sql = std::string("CREATE TRIGGER Refuse BEFORE DELETE ON HiveKeys "
                                            "WHEN old.Name = '") +
                                refuse + "' BEGIN SELECT RAISE(ABORT, 'access denied'); END;";
        db.Exec(sql.c_str());
    }
}

// Returns the logged names in rowid order, which is the order the deletions happened.
QStringList deletionLog(const QString &hivePath)
{
    TSqliteDatabase db(hivePath);
    TSqliteStatement log(db, "SELECT Name FROM DeleteLog ORDER BY rowid");
    QStringList names;
    while (log.Step())
        names << log.ColumnText(0);
    return names;
}

} // namespace

// Builds the tree sketched below, plus a top-level sibling that deleting R must not touch.
class HiveTreeTest : public HiveTest {
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        // R { A { A1, A2 { A2x } }, B { B1 }, C }
        for (const char *path : {"R\\A\\A1", "R\\A\\A2\\A2x", "R\\B\\B1", "R\\C"}) {
            std::unique_ptr<THiveKey> key = m_hive->OpenKey(path, true);
            ASSERT_TRUE(key);
            ASSERT_TRUE(key->WriteString("v", path));
        }
        // A value on R itself, so deleting the tree must remove values on its root as well.
        ASSERT_TRUE(m_hive->OpenKey("R", false)->WriteInteger("top", 1));
        ASSERT_TRUE(m_hive->OpenKey("Other", true));
    }
};

// Children are visited last to first, and each subtree is emptied before its own key: C; then B1
// and B; then A2x, A2, A1 and A; R comes last.
TEST_F(HiveTreeTest, DeletesDepthFirstFromTheLastSubkey)
{
    logDeletions(m_path);
    EXPECT_TRUE(m_hive->DeleteKeyTree("r")); // any case
    EXPECT_EQ(deletionLog(m_path), (QStringList{"C", "B1", "B", "A2x", "A2", "A1", "A", "R"}));
    EXPECT_FALSE(m_hive->KeyExists("R"));
    EXPECT_TRUE(m_hive->KeyExists("Other"));
    // Opening the empty path gives the root, whose only child is now Other.
    EXPECT_EQ(m_hive->OpenKey("", false)->SubKeyNames(), QStringList{"Other"});
    // The values went with their keys: a new key of the same name is empty.
    std::unique_ptr<THiveKey> fresh = m_hive->OpenKey("R\\A", true);
    ASSERT_TRUE(fresh);
    // A new key at a deleted path starts with no values and no subkeys.
    EXPECT_TRUE(fresh->ValueNames().isEmpty());
    EXPECT_TRUE(fresh->SubKeyNames().isEmpty());
}

// With A2 refused, C, B1, B and A2x are deleted in the order above. The abort on A2 ends the walk,
// so A1, A and R remain.
TEST_F(HiveTreeTest, DeletionStopsAtTheFirstFailure)
{
    logDeletions(m_path, "A2"); // A2's subtree goes, A2 itself is refused
    EXPECT_FALSE(m_hive->DeleteKeyTree("R"));
    EXPECT_EQ(deletionLog(m_path), (QStringList{"C", "B1", "B", "A2x"}));
    EXPECT_FALSE(m_hive->KeyExists("R\\C"));
    EXPECT_FALSE(m_hive->KeyExists("R\\B"));
    EXPECT_FALSE(m_hive->KeyExists("R\\A\\A2\\A2x"));
    EXPECT_TRUE(m_hive->KeyExists("R\\A\\A2"));
    EXPECT_TRUE(m_hive->KeyExists("R\\A\\A1")); // never reached
    EXPECT_TRUE(m_hive->KeyExists("R"));
    // The trigger's message reaches LastError, so the reason for the failure is kept.
    EXPECT_TRUE(m_hive->LastError().contains("access denied")) << m_hive->LastError().toStdString();
}

// Deleting a missing key fails, and so does deleting the root, whether written as an empty path or
// a lone backslash; nothing under R is touched.
TEST_F(HiveTreeTest, MissingKeyAndRootAreNotDeleted)
{
    EXPECT_FALSE(m_hive->DeleteKeyTree("R\\Missing"));
    EXPECT_FALSE(m_hive->DeleteKeyTree(""));
    EXPECT_FALSE(m_hive->DeleteKeyTree("\\"));
    EXPECT_TRUE(m_hive->KeyExists("R\\A\\A1"));
}

// A handle stays bound to the key it opened: once that key is deleted, reads and writes through it
// fail, even after a new key with the same path exists.
TEST_F(HiveTreeTest, HandleOfADeletedKeyFailsAndNeverReachesItsSuccessor)
{
    std::unique_ptr<THiveKey> old = m_hive->OpenKey("R\\C", false);
    ASSERT_TRUE(old);
    ASSERT_TRUE(m_hive->DeleteKeyTree("R\\C"));
    QString text;
    EXPECT_FALSE(old->ReadString("v", text));
    EXPECT_FALSE(old->WriteString("v", "lost"));
    std::unique_ptr<THiveKey> successor = m_hive->OpenKey("R\\C", true);
    ASSERT_TRUE(successor);
    // The successor exists now, yet a write through the old handle still fails, and the next check
    // shows it did not land in the successor.
    EXPECT_FALSE(old->WriteString("w", "lost"));
    EXPECT_TRUE(successor->ValueNames().isEmpty());
}

// ---- batches -------------------------------------------------------------------

TEST_F(HiveTest, BatchCommitsAllOrNothing)
{
    std::unique_ptr<THiveKey> key = m_hive->OpenKey("batch", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteInteger("kept", 1));

    // The body returns false, so everything done inside is rolled back: the overwrite, the new
    // value and the new subkey.
    EXPECT_FALSE(m_hive->RunBatch([&] {
        EXPECT_TRUE(key->WriteInteger("kept", 2));
        EXPECT_TRUE(key->WriteInteger("new", 3));
        EXPECT_TRUE(m_hive->OpenKey("batch\\sub", true));
        // While a batch is open, a nested RunBatch fails.
        EXPECT_TRUE(m_hive->RunBatch([] { return true; }) == false); // not reentrant
        return false;
    }));
    // After the rollback the earlier state is back: kept is still 1, and neither new nor sub
    // exists.
    std::int32_t value = 0;
    EXPECT_TRUE(key->ReadInteger("kept", value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(key->ValueExists("new"));
    EXPECT_FALSE(m_hive->KeyExists("batch\\sub"));

    // A body returning true commits all three changes together. && stops at the first failed step,
    // which would return false and roll everything back.
    EXPECT_TRUE(m_hive->RunBatch([&] {
        return key->WriteInteger("kept", 2) && key->WriteInteger("new", 3) &&
               m_hive->OpenKey("batch\\sub", true) != nullptr;
    }));
    EXPECT_TRUE(key->ReadInteger("kept", value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(key->ValueExists("new"));
    EXPECT_TRUE(m_hive->KeyExists("batch\\sub"));
}

// Destroying the first hive and opening a second on the same path still finds the value, looked up
// with different case, so the data is in the file.
TEST_F(HiveTest, ValuesPersistAcrossConnections)
{
    ASSERT_TRUE(m_hive->OpenKey("Software\\LBV\\Video", true)->WriteInteger("HWAccel", 3));
    m_hive.reset();
    TSettingsHive reopened(m_path);
    ASSERT_TRUE(reopened.IsUsable());
    std::int32_t value = 0;
    std::unique_ptr<THiveKey> key = reopened.OpenKey("software\\lbv\\video");
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->ReadInteger("hwaccel", value));
    EXPECT_EQ(value, 3);
}

// A key handle stays usable after its TSettingsHive is destroyed; writes and reads through it
// still succeed.
TEST_F(HiveTest, KeyOutlivesItsHiveObject)
{
    std::unique_ptr<THiveKey> key = m_hive->OpenKey("k", true);
    m_hive.reset();
    EXPECT_TRUE(key->WriteInteger("still", 1));
    std::int32_t value = 0;
    EXPECT_TRUE(key->ReadInteger("still", value));
    EXPECT_EQ(value, 1);
}

// ---- where the hive lives ------------------------------------------------------

TEST(HivePath, FollowsXdgConfigHome)
{
    // An absolute XDG_CONFIG_HOME is used as the configuration folder, with the program's
    // subfolder and file name appended.
    test::TScopedEnv env("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(TSettingsHive::DefaultPath(), "/tmp/cfg/DoDidove/settings.db3");
    env.Set("XDG_CONFIG_HOME", "relative/dir"); // not absolute: ignored, as XDG says
    EXPECT_EQ(TSettingsHive::DefaultPath(), QDir::homePath() + "/.config/DoDidove/settings.db3");
    // With the variable unset, the same home-based default applies as for the invalid value.
    env.Unset("XDG_CONFIG_HOME");
    EXPECT_EQ(TSettingsHive::DefaultPath(), QDir::homePath() + "/.config/DoDidove/settings.db3");
}

TEST(HivePath, ProcessHiveOpensInXdgConfigHome)
{
    QTemporaryDir dir;
    test::TScopedEnv env("XDG_CONFIG_HOME", dir.path().toStdString());
    test::TScopedHive hive(nullptr);
    // SettingsHive() is the process-wide hive. It must open at the default path under the variable
    // set above, and create the file there.
    EXPECT_TRUE(SettingsHive().IsUsable());
    EXPECT_EQ(SettingsHive().FilePath(), dir.filePath("DoDidove/settings.db3"));
    EXPECT_TRUE(QFile::exists(dir.filePath("DoDidove/settings.db3")));
}

// ---- two processes -------------------------------------------------------------

namespace {

// Runs `body` in a child process and returns its exit status (the child never
// returns into the test).
template <class Body> pid_t runChild(Body body)
{
    // Fork failure returns -1 to the parent, which the callers catch with ASSERT_GT.
    const pid_t pid = fork();
    if (pid == 0) {
        // Exit code 0 means body returned true, 1 means false and 2 means an exception, so
        // waitChild's result tells the three apart.
        int status = 1;
        try {
            status = body() ? 0 : 1;
        } catch (...) {
            status = 2;
        }
        // _exit skips atexit handlers and static destructors, so the child's copy of gtest and Qt
        // state never runs its cleanup.
        _exit(status);
    }
    return pid;
}

// Returns the exit code of a normal exit, or 128 plus the signal number when a signal ended the
// child, so SIGKILL reads as 128 + SIGKILL; returns -1 if waitpid fails.
int waitChild(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string integrity(const QString &path)
{
    TSqliteDatabase db(path);
    TSqliteStatement check(db, "PRAGMA integrity_check");
    return check.Step() ? check.ColumnText(0).toStdString() : "no answer";
}

} // namespace

TEST_F(HiveTest, TwoProcessesWriteAtOnceWithoutCorruption)
{
    // The shared counter starts at 0 and each child adds kWrites, so the total is 300 when no
    // increment is lost.
    ASSERT_TRUE(m_hive->OpenKey("shared", true)->WriteInteger("counter", 0));
    constexpr int kWrites = 150;
    // Returns the child body for writer number which; this is captured only to reach m_path.
    auto writer = [this](int which) {
        return [this, which] {
            TSettingsHive hive(m_path); // a connection of the child's own
            if (!hive.IsUsable())
                return false;
            for (int i = 0; i < kWrites; ++i) {
                // Plain writes, each its own transaction, on keys of both kinds:
                // the child's own and the shared one.
                std::unique_ptr<THiveKey> own =
                    hive.OpenKey(QStringLiteral("p%1\\k%2").arg(which).arg(i % 10), true);
                // Each child spreads its values over keys p<which>\\k0 to k9 with distinct names
                // v0 to v149, so every write adds one value and each child's total must be
                // kWrites.
                if (!own || !own->WriteInteger(QStringLiteral("v%1").arg(i), i))
                    return false;
                // A read-modify-write made atomic by a batch.
                const bool counted = hive.RunBatch([&] {
                    std::unique_ptr<THiveKey> shared = hive.OpenKey("shared", false);
                    std::int32_t counter = -1;
                    return shared && shared->ReadInteger("counter", counter) &&
                           shared->WriteInteger("counter", counter + 1);
                });
                if (!counted)
                    return false;
            }
            return true;
        };
    };
    m_hive.reset(); // no connection of the parent across fork
    const pid_t first = runChild(writer(1));
    const pid_t second = runChild(writer(2));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(waitChild(first), 0);
    EXPECT_EQ(waitChild(second), 0);

    // Both children exited with 0, so every write and batch reported success; what remains is to
    // check the file and the totals.
    EXPECT_EQ(integrity(m_path), "ok");
    TSettingsHive hive(m_path);
    std::int32_t counter = 0;
    EXPECT_TRUE(hive.OpenKey("shared")->ReadInteger("counter", counter));
    EXPECT_EQ(counter, 2 * kWrites);
    for (int which : {1, 2}) {
        int values = 0;
        for (int k = 0; k < 10; ++k) {
            std::unique_ptr<THiveKey> key = hive.OpenKey(QStringLiteral("p%1\\k%2").arg(which).arg(k));
            ASSERT_TRUE(key);
            values += int(key->ValueNames().size());
        }
        EXPECT_EQ(values, kWrites);
    }
    QStringList top = hive.OpenKey("")->SubKeyNames();
    top.sort(); // p1 and p2 were created in either order
    EXPECT_EQ(top, (QStringList{"p1", "p2", "shared"}));
}

TEST_F(HiveTest, AProcessKilledMidWriteLosesAtMostThatWrite)
{
    m_hive.reset();
    // The child writes 200-character strings under v0, v1, and so on until it is killed; it
    // returns false only if a write fails.
    const pid_t child = runChild([this] {
        TSettingsHive hive(m_path);
        std::unique_ptr<THiveKey> key = hive.OpenKey("crash", true);
        for (int i = 0;; ++i) { // until killed
            if (!key || !key->WriteString(QStringLiteral("v%1").arg(i), QString(200, QChar('x'))))
                return false;
        }
    });
    ASSERT_GT(child, 0);
    // Let it write a while, then kill it without warning.
    TSettingsHive watcher(m_path);
    // Polls from a second connection until more than 50 values are committed, sleeping 10 ms
    // between tries; if the limit runs out, the later count check fails.
    for (int tries = 0; tries < 2000; ++tries) { // 20 s at most, for a loaded machine
        std::unique_ptr<THiveKey> key = watcher.OpenKey("crash");
        if (key && key->ValueNames().size() > 50)
            break;
        QThread::msleep(10);
    }
    // SIGKILL cannot be caught, so the child has no chance to finish or roll back the write in
    // progress.
    kill(child, SIGKILL);
    EXPECT_EQ(waitChild(child), 128 + SIGKILL);

    EXPECT_EQ(integrity(m_path), "ok");
    std::unique_ptr<THiveKey> key = watcher.OpenKey("crash");
    ASSERT_TRUE(key);
    const QStringList names = key->ValueNames();
    EXPECT_GT(names.size(), 50);
    // The names must run v0 to vN-1 in order with no gap, each holding the full 200 characters, so
    // only the write in progress at the kill can be missing.
    for (int i = 0; i < names.size(); ++i) { // every committed write is there, in order
        ASSERT_EQ(names[i], QStringLiteral("v%1").arg(i));
        QString text;
        ASSERT_TRUE(key->ReadString(names[i], text));
        ASSERT_EQ(text.size(), 200);
    }
    // And the hive goes on working.
    EXPECT_TRUE(key->WriteString("after", "ok"));
}

// ---- files that cannot be used -------------------------------------------------

TEST(HiveBadFile, NotADatabaseIsReportedAndBehavesAsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.db3");
    // About 4 KB of text, so the file is plainly not an empty new database.
    const QByteArray junk = QByteArray("This is not a database, just some text.\n").repeated(100);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(junk);
    }
    TSettingsHive hive(path);
    // The hive reports itself unusable, with the path and a reason in ErrorText, and every
    // operation after that fails without crashing.
    EXPECT_EQ(hive.State(), TSettingsHive::TState::Unusable);
    EXPECT_TRUE(hive.ErrorText().contains(path)) << hive.ErrorText().toStdString();
    EXPECT_TRUE(hive.ErrorText().contains("not a settings database")) << hive.ErrorText().toStdString();
    EXPECT_FALSE(hive.KeyExists(""));
    EXPECT_FALSE(hive.OpenKey("Software\\Vantrel\\DoDidove", true));
    EXPECT_FALSE(hive.DeleteKeyTree("Software"));
    EXPECT_FALSE(hive.RunBatch([] { return true; }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), junk); // never written
}

TEST(HiveBadFile, AnotherProgramsDatabaseIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("catalogue.db3");
    {
        TSqliteDatabase db(path);
        // A valid SQLite file with a table of its own and no hive tables.
        db.Exec("CREATE TABLE VideoFichiers(Id INTEGER PRIMARY KEY, Name TEXT)");
    }
    TSettingsHive hive(path);
    EXPECT_EQ(hive.State(), TSettingsHive::TState::Unusable);
    EXPECT_TRUE(hive.ErrorText().contains("another program")) << hive.ErrorText().toStdString();
    TSqliteDatabase db(path);
    // The refused file gains no table whose name starts with Hive, so the other program's database
    // is left as it was.
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM sqlite_master WHERE name LIKE 'Hive%'"), 0);
}

TEST(HiveBadFile, ReadOnlyHiveIsReadButNotWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.db3");
    {
        TSettingsHive hive(path);
        ASSERT_TRUE(hive.OpenKey("Software\\Vantrel\\DoDidove", true)->WriteString("Version", "1.0.0"));
    }
    // Removing every write permission makes the file read-only for the test's user.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    TSettingsHive hive(path);
    // A read-only file still opens, in the ReadOnly state, with a message naming the file.
    EXPECT_EQ(hive.State(), TSettingsHive::TState::ReadOnly);
    EXPECT_TRUE(hive.ErrorText().contains("read-only")) << hive.ErrorText().toStdString();
    EXPECT_TRUE(hive.ErrorText().contains(path));
    // Opening an existing key with create succeeds, since nothing has to be made.
    std::unique_ptr<THiveKey> key = hive.OpenKey("software\\vantrel\\dodidove", true);
    ASSERT_TRUE(key);
    QString text;
    EXPECT_TRUE(key->ReadString("Version", text));
    EXPECT_EQ(text, "1.0.0");
    // Every change fails: writing and deleting values, creating keys and deleting trees; LastError
    // then gives the read-only reason.
    EXPECT_FALSE(key->WriteString("Version", "2"));
    EXPECT_FALSE(key->DeleteValue("Version"));
    EXPECT_FALSE(hive.OpenKey("Software\\New", true));
    EXPECT_FALSE(hive.DeleteKeyTree("Software"));
    EXPECT_TRUE(hive.LastError().contains("read-only"));
    // The failed writes left the stored value as it was.
    EXPECT_TRUE(key->ReadString("Version", text));
    EXPECT_EQ(text, "1.0.0");
}

TEST(HiveBadFile, EmptyReadOnlyFileIsUnusableWithoutCrash)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.db3");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Empty and read-only: no hive tables exist and none can be made, so the state is Unusable
    // rather than ReadOnly.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
    TSettingsHive hive(path);
    EXPECT_EQ(hive.State(), TSettingsHive::TState::Unusable);
    EXPECT_FALSE(hive.ErrorText().isEmpty());
    EXPECT_FALSE(hive.OpenKey("x", true));
    EXPECT_FALSE(hive.KeyExists(""));
}

TEST(HiveBadFile, HiveInAFolderThatCannotBeMade)
{
    QTemporaryDir dir;
    // A plain file at the folder's path makes creating the folder fail.
    QFile blocker(dir.filePath("DoDidove")); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TSettingsHive hive(dir.filePath("DoDidove/settings.db3"));
    EXPECT_EQ(hive.State(), TSettingsHive::TState::Unusable);
    EXPECT_TRUE(hive.ErrorText().contains("cannot")) << hive.ErrorText().toStdString();
    EXPECT_FALSE(hive.OpenKey("x", true));
}
