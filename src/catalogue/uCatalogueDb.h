#pragma once
// The catalogue connection: the platform's SQLite connection opened on the
// catalogue file, with the catalogue's own SQL functions registered on it.
// The connection is opened in serialized mode, so the main thread and the
// scanning worker may share it; a statement never crosses threads.
//
// Errors: the platform's wrappers throw TSqliteError.  Catalogue operations
// that report false (or 0) contain it with ContainSqlErrors, which logs it.

#include "uSqlite.h"

#include <QString>
#include <memory>
#include <type_traits>

namespace dd {

// Opens (creating when missing) the database file, read-write, serialized;
// a relative name is made absolute first (never read as a URI).  A new file
// gets the UTF-16LE encoding; the NOWIDECASE collation is registered.  Null
// when the file cannot be opened or set up (logged).
std::shared_ptr<TSqliteDatabase> OpenCatalogue(const QString &fileName);
// Registers the deterministic scalar function wideupper(text).  False when
// SQLite refuses it.
bool RegisterWideUpper(TSqliteDatabase &db);

// The NOWIDECASE comparison: locale-aware, ignoring letter case.
int CompareNoWideCase(const QString &a, const QString &b);

// Logs an error of the catalogue's SQL with the operation it ended.
void LogSqlError(const char *operation, const std::exception &error);

// Runs f and answers its result; a TSqliteError thrown by f is logged with
// operation and answers fallback instead.
template <typename F, typename R = std::invoke_result_t<F>>
R ContainSqlErrors(const char *operation, F &&f, R fallback = R{})
{
    try {
        return f();
    } catch (const TSqliteError &error) {
        LogSqlError(operation, error);
        return fallback;
    }
}

// The UTF-8 text of an SQL statement built as a QString.
inline QByteArray Sql(const QString &text)
{
    return text.toUtf8();
}

} // namespace dd
