/*
 * Implements the owning SQLite wrappers: TSqliteDatabase opens one connection, TSqliteStatement
 * prepares, binds, steps and reads statements on it, and TSqliteTransaction brackets work between
 * BEGIN and COMMIT and rolls back on destruction. Every failure becomes a TSqliteError carrying
 * the primary code, the extended code, SQLite's message and the SQL or file name concerned. A
 * statement keeps a reference to its database and reports errors through the database's Throw, so
 * the database must outlive every statement and transaction made on it.
 */
#include "uSqlite.h"

#include <sqlite3.h>

namespace dd {

namespace {

// The connection's message describes its latest failure and is preferred; without a connection
// (open gave no handle) only the generic text for rc is left.
std::string reason(sqlite3 *db, int rc)
{
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

} // namespace

// ---- TSqliteDatabase ---------------------------------------------------------

void TSqliteDatabase::TCloser::operator()(sqlite3 *db) const noexcept
{
    // close_v2 never fails for a busy connection: it closes once the last
    // statement is finalized, so a forgotten statement cannot leak the file.
    sqlite3_close_v2(db);
}

TSqliteDatabase::TSqliteDatabase(const QString &path, int flags, int busyTimeoutMs)
    : m_path(path)
{
    if (flags == 0)
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // Serialized mode is added only when the caller picked neither threading mode, so an explicit
    // NOMUTEX is kept.
    if (!(flags & (SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_FULLMUTEX)))
        flags |= SQLITE_OPEN_FULLMUTEX;
    sqlite3 *raw = nullptr;
    const QByteArray name = path.toUtf8();
    const int rc = sqlite3_open_v2(name.constData(), &raw, flags, nullptr);
    // Taking ownership before checking rc means a handle returned by a failed open is still
    // closed.
    m_db.reset(raw); // sqlite3_open_v2 may hand back a handle even when it fails
    if (rc != SQLITE_OK) {
        // Code and message are read from raw before the reset below closes it.
        const int extended = raw ? sqlite3_extended_errcode(raw) : rc;
        const std::string text = reason(raw, rc);
        m_db.reset();
        throw TSqliteError(rc, extended, text, name.constData());
    }
    // From here on, calls return extended codes, which is why Throw, Exec and Step mask with 0xff
    // to report the primary code: SQLITE_BUSY_SNAPSHOT (517) & 0xff gives 5, SQLITE_BUSY.
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, busyTimeoutMs);
}

TSqliteDatabase::~TSqliteDatabase() = default;
TSqliteDatabase::TSqliteDatabase(TSqliteDatabase &&) noexcept = default;
TSqliteDatabase &TSqliteDatabase::operator=(TSqliteDatabase &&) noexcept = default;

void TSqliteDatabase::Throw(int rc, const char *context) const
{
    sqlite3 *db = m_db.get();
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    // A null context becomes empty, so what() then carries no parenthesized part.
    throw TSqliteError(rc & 0xff, extended, reason(db, rc), context ? context : "");
}

void TSqliteDatabase::Exec(const char *sql)
{
    char *error = nullptr;
    // sqlite3_exec runs the statements in sql in turn and stops at the first failure; the ones
    // before it keep their effect unless a transaction is open.
    const int rc = sqlite3_exec(m_db.get(), sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // SQLite allocates the message, so it is copied into text before sqlite3_free releases it.
        const std::string text = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw TSqliteError(rc & 0xff, sqlite3_extended_errcode(m_db.get()), text, sql);
    }
}

std::int64_t TSqliteDatabase::QueryInt(const char *sql)
{
    TSqliteStatement statement(*this, sql);
    // Only the first column of the first row is read, and a NULL there also gives 0; the statement
    // is finalized at scope end even when Step throws.
    return statement.Step() ? statement.ColumnInt64(0) : 0;
}

std::int64_t TSqliteDatabase::LastInsertRowId() const noexcept
{
    return sqlite3_last_insert_rowid(m_db.get());
}

int TSqliteDatabase::Changes() const noexcept
{
    return sqlite3_changes(m_db.get());
}

bool TSqliteDatabase::IsReadOnly() const noexcept
{
    // sqlite3_db_readonly gives -1 when no database is named "main", so comparing with 1 reports
    // that case as not read-only.
    return sqlite3_db_readonly(m_db.get(), "main") == 1;
}

bool TSqliteDatabase::InTransaction() const noexcept
{
    return sqlite3_get_autocommit(m_db.get()) == 0;
}

// ---- TSqliteStatement --------------------------------------------------------

void TSqliteStatement::TFinalizer::operator()(sqlite3_stmt *stmt) const noexcept
{
    sqlite3_finalize(stmt);
}

TSqliteStatement::TSqliteStatement(TSqliteDatabase &db, const char *sql)
    : m_db(db), m_sql(sql)
{
    sqlite3_stmt *raw = nullptr;
    // Length -1 reads sql up to its terminator; with no tail pointer only the first statement is
    // compiled and the rest of the text is ignored.
    const int rc = sqlite3_prepare_v2(db.Handle(), sql, -1, &raw, nullptr);
    m_stmt.reset(raw);
    if (rc != SQLITE_OK)
        db.Throw(rc, sql);
    // SQLite reports success with a null statement for such text, which Step could not run.
    if (!raw) // only white space or a comment
        throw TSqliteError(SQLITE_MISUSE, SQLITE_MISUSE, "empty statement", m_sql);
}

TSqliteStatement::~TSqliteStatement() = default;
TSqliteStatement::TSqliteStatement(TSqliteStatement &&) noexcept = default;

void TSqliteStatement::Check(int rc, const char *context) const
{
    if (rc != SQLITE_OK)
        m_db.Throw(rc, context);
}

TSqliteStatement &TSqliteStatement::Bind(int index, std::int64_t value)
{
    Check(sqlite3_bind_int64(m_stmt.get(), index, value), m_sql.c_str());
    return *this;
}

TSqliteStatement &TSqliteStatement::Bind(int index, double value)
{
    Check(sqlite3_bind_double(m_stmt.get(), index, value), m_sql.c_str());
    return *this;
}

TSqliteStatement &TSqliteStatement::Bind(int index, const QString &text)
{
    // An empty QString may have a null data pointer, which SQLite would bind
    // as NULL: bind an explicit empty text instead.
    const void *data = text.isEmpty() ? static_cast<const void *>(u"") : text.utf16();
    // The length is in bytes: a three-character QString binds 6 bytes. SQLITE_TRANSIENT makes
    // SQLite copy the text, so the QString may change or go after Bind.
    Check(sqlite3_bind_text16(m_stmt.get(), index, data, int(text.size() * sizeof(char16_t)),
                              SQLITE_TRANSIENT),
          m_sql.c_str());
    return *this;
}

TSqliteStatement &TSqliteStatement::BindBlob(int index, const QByteArray &bytes)
{
    // Same concern as for text: an empty blob must not become NULL.
    static const char kEmpty = 0;
    const void *data = bytes.isEmpty() ? &kEmpty : bytes.constData();
    Check(sqlite3_bind_blob(m_stmt.get(), index, data, int(bytes.size()), SQLITE_TRANSIENT),
          m_sql.c_str());
    return *this;
}

TSqliteStatement &TSqliteStatement::BindNull(int index)
{
    Check(sqlite3_bind_null(m_stmt.get(), index), m_sql.c_str());
    return *this;
}

bool TSqliteStatement::Step()
{
    // Errors are read from the connection, as a statement has no message of its own.
    const int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Keep the message before resetting: reset would not change it, but the
    // statement must be usable again after the exception.
    const int extended = sqlite3_extended_errcode(m_db.Handle());
    const std::string text = reason(m_db.Handle(), rc);
    sqlite3_reset(m_stmt.get());
    throw TSqliteError(rc & 0xff, extended, text, m_sql);
}

int TSqliteStatement::Exec()
{
    // Any rows produced are discarded; the loop only runs the statement to its end.
    while (Step()) {
    }
    // The count comes from the connection, not from this statement.
    return m_db.Changes();
}

void TSqliteStatement::Reset() noexcept
{
    sqlite3_reset(m_stmt.get());
}

void TSqliteStatement::ClearBindings() noexcept
{
    sqlite3_clear_bindings(m_stmt.get());
}

std::int64_t TSqliteStatement::ColumnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt.get(), column);
}

double TSqliteStatement::ColumnDouble(int column) const
{
    return sqlite3_column_double(m_stmt.get(), column);
}

QString TSqliteStatement::ColumnText(int column) const
{
    const void *data = sqlite3_column_text16(m_stmt.get(), column);
    if (!data)
        return {};
    // The byte count is read after the UTF-16 conversion above, as the SQLite interface requires;
    // 10 bytes give 5 UTF-16 units.
    const int bytes = sqlite3_column_bytes16(m_stmt.get(), column);
    return QString::fromUtf16(static_cast<const char16_t *>(data), bytes / 2);
}

QByteArray TSqliteStatement::ColumnBlob(int column) const
{
    const void *data = sqlite3_column_blob(m_stmt.get(), column);
    const int bytes = sqlite3_column_bytes(m_stmt.get(), column);
    // A NULL column and a zero-length blob both give an empty QByteArray.
    if (!data || bytes <= 0)
        return QByteArray();
    return QByteArray(static_cast<const char *>(data), bytes);
}

bool TSqliteStatement::ColumnIsNull(int column) const
{
    return sqlite3_column_type(m_stmt.get(), column) == SQLITE_NULL;
}

int TSqliteStatement::ColumnCount() const
{
    return sqlite3_column_count(m_stmt.get());
}

QByteArray TSqliteStatement::ColumnName(int column) const
{
    // Null for a column out of range, or when SQLite runs out of memory.
    const char *name = sqlite3_column_name(m_stmt.get(), column);
    return name ? QByteArray(name) : QByteArray();
}

// ---- TSqliteTransaction ------------------------------------------------------

TSqliteTransaction::TSqliteTransaction(TSqliteDatabase &db, Behaviour behaviour)
    : m_db(db)
{
    // If BEGIN throws, the constructor fails and no destructor runs, so nothing is rolled back.
    switch (behaviour) {
    case Behaviour::Deferred:
        db.Exec("BEGIN DEFERRED");
        break;
    case Behaviour::Immediate:
        db.Exec("BEGIN IMMEDIATE");
        break;
    case Behaviour::Exclusive:
        db.Exec("BEGIN EXCLUSIVE");
        break;
    }
}

TSqliteTransaction::~TSqliteTransaction()
{
    Rollback();
}

void TSqliteTransaction::Commit()
{
    // A second Commit, or a Commit after Rollback, is a misuse.
    if (!m_open)
        throw TSqliteError(SQLITE_MISUSE, SQLITE_MISUSE, "transaction already ended");
    // When COMMIT throws, m_open stays true, so the destructor's Rollback still runs.
    m_db.Exec("COMMIT");
    m_open = false;
}

void TSqliteTransaction::Rollback() noexcept
{
    if (!m_open)
        return;
    // Cleared first, so any later call, including the destructor's, returns at once.
    m_open = false;
    // A failed COMMIT or an I/O error may already have ended the transaction.
    if (m_db.InTransaction())
        sqlite3_exec(m_db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace dd
