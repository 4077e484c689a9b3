/*
 * Sorts a statement's result columns once by name, ignoring ASCII case, and then finds a name by
 * binary search with the same comparison. With the columns id, Name and NAME, the stable sort
 * keeps index 1 before index 2, so lower_bound returns 1. A missing name reads as 0, 0.0 or empty
 * text.
 */
#include "uRowReader.h"

#include <algorithm>

namespace dd {

TRowReader::TRowReader(const TSqliteStatement &stmt)
    : m_stmt(stmt)
{
    const int count = stmt.ColumnCount();
    m_columns.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        m_columns.emplace_back(stmt.ColumnName(i), i);
    // Stable: of two columns with the same name the first one wins, as in SQL.
    std::stable_sort(m_columns.begin(), m_columns.end(),
                     [](const auto &a, const auto &b) { return qstricmp(a.first.constData(), b.first.constData()) < 0; });
}

int TRowReader::IndexOf(const char *name) const
{
    const auto found = std::lower_bound(m_columns.begin(), m_columns.end(), name,
                                        [](const auto &column, const char *n) { return qstricmp(column.first.constData(), n) < 0; });
    if (found == m_columns.end() || qstricmp(found->first.constData(), name) != 0)
        return -1;
    return found->second;
}

qint64 TRowReader::Int(const char *name) const
{
    const int index = IndexOf(name);
    return index < 0 ? 0 : m_stmt.ColumnInt64(index);
}

double TRowReader::Double(const char *name) const
{
    const int index = IndexOf(name);
    return index < 0 ? 0.0 : m_stmt.ColumnDouble(index);
}

QString TRowReader::Text(const char *name) const
{
    const int index = IndexOf(name);
    return index < 0 ? QString() : m_stmt.ColumnText(index);
}

} // namespace dd
