#pragma once
// Small owning wrappers over SQLite's C interface, in the manner of SQLiteCpp:
// a connection (sqlite3*), a prepared statement (sqlite3_stmt*) and a
// transaction guard that rolls back unless committed.  Generic: the settings
// hive uses them today, the catalogue may use them later.
//
// Errors: every failing SQLite call throws TSqliteError (code, extended code,
// SQLite's message and the SQL concerned).  Destructors never throw.
// Threads: a TSqliteDatabase may be shared between threads when it is opened
// in SQLite's serialized mode (SQLITE_OPEN_FULLMUTEX, the default here); a
// TSqliteStatement belongs to one thread at a time.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace dd {

class TSqliteError : public std::runtime_error {
public:
    // what() is the reason followed by the context (the SQL or file name) in
    // parentheses when there is one.
    TSqliteError(int code, int extendedCode, const std::string &reason, const std::string &context = {})
        : std::runtime_error(context.empty() ? reason : reason + " (" + context + ")"),
          m_code(code), m_extendedCode(extendedCode), m_reason(reason)
    {
    }
    int Code() const noexcept { return m_code; }                 // primary result code (SQLITE_BUSY, ...)
    int ExtendedCode() const noexcept { return m_extendedCode; } // extended result code
    QString Text() const { return QString::fromUtf8(what()); }   // reason and context
    QString Reason() const { return QString::fromStdString(m_reason); } // SQLite's words alone

private:
    int m_code;
    int m_extendedCode;
    std::string m_reason;
};

class TSqliteDatabase {
public:
    // Flags as sqlite3_open_v2 takes them; 0 means read-write, create,
    // serialized.  busyTimeoutMs: how long a statement waits for a lock that
    // another connection or process holds before failing with SQLITE_BUSY.
    // Throws TSqliteError when the file cannot be opened.  (A file that is not
    // a database opens; the first statement then fails with SQLITE_NOTADB.)
    explicit TSqliteDatabase(const QString &path, int flags = 0, int busyTimeoutMs = 5000);
    ~TSqliteDatabase();
    TSqliteDatabase(TSqliteDatabase &&) noexcept;
    TSqliteDatabase &operator=(TSqliteDatabase &&) noexcept;
    TSqliteDatabase(const TSqliteDatabase &) = delete;
    TSqliteDatabase &operator=(const TSqliteDatabase &) = delete;

    sqlite3 *Handle() const noexcept { return m_db.get(); }

    // Runs one or more statements without results (sqlite3_exec).
    void Exec(const char *sql);
    // The single integer that a query such as "PRAGMA user_version" returns;
    // 0 when it returns no row.
    std::int64_t QueryInt(const char *sql);

    std::int64_t LastInsertRowId() const noexcept;
    int Changes() const noexcept; // rows changed by the last statement
    bool IsReadOnly() const noexcept;
    bool InTransaction() const noexcept; // false in autocommit mode
    QString FileName() const { return m_path; }

    // Throws a TSqliteError for result code rc with this connection's message.
    [[noreturn]] void Throw(int rc, const char *context) const;

private:
    struct TCloser {
        void operator()(sqlite3 *db) const noexcept;
    };
    std::unique_ptr<sqlite3, TCloser> m_db;
    QString m_path;
};

class TSqliteStatement {
public:
    // Prepares one statement; throws TSqliteError on a syntax or schema error.
    TSqliteStatement(TSqliteDatabase &db, const char *sql);
    ~TSqliteStatement();
    TSqliteStatement(TSqliteStatement &&) noexcept;
    TSqliteStatement &operator=(TSqliteStatement &&) noexcept = delete;
    TSqliteStatement(const TSqliteStatement &) = delete;
    TSqliteStatement &operator=(const TSqliteStatement &) = delete;

    // Parameters are numbered from 1, as in SQLite.  Values are copied.
    TSqliteStatement &Bind(int index, std::int64_t value);
    TSqliteStatement &Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    TSqliteStatement &Bind(int index, double value);
    TSqliteStatement &Bind(int index, const QString &text); // bound as UTF-16 text
    TSqliteStatement &BindBlob(int index, const QByteArray &bytes);
    TSqliteStatement &BindNull(int index);

    // One step: true when a row is ready, false when the statement is done.
    // Throws on error (busy after the timeout, constraint, I/O, ...).
    bool Step();
    // Steps a statement without results to its end; returns Changes().
    int Exec();
    // Makes the statement ready to run again; bindings are kept.
    void Reset() noexcept;
    void ClearBindings() noexcept;

    // Columns are numbered from 0, as in SQLite.
    std::int64_t ColumnInt64(int column) const;
    int ColumnInt(int column) const { return static_cast<int>(ColumnInt64(column)); }
    double ColumnDouble(int column) const;
    QString ColumnText(int column) const;     // read as UTF-16
    QByteArray ColumnBlob(int column) const;  // raw bytes (empty for NULL)
    bool ColumnIsNull(int column) const;
    int ColumnCount() const;
    // The name of a result column as the statement gives it (for SELECT *,
    // the column's declared name); empty for a column out of range.
    QByteArray ColumnName(int column) const;

    sqlite3_stmt *Handle() const noexcept { return m_stmt.get(); }

private:
    struct TFinalizer {
        void operator()(sqlite3_stmt *stmt) const noexcept;
    };
    void Check(int rc, const char *context) const;

    TSqliteDatabase &m_db;
    std::unique_ptr<sqlite3_stmt, TFinalizer> m_stmt;
    std::string m_sql;
};

// Begins a transaction at construction; the destructor rolls it back unless
// Commit() ran.  Not nestable (use SAVEPOINTs for that).
class TSqliteTransaction {
public:
    enum class Behaviour { Deferred, Immediate, Exclusive };
    // Immediate takes the write lock at once (waiting up to the busy timeout),
    // which avoids the "upgrade" deadlock of two readers that both want to
    // write in WAL mode.  Throws TSqliteError when the transaction cannot begin.
    explicit TSqliteTransaction(TSqliteDatabase &db, Behaviour behaviour = Behaviour::Deferred);
    ~TSqliteTransaction();
    TSqliteTransaction(const TSqliteTransaction &) = delete;
    TSqliteTransaction &operator=(const TSqliteTransaction &) = delete;

    // Throws TSqliteError when the commit fails (the transaction is then
    // rolled back by the destructor).
    void Commit();
    // Rolls back now; never throws.
    void Rollback() noexcept;

private:
    TSqliteDatabase &m_db;
    bool m_open = true;
};

} // namespace dd
