#include "uSettingsHive.h"

#include "uSqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <QtGlobal>
#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unordered_set>

namespace dd {

namespace {

// 'DDhv': marks a SQLite file as a settings hive, so that pointing the hive
// at another program's database is refused instead of adding tables to it.
constexpr std::int64_t kApplicationId = 0x44446876;
constexpr std::int64_t kRootId = 1;
// The registry's own limit on key depth; also guards the recursive deletion
// against a damaged file whose parent links form a cycle.
constexpr int kMaxDepth = 512;

// Keys and values get ids that only grow (AUTOINCREMENT): enumeration order
// is id order, and a handle on a deleted key can never reach a newer key that
// happens to reuse its id.  Deleting a key that still has subkeys fails on
// the Parent reference, as the registry refuses it; its values go with it.
const char *const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS HiveKeys(
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    Parent INTEGER REFERENCES HiveKeys(Id),
    Name TEXT NOT NULL,
    Folded TEXT NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS HiveKeysByName ON HiveKeys(Parent, Folded);
CREATE TABLE IF NOT EXISTS HiveValues(
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    KeyId INTEGER NOT NULL REFERENCES HiveKeys(Id) ON DELETE CASCADE,
    Name TEXT NOT NULL,
    Folded TEXT NOT NULL,
    Type INTEGER NOT NULL,
    Data BLOB NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS HiveValuesByName ON HiveValues(KeyId, Folded);
INSERT OR IGNORE INTO HiveKeys(Id, Parent, Name, Folded) VALUES(1, NULL, '', '');
)sql";

QString fold(const QString &name)
{
    return name.toCaseFolded();
}

// The file exists and carries no write permission at all, or this process may
// not write it.  The permission bits are looked at as well because root may
// write any file: a settings file marked read-only stays unwritten even then.
bool isReadOnlyFile(const QString &path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || !QFileInfo(path).isWritable();
}

} // namespace

// ---- THiveCore ---------------------------------------------------------------

// The connection and state shared by a TSettingsHive and its open keys.
class THiveCore {
public:
    explicit THiveCore(const QString &path);

    std::recursive_mutex Lock;
    QString Path;
    TSettingsHive::TState State = TSettingsHive::TState::Unusable;
    QString ErrorText;
    QString LastError;
    std::unique_ptr<TSqliteDatabase> Db; // null when unusable
    bool InBatch = false;

    bool CanWrite(); // sets LastError when not
    // Runs op as one write: its own IMMEDIATE transaction, or a savepoint
    // inside a batch.  False when op returns false or SQLite fails; all that
    // op changed is then undone.
    template <class Op> bool Write(Op &&op);
    // Runs a read; `fallback` when the hive is unusable or SQLite fails.
    template <class Op, class R> R Read(Op &&op, R fallback);

    // The id of the key at `parts` below the root, -1 when missing (created
    // when `create`; the caller runs inside Write then).  storedPath receives
    // the parts in their stored case.
    std::int64_t Resolve(const QStringList &parts, bool create, QString *storedPath);
    bool DeleteTree(std::int64_t id, int depth);
    void Fail(const QString &what, const TSqliteError &e);

private:
    void OpenReadWrite();
    void OpenReadOnly();
    void CheckHive(bool writable);
};

THiveCore::THiveCore(const QString &path)
    : Path(path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!info.exists() && !QDir().mkpath(folder)) {
        ErrorText = QStringLiteral("The settings file \"%1\" cannot be created: the folder \"%2\" "
                                   "cannot be made; settings are neither read nor saved.")
                        .arg(path, folder);
        return;
    }
    if (info.isDir()) {
        ErrorText = QStringLiteral("The settings file \"%1\" is a folder; settings are neither "
                                   "read nor saved.")
                        .arg(path);
        return;
    }
    try {
        if (isReadOnlyFile(path))
            OpenReadOnly();
        else
            OpenReadWrite();
    } catch (const TSqliteError &e) {
        Db.reset();
        State = TSettingsHive::TState::Unusable;
        if (e.Code() == SQLITE_NOTADB)
            ErrorText = QStringLiteral("The settings file \"%1\" is not a settings database "
                                       "(%2); settings are neither read nor saved.")
                            .arg(path, e.Reason());
        else
            ErrorText = QStringLiteral("The settings file \"%1\" cannot be used (%2); settings "
                                       "are neither read nor saved.")
                            .arg(path, e.Reason());
    }
}

void THiveCore::CheckHive(bool writable)
{
    const std::int64_t id = Db->QueryInt("PRAGMA application_id");
    const std::int64_t ours = Db->QueryInt(
        "SELECT count(*) FROM sqlite_master WHERE name IN ('HiveKeys', 'HiveValues')");
    const std::int64_t all = Db->QueryInt(
        "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite%'");
    const bool fresh = all == 0;
    if (id != kApplicationId && !(id == 0 && (fresh || ours == 2)))
        throw TSqliteError(SQLITE_NOTADB, SQLITE_NOTADB, "it is a database of another program");
    if (!writable && ours != 2)
        throw TSqliteError(SQLITE_READONLY, SQLITE_READONLY,
                           "it is read-only and holds no settings yet");
}

void THiveCore::OpenReadWrite()
{
    Db = std::make_unique<TSqliteDatabase>(Path);
    // The first statement reads the header: a file that is not a database
    // fails here, before anything is written to it.
    CheckHive(true);
    if (Db->IsReadOnly()) { // e.g. a read-only file system
        Db.reset();
        OpenReadOnly();
        return;
    }
    Db->Exec("PRAGMA foreign_keys = ON");
    // WAL: readers and one writer of two processes work side by side.  A
    // process that crashes loses nothing that was committed; NORMAL
    // synchronisation may lose the last commits on a power cut, never the
    // file's consistency.
    Db->QueryInt("PRAGMA journal_mode = WAL");
    Db->Exec("PRAGMA synchronous = NORMAL");
    TSqliteTransaction transaction(*Db, TSqliteTransaction::Behaviour::Immediate);
    if (Db->QueryInt("PRAGMA application_id") != kApplicationId)
        Db->Exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
    Db->Exec(kSchema);
    transaction.Commit();
    State = TSettingsHive::TState::Usable;
}

void THiveCore::OpenReadOnly()
{
    // Whatever happens next, the user is told that nothing will be saved.
    ErrorText = QStringLiteral("The settings file \"%1\" is read-only; settings are read but "
                               "not saved.")
                    .arg(Path);
    Db = std::make_unique<TSqliteDatabase>(Path, SQLITE_OPEN_READONLY);
    CheckHive(false);
    State = TSettingsHive::TState::ReadOnly;
}

bool THiveCore::CanWrite()
{
    if (State == TSettingsHive::TState::Usable)
        return true;
    LastError = ErrorText;
    return false;
}

void THiveCore::Fail(const QString &what, const TSqliteError &e)
{
    // The references between keys refuse a value for a key that is gone and
    // the deletion of a key that still has subkeys: say so in those words.
    const QString why = e.ExtendedCode() == SQLITE_CONSTRAINT_FOREIGNKEY
                            ? QStringLiteral("the key has been deleted, or has subkeys added meanwhile")
                            : e.Reason();
    LastError = QStringLiteral("%1 in the settings file \"%2\" failed: %3").arg(what, Path, why);
    qWarning("%s [%s]", qUtf8Printable(LastError), e.what()); // the SQL for whoever debugs
}

template <class Op> bool THiveCore::Write(Op &&op)
{
    std::lock_guard<std::recursive_mutex> guard(Lock);
    if (!CanWrite())
        return false;
    try {
        if (InBatch) {
            Db->Exec("SAVEPOINT hive_write");
            bool ok = false;
            try {
                ok = op();
            } catch (...) {
                sqlite3_exec(Db->Handle(), "ROLLBACK TO hive_write; RELEASE hive_write",
                             nullptr, nullptr, nullptr);
                throw;
            }
            Db->Exec(ok ? "RELEASE hive_write" : "ROLLBACK TO hive_write; RELEASE hive_write");
            return ok;
        }
        TSqliteTransaction transaction(*Db, TSqliteTransaction::Behaviour::Immediate);
        if (!op())
            return false; // rolled back by the guard
        transaction.Commit();
        return true;
    } catch (const TSqliteError &e) {
        Fail(QStringLiteral("Writing"), e);
        return false;
    }
}

template <class Op, class R> R THiveCore::Read(Op &&op, R fallback)
{
    std::lock_guard<std::recursive_mutex> guard(Lock);
    if (!Db)
        return fallback;
    try {
        return op();
    } catch (const TSqliteError &e) {
        Fail(QStringLiteral("Reading"), e);
        return fallback;
    }
}

std::int64_t THiveCore::Resolve(const QStringList &parts, bool create, QString *storedPath)
{
    std::int64_t id = kRootId;
    QStringList stored;
    // A key met twice on one path is a cycle in a damaged file: such a path
    // names no key, or walks of the tree would go round until their depth
    // limit, each step resolving a longer path.
    std::unordered_set<std::int64_t> seen{id};
    TSqliteStatement find(*Db, "SELECT Id, Name FROM HiveKeys WHERE Parent = ?1 AND Folded = ?2");
    for (const QString &part : parts) {
        find.Reset();
        find.Bind(1, id).Bind(2, fold(part));
        if (find.Step()) {
            id = find.ColumnInt64(0);
            if (!seen.insert(id).second)
                return -1;
            stored << find.ColumnText(1);
            continue;
        }
        if (!create)
            return -1;
        TSqliteStatement insert(*Db, "INSERT INTO HiveKeys(Parent, Name, Folded) VALUES(?1, ?2, ?3)");
        insert.Bind(1, id).Bind(2, part).Bind(3, fold(part)).Exec();
        id = Db->LastInsertRowId();
        seen.insert(id);
        stored << part;
    }
    if (storedPath)
        *storedPath = stored.join(QLatin1Char('\\'));
    return id;
}

bool THiveCore::DeleteTree(std::int64_t id, int depth)
{
    if (depth > kMaxDepth) {
        LastError = QStringLiteral("The settings file \"%1\" holds keys nested deeper than %2 levels.")
                        .arg(Path)
                        .arg(kMaxDepth);
        return false;
    }
    std::vector<std::int64_t> children;
    const bool listed = Read(
        [&] {
            TSqliteStatement list(*Db, "SELECT Id FROM HiveKeys WHERE Parent = ?1 ORDER BY Id DESC");
            list.Bind(1, id);
            while (list.Step())
                children.push_back(list.ColumnInt64(0));
            return true;
        },
        false);
    if (!listed)
        return false;
    for (std::int64_t child : children) {
        if (!DeleteTree(child, depth + 1))
            return false;
    }
    return Write([&] {
        TSqliteStatement remove(*Db, "DELETE FROM HiveKeys WHERE Id = ?1");
        remove.Bind(1, id).Exec();
        return true; // already gone (another process) counts as deleted
    });
}

// ---- THiveKey ----------------------------------------------------------------

THiveKey::THiveKey(std::shared_ptr<THiveCore> core, std::int64_t id, QString path)
    : m_core(std::move(core)), m_id(id), m_path(std::move(path))
{
}

THiveKey::~THiveKey() = default;

bool THiveKey::WriteValue(const QString &name, std::uint32_t type, const QByteArray &data)
{
    THiveCore &core = *m_core;
    return core.Write([&] {
        // The key's row must still exist: the foreign key refuses a value for
        // a deleted key, and ON CONFLICT keeps an existing value in its place.
        TSqliteStatement upsert(*core.Db,
                                "INSERT INTO HiveValues(KeyId, Name, Folded, Type, Data) "
                                "VALUES(?1, ?2, ?3, ?4, ?5) "
                                "ON CONFLICT(KeyId, Folded) DO UPDATE SET "
                                "Type = excluded.Type, Data = excluded.Data");
        upsert.Bind(1, m_id).Bind(2, name).Bind(3, fold(name));
        upsert.Bind(4, static_cast<std::int64_t>(type)).BindBlob(5, data).Exec();
        return true;
    });
}

std::optional<THiveValue> THiveKey::Value(const QString &name) const
{
    THiveCore &core = *m_core;
    return core.Read(
        [&]() -> std::optional<THiveValue> {
            TSqliteStatement find(*core.Db, "SELECT Name, Type, Data FROM HiveValues "
                                            "WHERE KeyId = ?1 AND Folded = ?2");
            find.Bind(1, m_id).Bind(2, fold(name));
            if (!find.Step())
                return std::nullopt;
            THiveValue value;
            value.Name = find.ColumnText(0);
            value.Type = static_cast<std::uint32_t>(find.ColumnInt64(1));
            value.Data = find.ColumnBlob(2);
            return value;
        },
        std::optional<THiveValue>());
}

bool THiveKey::ReadValue(const QString &name, void *buffer, std::uint32_t capacity,
                         std::uint32_t *size, std::uint32_t *type) const
{
    const std::optional<THiveValue> value = Value(name);
    if (!value)
        return false;
    const auto stored = static_cast<std::uint32_t>(value->Data.size());
    if (size)
        *size = stored;
    if (type)
        *type = value->Type;
    if (stored > capacity)
        return false;
    if (stored > 0)
        std::memcpy(buffer, value->Data.constData(), stored);
    return true;
}

bool THiveKey::DeleteValue(const QString &name)
{
    THiveCore &core = *m_core;
    return core.Write([&] {
        TSqliteStatement remove(*core.Db, "DELETE FROM HiveValues WHERE KeyId = ?1 AND Folded = ?2");
        return remove.Bind(1, m_id).Bind(2, fold(name)).Exec() > 0;
    });
}

bool THiveKey::WriteString(const QString &name, const QString &text)
{
    QByteArray data;
    data.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        data.append(char(c.unicode() & 0xff));
        data.append(char(c.unicode() >> 8));
    }
    data.append(2, '\0');
    return WriteValue(name, REG_SZ, data);
}

bool THiveKey::ReadString(const QString &name, QString &text) const
{
    const std::optional<THiveValue> value = Value(name);
    if (!value)
        return false;
    qsizetype count = value->Data.size() / 2;
    const auto *bytes = reinterpret_cast<const uchar *>(value->Data.constData());
    QString result(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        result[i] = QChar(char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    if (count > 0 && result.at(count - 1).isNull())
        result.chop(1);
    text = result;
    return true;
}

bool THiveKey::WriteInteger(const QString &name, std::int32_t value)
{
    const std::int32_t little = qToLittleEndian(value);
    return WriteValue(name, REG_DWORD, QByteArray(reinterpret_cast<const char *>(&little), 4));
}

bool THiveKey::ReadInteger(const QString &name, std::int32_t &value) const
{
    // The stored bytes land over the variable's own, as the registry's query
    // does: a shorter value replaces only the low bytes.
    std::int32_t little = qToLittleEndian(value);
    if (!ReadValue(name, &little, sizeof little))
        return false;
    value = qFromLittleEndian(little);
    return true;
}

bool THiveKey::WriteBool(const QString &name, bool value)
{
    return WriteInteger(name, value ? 1 : 0);
}

bool THiveKey::ReadBool(const QString &name, bool &value) const
{
    std::int32_t number = 2; // neither false nor true: an empty value leaves `value`
    if (!ReadInteger(name, number))
        return false;
    if (number == 0)
        value = false;
    else if (number == 1)
        value = true;
    return true;
}

bool THiveKey::WriteFloat(const QString &name, double value)
{
    const double little = qToLittleEndian(value);
    return WriteValue(name, REG_BINARY, QByteArray(reinterpret_cast<const char *>(&little), 8));
}

bool THiveKey::ReadFloat(const QString &name, double &value) const
{
    double little = qToLittleEndian(value);
    if (!ReadValue(name, &little, sizeof little))
        return false;
    value = qFromLittleEndian(little);
    return true;
}

QStringList THiveKey::ValueNames() const
{
    THiveCore &core = *m_core;
    return core.Read(
        [&] {
            QStringList names;
            TSqliteStatement list(*core.Db, "SELECT Name FROM HiveValues WHERE KeyId = ?1 ORDER BY Id");
            list.Bind(1, m_id);
            while (list.Step())
                names << list.ColumnText(0);
            return names;
        },
        QStringList());
}

QStringList THiveKey::SubKeyNames() const
{
    THiveCore &core = *m_core;
    return core.Read(
        [&] {
            QStringList names;
            TSqliteStatement list(*core.Db, "SELECT Name FROM HiveKeys WHERE Parent = ?1 ORDER BY Id");
            list.Bind(1, m_id);
            while (list.Step())
                names << list.ColumnText(0);
            return names;
        },
        QStringList());
}

// ---- TSettingsHive -----------------------------------------------------------

QString TSettingsHive::DefaultPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/DoDidove/settings.db3");
}

TSettingsHive::TSettingsHive(const QString &path)
    : m_core(std::make_shared<THiveCore>(path.isEmpty() ? DefaultPath() : path))
{
}

TSettingsHive::~TSettingsHive() = default;

QString TSettingsHive::FilePath() const
{
    return m_core->Path;
}

TSettingsHive::TState TSettingsHive::State() const
{
    std::lock_guard<std::recursive_mutex> guard(m_core->Lock);
    return m_core->State;
}

QString TSettingsHive::ErrorText() const
{
    std::lock_guard<std::recursive_mutex> guard(m_core->Lock);
    return m_core->ErrorText;
}

QString TSettingsHive::LastError() const
{
    std::lock_guard<std::recursive_mutex> guard(m_core->Lock);
    return m_core->LastError;
}

QStringList TSettingsHive::SplitPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

std::unique_ptr<THiveKey> TSettingsHive::OpenKey(const QString &path, bool create)
{
    THiveCore &core = *m_core;
    const QStringList parts = SplitPath(path);
    QString stored;
    std::int64_t id = core.Read([&] { return core.Resolve(parts, false, &stored); }, std::int64_t(-1));
    if (id < 0 && create) {
        // Write undoes everything when it fails, including the ids Resolve
        // handed out meanwhile.
        if (!core.Write([&] {
                id = core.Resolve(parts, true, &stored);
                return id >= 0;
            }))
            id = -1;
    }
    if (id < 0)
        return nullptr;
    return std::unique_ptr<THiveKey>(new THiveKey(m_core, id, stored));
}

bool TSettingsHive::KeyExists(const QString &path)
{
    THiveCore &core = *m_core;
    const QStringList parts = SplitPath(path);
    return core.Read([&] { return core.Resolve(parts, false, nullptr) >= 0; }, false);
}

bool TSettingsHive::DeleteKeyTree(const QString &path)
{
    THiveCore &core = *m_core;
    std::lock_guard<std::recursive_mutex> guard(core.Lock);
    const QStringList parts = SplitPath(path);
    if (parts.isEmpty()) {
        core.LastError = QStringLiteral("The root of the settings cannot be deleted.");
        return false;
    }
    if (!core.CanWrite())
        return false;
    const std::int64_t id = core.Read([&] { return core.Resolve(parts, false, nullptr); }, std::int64_t(-1));
    if (id < 0) {
        core.LastError = QStringLiteral("The key \"%1\" does not exist.").arg(path);
        return false;
    }
    return core.DeleteTree(id, 0);
}

bool TSettingsHive::RunBatch(const std::function<bool()> &body)
{
    THiveCore &core = *m_core;
    std::lock_guard<std::recursive_mutex> guard(core.Lock);
    if (!core.CanWrite())
        return false;
    if (core.InBatch) {
        core.LastError = QStringLiteral("A batch of settings writes was started inside another.");
        return false;
    }
    try {
        TSqliteTransaction transaction(*core.Db, TSqliteTransaction::Behaviour::Immediate);
        core.InBatch = true;
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
            core.InBatch = false;
            throw;
        }
        core.InBatch = false;
        if (!ok)
            return false;
        transaction.Commit();
        return true;
    } catch (const TSqliteError &e) {
        core.Fail(QStringLiteral("A batch of writes"), e);
        return false;
    }
}

// ---- the process's hive ------------------------------------------------------

namespace {

std::mutex &processHiveLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<TSettingsHive> &processHive()
{
    static std::shared_ptr<TSettingsHive> hive;
    return hive;
}

} // namespace

std::shared_ptr<TSettingsHive> SharedSettingsHive()
{
    std::lock_guard<std::mutex> guard(processHiveLock());
    std::shared_ptr<TSettingsHive> &hive = processHive();
    if (!hive)
        hive = std::make_shared<TSettingsHive>();
    return hive;
}

TSettingsHive &SettingsHive()
{
    return *SharedSettingsHive();
}

std::shared_ptr<TSettingsHive> InstallSettingsHive(std::shared_ptr<TSettingsHive> hive)
{
    std::lock_guard<std::mutex> guard(processHiveLock());
    std::swap(processHive(), hive);
    return hive;
}

} // namespace dd
