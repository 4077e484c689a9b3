#include "uTableSource.h"

#include <sqlite3.h>

namespace dd {

void TBlocsSource::RowRange(int index, unsigned char, int &firstRow, int &lastRow)
{
    firstRow = index;
    lastRow = index;
}

void TTableSource::Setup(std::shared_ptr<TCatalogueDb> db, const QString &tableName, const QString &order,
                         const QString &where)
{
    m_db = std::move(db);
    m_tableName = tableName.toUtf8();
    m_where = where.isEmpty() ? QByteArray() : " WHERE " + where.toUtf8();
    m_order = order.isEmpty() ? QByteArray() : " ORDER BY " + order.toUtf8();
}

int TTableSource::Count()
{
    if (!m_db)
        return 0;
    TStatement stmt = m_db->Prepare8("SELECT COUNT(*) FROM " + m_tableName + m_where);
    if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW)
        return 0;
    return int(ColumnInt(stmt.get(), 0));
}

bool TTableSource::Open(int first, int count)
{
    m_stmt.reset();
    if (first < 0 || !m_db)
        return false;
    m_stmt = m_db->Prepare8("SELECT * FROM " + m_tableName + m_where + m_order + " LIMIT "
                            + QByteArray::number(count) + " OFFSET " + QByteArray::number(first));
    if (!m_stmt)
        return false;
    if (sqlite3_step(m_stmt.get()) != SQLITE_ROW) {
        m_stmt.reset();
        return false;
    }
    return true;
}

bool TTableSource::Next()
{
    if (!m_stmt)
        return false;
    return sqlite3_step(m_stmt.get()) == SQLITE_ROW;
}

void TTableSource::Close()
{
    m_stmt.reset();
}

int TTableSource::CurrentNumero()
{
    if (!m_stmt)
        return -1;
    return int(ColumnInt(m_stmt.get(), 0));
}

} // namespace dd
