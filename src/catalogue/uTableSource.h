#pragma once
// The catalogue's paged row source for the tile view.  A TTableSource keeps its statement
// between Open and Close and is used from the main thread only.

#include "uBlocsSource.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace dd {

class TRowReader;
class TSqliteDatabase;
class TSqliteStatement;

// Errors of SQLite are contained: Count answers 0, Open and Next false.
class TTableSource : public TBlocsSource {
public:
    TTableSource();
    ~TTableSource() override;

    // where and order without their keywords; empty texts add nothing.
    void Setup(std::shared_ptr<TSqliteDatabase> db, const QString &tableName, const QString &order,
               const QString &where);

    int Count() override;
    bool Open(int first, int count) override;
    bool Next() override;
    void Close() override;
    int CurrentNumero() override;
    // Reads the Numero column alone.
    QList<int> Numeros(int first, int count) override;

    // The current row of the open statement, or null.
    const TRowReader *CurrentRow() const { return m_row.get(); }
    const QByteArray &Where() const { return m_where; }
    const QByteArray &Order() const { return m_order; }
    const QByteArray &TableName() const { return m_tableName; }

private:
    std::shared_ptr<TSqliteDatabase> m_db;
    QByteArray m_where;
    QByteArray m_tableName;
    QByteArray m_order;
    // m_row reads m_stmt: released first.
    std::unique_ptr<TSqliteStatement> m_stmt;
    std::unique_ptr<TRowReader> m_row;
};

} // namespace dd
