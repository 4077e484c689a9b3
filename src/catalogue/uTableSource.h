#pragma once
// Paged row sources for the tile view.  A TTableSource keeps its statement
// between Open and Close and is used from the main thread only.

#include <QByteArray>
#include <QString>
#include <memory>

#include "uCatalogueDb.h"

namespace dd {

class TBlocsSource {
public:
    virtual ~TBlocsSource() = default;
    virtual int Count() = 0;
    // Positions on row first (0-based) with at most count rows (-1: no limit);
    // true when a first row is there.
    virtual bool Open(int first, int count) = 0;
    virtual bool Next() = 0;
    virtual void Close() = 0;
    // The rows the tile showing row index stands for: one row per tile.
    virtual void RowRange(int index, unsigned char flag, int &firstRow, int &lastRow);
    virtual int CurrentNumero() = 0;
};

class TTableSource : public TBlocsSource {
public:
    // where and order without their keywords; empty texts add nothing.
    void Setup(std::shared_ptr<TCatalogueDb> db, const QString &tableName, const QString &order,
               const QString &where);

    int Count() override;
    bool Open(int first, int count) override;
    bool Next() override;
    void Close() override;
    int CurrentNumero() override;

    // The open statement positioned on the current row, or null.
    sqlite3_stmt *CurrentStatement() const { return m_stmt.get(); }
    const QByteArray &Where() const { return m_where; }
    const QByteArray &Order() const { return m_order; }
    const QByteArray &TableName() const { return m_tableName; }

private:
    std::shared_ptr<TCatalogueDb> m_db;
    QByteArray m_where;
    QByteArray m_tableName;
    QByteArray m_order;
    TStatement m_stmt;
};

} // namespace dd
