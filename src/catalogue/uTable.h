#pragma once
// The table model: a table is an ordered list of columns from which its DDL and
// the parameter lists of its INSERT and UPDATE statements are generated.
// Column k of SELECT * and parameter k of INSERT and UPDATE are the same
// column (index 0, the key Numero, has no parameter).

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

namespace dd {

class TSqliteDatabase;

struct TGridColumn {
    QString Name;
    QString Title;
    QString SqlType;            // "int", "double" or "text"
    unsigned char Flag1 = 0;    // copied with the column; nothing reads it
    unsigned char Flag2 = 0;
};

// Owns its columns; a derived table's list starts as a copy of its parent's.
class TGridColumnsList {
public:
    TGridColumnsList() = default;
    explicit TGridColumnsList(const TGridColumnsList *source);

    void Add(const QString &name, const QString &sqlType, unsigned char flag1 = 0,
             unsigned char flag2 = 0, const QString &title = {});
    int Count() const { return int(m_columns.size()); }
    const TGridColumn &operator[](int index) const { return m_columns[size_t(index)]; }
    QStringList Names() const;
    // The index of the column named name (ASCII case ignored), or -1.
    int IndexOf(const char *name) const;

private:
    std::vector<TGridColumn> m_columns;
};

// Numero, DateCatalogue, DateModify, Comments.
const TGridColumnsList &BaseColumns();
// BaseColumns then Caption: the parent of every file table.
const TGridColumnsList &CaptionColumns();

// One SQL table: its columns, its generated clauses and the connection it is
// bound to (none until CreateTable succeeds).  The connection may be rebound
// from the main thread while the worker uses it: Db() hands out a shared
// reference that keeps the connection alive for the caller's operation.
class TTable {
public:
    TTable(const QString &tableName, const TGridColumnsList &columns);

    const QString &TableName() const { return m_tableName; }
    const TGridColumnsList &Columns() const { return m_columns; }
    const QString &InsertClause() const { return m_insertClause; }
    const QString &UpdateClause() const { return m_updateClause; }
    const QString &CreateClause() const { return m_createClause; }
    bool HasCaptionColumn() const;

    // Creates the table and, when it has a Caption column, its index, in one
    // transaction; on success binds the table to db.  On failure the binding
    // is left as it was and false is answered.
    bool CreateTable(const std::shared_ptr<TSqliteDatabase> &db);
    // Binds (or unbinds with null) without creating anything.
    void SetDb(std::shared_ptr<TSqliteDatabase> db);
    std::shared_ptr<TSqliteDatabase> Db() const;

private:
    QString m_tableName;
    const TGridColumnsList &m_columns;
    QString m_insertClause;
    QString m_updateClause;
    QString m_createClause;
    mutable std::mutex m_dbLock;
    std::shared_ptr<TSqliteDatabase> m_db;
};

} // namespace dd
