#include "uCatalogueDb.h"

#include <QDebug>
#include <QFile>
#include <sqlite3.h>

#include <cstring>

namespace dd {

namespace {

// SQLite hands UTF-16 text with byte lengths and no alignment promise, so the
// characters are copied rather than reinterpreted in place.
QString FromUtf16Bytes(const void *data, int bytes)
{
    if (!data || bytes <= 0)
        return {};
    QString text(bytes / 2, Qt::Uninitialized);
    std::memcpy(text.data(), data, size_t(bytes / 2) * sizeof(char16_t));
    return text;
}

int NoWideCaseCollation(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return CompareNoWideCase(FromUtf16Bytes(a, lengthA), FromUtf16Bytes(b, lengthB));
}

void WideUpperFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const void *data = sqlite3_value_text16(argv[0]);
    const int bytes = sqlite3_value_bytes16(argv[0]);
    // A filter runs this once per catalogued row, and paths are mostly ASCII:
    // those are upper-cased in one buffer handed over to SQLite.
    const int count = bytes / 2;
    if (data && count > 0) {
        auto *units = static_cast<char16_t *>(sqlite3_malloc64(sqlite3_uint64(count) * sizeof(char16_t)));
        if (units) {
            std::memcpy(units, data, size_t(count) * sizeof(char16_t));
            bool ascii = true;
            for (int i = 0; i < count && ascii; ++i) {
                if (units[i] >= 0x80)
                    ascii = false;
                else if (units[i] >= u'a' && units[i] <= u'z')
                    units[i] = char16_t(units[i] - (u'a' - u'A'));
            }
            if (ascii) {
                sqlite3_result_text16(context, units, count * 2, sqlite3_free);
                return;
            }
            sqlite3_free(units);
        }
    }
    const QString upper = FromUtf16Bytes(data, bytes).toUpper();
    sqlite3_result_text16(context, upper.utf16(), int(upper.size() * 2), SQLITE_TRANSIENT);
}

} // namespace

void TSqliteCloser::operator()(sqlite3 *db) const
{
    // close_v2 defers the close until statements still open elsewhere are
    // finalized, so a reopen never leaves a dangling handle behind.
    sqlite3_close_v2(db);
}

void TSqliteFinalizer::operator()(sqlite3_stmt *stmt) const
{
    sqlite3_finalize(stmt);
}

int CompareNoWideCase(const QString &a, const QString &b)
{
    const int result = QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

std::shared_ptr<TCatalogueDb> TCatalogueDb::Open(const QString &fileName)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                   nullptr);
    TSqliteHandle handle(raw); // owns the handle even when the open failed
    if (rc != SQLITE_OK) {
        qWarning() << "catalogue: cannot open" << fileName << ":"
                   << (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return nullptr;
    }
    std::shared_ptr<TCatalogueDb> db(new TCatalogueDb);
    db->m_db = std::move(handle);
    db->m_fileName = fileName;
    sqlite3_busy_timeout(raw, 5000);
    // The encoding only takes effect on a new, empty database.  The write-ahead
    // log keeps every committed row intact when the process is killed, without
    // paying a disk flush for every stored file.  Emptying or filtering the
    // list rewrites one page per listed row (rows carry the whole exiftool
    // listing); a cache of up to 128 MB holds those pages until the commit
    // instead of spilling them to the log half-way.
    if (!db->RunScript(QStringLiteral("PRAGMA encoding = 'UTF-16le';"
                                      "PRAGMA journal_mode = WAL;"
                                      "PRAGMA synchronous = NORMAL;"
                                      "PRAGMA cache_size = -131072;")))
        qWarning() << "catalogue: cannot set up" << fileName << ":" << db->LastError();
    if (sqlite3_create_collation_v2(raw, "NOWIDECASE", SQLITE_UTF16LE, nullptr,
                                    NoWideCaseCollation, nullptr)
        != SQLITE_OK) {
        qWarning() << "catalogue: cannot register NOWIDECASE:" << db->LastError();
        return nullptr;
    }
    return db;
}

TStatement TCatalogueDb::Prepare(const QString &sql) const
{
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare16_v2(m_db.get(), sql.utf16(), int(sql.size() * 2), &stmt, nullptr);
    TStatement owned(stmt);
    if (rc != SQLITE_OK) {
        qWarning() << "catalogue: cannot prepare" << sql << ":" << LastError();
        return nullptr;
    }
    return owned;
}

TStatement TCatalogueDb::Prepare8(const QByteArray &sql) const
{
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v2(m_db.get(), sql.constData(), int(sql.size()), &stmt, nullptr);
    TStatement owned(stmt);
    if (rc != SQLITE_OK) {
        qWarning() << "catalogue: cannot prepare" << sql << ":" << LastError();
        return nullptr;
    }
    return owned;
}

bool TCatalogueDb::RunScript(const QString &script) const
{
    const char16_t *tail = reinterpret_cast<const char16_t *>(script.utf16());
    const char16_t *end = tail + script.size();
    while (tail < end) {
        sqlite3_stmt *stmt = nullptr;
        const void *next = nullptr;
        int rc = sqlite3_prepare16_v2(m_db.get(), tail, int((end - tail) * 2), &stmt, &next);
        TStatement owned(stmt);
        if (rc != SQLITE_OK) {
            qWarning() << "catalogue: script error:" << LastError();
            return false;
        }
        tail = static_cast<const char16_t *>(next);
        if (!stmt) // blanks or a comment after the last statement
            continue;
        do
            rc = sqlite3_step(stmt);
        while (rc == SQLITE_ROW);
        if (rc != SQLITE_DONE) {
            qWarning() << "catalogue: script error:" << LastError();
            return false;
        }
    }
    return true;
}

bool TCatalogueDb::RegisterWideUpper() const
{
    return sqlite3_create_function_v2(m_db.get(), "wideupper", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC,
                                      nullptr, WideUpperFunction, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

qint64 TCatalogueDb::LastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db.get());
}

QString TCatalogueDb::LastError() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db.get()));
}

TTransaction::TTransaction(const TCatalogueDb &db)
    : m_db(db)
{
    m_began = m_db.RunScript(QStringLiteral("BEGIN TRANSACTION;"));
}

TTransaction::~TTransaction()
{
    if (m_began && !m_done)
        m_db.RunScript(QStringLiteral("ROLLBACK;"));
}

bool TTransaction::Commit()
{
    if (!m_began || m_done)
        return false;
    m_done = m_db.RunScript(QStringLiteral("COMMIT;"));
    return m_done;
}

bool BindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    return sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT)
        == SQLITE_OK;
}

bool BindInt(sqlite3_stmt *stmt, int index, qint64 value)
{
    return sqlite3_bind_int64(stmt, index, value) == SQLITE_OK;
}

bool BindDouble(sqlite3_stmt *stmt, int index, double value)
{
    return sqlite3_bind_double(stmt, index, value) == SQLITE_OK;
}

QString ColumnText(sqlite3_stmt *stmt, int column)
{
    const void *data = sqlite3_column_text16(stmt, column);
    return FromUtf16Bytes(data, sqlite3_column_bytes16(stmt, column));
}

qint64 ColumnInt(sqlite3_stmt *stmt, int column)
{
    return sqlite3_column_int64(stmt, column);
}

double ColumnDouble(sqlite3_stmt *stmt, int column)
{
    return sqlite3_column_double(stmt, column);
}

} // namespace dd
