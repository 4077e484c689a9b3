#pragma once
// Reads the current row of a statement by column name, so that a record
// filled from "SELECT *" takes each field from its own column whatever the
// order of the stored table's columns.  Names compare without regard to
// ASCII letter case, as SQL names do.  A column the statement does not have
// reads as 0 or empty text.

#include "uSqlite.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace dd {

class TRowReader {
public:
    // Maps the result columns of stmt, which must outlive the reader.  The
    // statement may be read after each step.
    explicit TRowReader(const TSqliteStatement &stmt);

    bool Has(const char *name) const { return IndexOf(name) >= 0; }
    qint64 Int(const char *name) const;
    double Double(const char *name) const;
    QString Text(const char *name) const;

private:
    int IndexOf(const char *name) const;

    const TSqliteStatement &m_stmt;
    // (name, column index), ordered by name for a binary search.
    std::vector<std::pair<QByteArray, int>> m_columns;
};

} // namespace dd
