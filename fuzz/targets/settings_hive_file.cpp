// A damaged or foreign settings hive file opened as the hive: its key tree
// walked and every value read as the preferences read them, exported, then
// written to and a key tree deleted.  Whatever the file holds, the hive is
// usable, read-only or unusable with a reason, and no operation crashes.
//
// Input: when the first byte is even, the rest is the file itself.  Otherwise
// it is SQL run on an empty database by SQLite itself (another program's
// database, or a hive with odd rows: cycles, missing parents, wrong types),
// which then becomes the file.  That SQL can neither attach other files nor
// run long.

#include "fuzz_support.h"
#include "uRegImport.h"
#include "uSettingsHive.h"

#include <QFile>

#include <cstdlib>
#include <sqlite3.h>

using namespace dd;

namespace {

int DenyAttach(void *, int action, const char *, const char *, const char *, const char *)
{
    return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

void BuildForeign(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) == SQLITE_OK) {
        sqlite3_set_authorizer(db, DenyAttach, nullptr);
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
        int steps = 0;
        sqlite3_progress_handler(db, 1000, [](void *count) { return ++*static_cast<int *>(count) > 200 ? 1 : 0; },
                                 &steps);
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

void Walk(TSettingsHive &hive, const QString &path, int depth, int &budget)
{
    const std::unique_ptr<THiveKey> key = hive.OpenKey(path);
    if (!key)
        return;
    for (const QString &name : key->ValueNames()) {
        key->Value(name);
        QString text;
        std::int32_t number = 0;
        bool flag = false;
        double real = 0;
        key->ReadString(name, text);
        key->ReadInteger(name, number);
        key->ReadBool(name, flag);
        key->ReadFloat(name, real);
        char small[3];
        std::uint32_t stored = 0, type = 0;
        key->ReadValue(name, small, sizeof small, &stored, &type);
    }
    for (const QString &sub : key->SubKeyNames()) {
        if (depth >= 8 || --budget <= 0)
            return;
        Walk(hive, path.isEmpty() ? sub : path + QLatin1Char('\\') + sub, depth + 1, budget);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString path = fuzz::TempDir() + QStringLiteral("/settings.db3");
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    const QByteArray rest = fuzz::Bytes(data + 1, size - 1);
    if (data[0] % 2 == 0)
        fuzz::WriteTempFile(QStringLiteral("settings.db3"), rest);
    else
        BuildForeign(path, rest);

    TSettingsHive hive(path);
    if (hive.State() != TSettingsHive::TState::Usable && hive.ErrorText().isEmpty())
        std::abort(); // a hive that cannot be used says why
    int budget = 64;
    Walk(hive, QString(), 0, budget);
    (void)ExportRegText(hive, QString());
    if (const std::unique_ptr<THiveKey> key = hive.OpenKey(QStringLiteral("Software\\Vantrel\\DoDidove"), true)) {
        key->WriteString(QStringLiteral("Version"), QStringLiteral("1.0"));
        key->WriteInteger(QStringLiteral("Volume"), 75);
        key->DeleteValue(QStringLiteral("Volume"));
    }
    hive.DeleteKeyTree(QStringLiteral("Software"));
    return 0;
}
