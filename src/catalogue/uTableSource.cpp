/*
 * Pages through one table for the tile view by composing SELECT texts from the table name and the
 * optional WHERE and ORDER BY fragments stored by Setup. Open keeps a statement already stepped
 * onto its first row, and a row reader over it. Next advances that statement, and Close releases
 * the reader, then the statement. Count and Numeros use their own short-lived statements.
 */
#include "uTableSource.h"

#include "uCatalogueDb.h"
#include "uRowReader.h"

namespace dd {

TTableSource::TTableSource() = default;

TTableSource::~TTableSource()
{
    Close();
}

void TTableSource::Setup(std::shared_ptr<TSqliteDatabase> db, const QString &tableName, const QString &order,
                         const QString &where)
{
    m_db = std::move(db);
    m_tableName = tableName.toUtf8();
    // Each fragment carries its keyword and a leading space, so the parts join without separators.
    m_where = where.isEmpty() ? QByteArray() : " WHERE " + where.toUtf8();
    m_order = order.isEmpty() ? QByteArray() : " ORDER BY " + order.toUtf8();
}

int TTableSource::Count()
{
    if (!m_db)
        return 0;
    return ContainSqlErrors("counting the list", [&] {
        TSqliteStatement stmt(*m_db, ("SELECT COUNT(*) FROM " + m_tableName + m_where).constData());
        return stmt.Step() ? stmt.ColumnInt(0) : 0;
    });
}

bool TTableSource::Open(int first, int count)
{
    // Any earlier page is closed first, so a failed Open leaves no page open.
    Close();
    if (first < 0 || !m_db)
        return false;
    return ContainSqlErrors("opening a page", [&] {
        // For example, Open(40, 20) with order "Caption" runs "SELECT * FROM t ORDER BY Caption
        // LIMIT 20 OFFSET 40".
        auto stmt = std::make_unique<TSqliteStatement>(
            *m_db, ("SELECT * FROM " + m_tableName + m_where + m_order + " LIMIT " + QByteArray::number(count)
                    + " OFFSET " + QByteArray::number(first))
                       .constData());
        // An empty page answers false and keeps nothing, so CurrentRow stays null.
        if (!stmt->Step())
            return false;
        m_stmt = std::move(stmt);
        m_row = std::make_unique<TRowReader>(*m_stmt);
        return true;
    });
}

bool TTableSource::Next()
{
    if (!m_stmt)
        return false;
    return ContainSqlErrors("reading a page", [&] { return m_stmt->Step(); });
}

void TTableSource::Close()
{
    // The reader reads the statement, so it goes first.
    m_row.reset();
    m_stmt.reset();
}

int TTableSource::CurrentNumero()
{
    if (!m_row)
        return -1;
    // -1 means no page is open.
    return int(m_row->Int("Numero"));
}

QList<int> TTableSource::Numeros(int first, int count)
{
    // This also ends any open page.
    Close();
    QList<int> numeros;
    if (first < 0 || count == 0 || !m_db)
        return numeros;
    ContainSqlErrors("reading the keys of a range", [&] {
        TSqliteStatement stmt(*m_db, ("SELECT Numero FROM " + m_tableName + m_where + m_order + " LIMIT "
                                      + QByteArray::number(count) + " OFFSET " + QByteArray::number(first))
                                         .constData());
        while (stmt.Step())
            numeros << stmt.ColumnInt(0);
        return true;
    });
    return numeros;
}

} // namespace dd
