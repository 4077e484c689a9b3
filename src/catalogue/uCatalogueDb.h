#pragma once
// Owning wrappers around the SQLite C API for the catalogue: the connection
// closes itself, a statement finalizes itself, a transaction rolls back
// unless committed.  The connection is opened in serialized mode, so the main
// thread and the scanning worker may share it; a statement never crosses
// threads.

#include <QByteArray>
#include <QString>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace dd {

struct TSqliteCloser {
    void operator()(sqlite3 *db) const;
};
struct TSqliteFinalizer {
    void operator()(sqlite3_stmt *stmt) const;
};
using TSqliteHandle = std::unique_ptr<sqlite3, TSqliteCloser>;
// Finalized when it goes out of scope, on every path.
using TStatement = std::unique_ptr<sqlite3_stmt, TSqliteFinalizer>;

class TCatalogueDb {
public:
    // Opens (creating when missing) the database file, read-write, serialized.
    // A new file gets the UTF-16LE encoding; the NOWIDECASE collation is
    // registered.  Returns null on failure (the reason is logged).
    static std::shared_ptr<TCatalogueDb> Open(const QString &fileName);

    sqlite3 *Handle() const { return m_db.get(); }
    const QString &FileName() const { return m_fileName; }

    // Prepares one statement (UTF-16 text, or 8-bit text for Prepare8);
    // null when it cannot be prepared (logged).
    TStatement Prepare(const QString &sql) const;
    TStatement Prepare8(const QByteArray &sql) const;
    // Runs a script of several statements, one after the other, each stepped
    // until done and finalized.  Stops at the first error and answers false.
    bool RunScript(const QString &script) const;
    // Registers the deterministic scalar function wideupper(text).
    bool RegisterWideUpper() const;
    qint64 LastInsertRowId() const;
    QString LastError() const;

private:
    TCatalogueDb() = default;
    TSqliteHandle m_db;
    QString m_fileName;
};

// BEGIN on construction; ROLLBACK in the destructor unless Commit succeeded.
class TTransaction {
public:
    explicit TTransaction(const TCatalogueDb &db);
    ~TTransaction();
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;
    bool Began() const { return m_began; }
    bool Commit();

private:
    const TCatalogueDb &m_db;
    bool m_began = false;
    bool m_done = false;
};

// Binding and reading helpers (parameter and column indexes as SQLite's).
bool BindText(sqlite3_stmt *stmt, int index, const QString &text);
bool BindInt(sqlite3_stmt *stmt, int index, qint64 value);
bool BindDouble(sqlite3_stmt *stmt, int index, double value);
QString ColumnText(sqlite3_stmt *stmt, int column);
qint64 ColumnInt(sqlite3_stmt *stmt, int column);
double ColumnDouble(sqlite3_stmt *stmt, int column);

// The NOWIDECASE comparison: locale-aware, ignoring letter case.
int CompareNoWideCase(const QString &a, const QString &b);

} // namespace dd
