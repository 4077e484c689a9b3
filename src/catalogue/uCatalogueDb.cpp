#include "uCatalogueDb.h"

#include <QDebug>
#include <QFileInfo>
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

int CompareNoWideCase(const QString &a, const QString &b)
{
    const int result = QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

void LogSqlError(const char *operation, const std::exception &error)
{
    qWarning().noquote() << "catalogue:" << operation << "failed:" << error.what();
}

std::shared_ptr<TSqliteDatabase> OpenCatalogue(const QString &fileName)
{
    try {
        // An absolute path, so that SQLite never reads a name beginning with
        // "file:" as a URI.
        auto db = std::make_shared<TSqliteDatabase>(QFileInfo(fileName).absoluteFilePath());
        // The encoding only takes effect on a new, empty database.  The
        // write-ahead log keeps every committed row intact when the process is
        // killed, without paying a disk flush for every stored file.  Emptying
        // or filtering the list rewrites one page per listed row (rows carry
        // the whole exiftool listing); a cache of up to 128 MB holds those
        // pages until the commit instead of spilling them to the log half-way.
        // A catalogue that cannot take them (a read-only file) is still read.
        try {
            db->Exec("PRAGMA encoding = 'UTF-16le';"
                     "PRAGMA journal_mode = WAL;"
                     "PRAGMA synchronous = NORMAL;"
                     "PRAGMA cache_size = -131072;");
        } catch (const TSqliteError &error) {
            LogSqlError(qPrintable(QStringLiteral("setting up ") + fileName), error);
        }
        const int rc = sqlite3_create_collation_v2(db->Handle(), "NOWIDECASE", SQLITE_UTF16LE, nullptr,
                                                   NoWideCaseCollation, nullptr);
        if (rc != SQLITE_OK)
            db->Throw(rc, "NOWIDECASE");
        return db;
    } catch (const TSqliteError &error) {
        LogSqlError(qPrintable(QStringLiteral("opening ") + fileName), error);
        return nullptr;
    }
}

bool RegisterWideUpper(TSqliteDatabase &db)
{
    return sqlite3_create_function_v2(db.Handle(), "wideupper", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                      WideUpperFunction, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace dd
