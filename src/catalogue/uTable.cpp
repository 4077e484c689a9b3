/*
 * Builds column lists by copying a parent list and appending to it, and turns a table's list into
 * the SQL texts used to create, insert and update rows. Every clause skips column 0, which is
 * always written as the Numero key. CreateTable runs the DDL, then binds the connection. SetDb and
 * Db share that binding under a mutex.
 */
#include "uTable.h"

#include "uCatalogueDb.h"


namespace dd {

TGridColumnsList::TGridColumnsList(const TGridColumnsList *source)
{
    if (source)
        m_columns = source->m_columns;
}

void TGridColumnsList::Add(const QString &name, const QString &sqlType, unsigned char flag1,
                           unsigned char flag2, const QString &title)
{
    // An empty title falls back to the column name.
    m_columns.push_back({name, title.isEmpty() ? name : title, sqlType, flag1, flag2});
}

QStringList TGridColumnsList::Names() const
{
    QStringList names;
    for (const TGridColumn &column : m_columns)
        names << column.Name;
    return names;
}

int TGridColumnsList::IndexOf(const char *name) const
{
    const QLatin1StringView wanted(name);
    // Linear search; with duplicate names the first one wins.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Name.compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const TGridColumnsList &BaseColumns()
{
    // Built once, on first call; C++ static initialisation makes concurrent first calls wait for
    // it.
    static const TGridColumnsList list = [] {
        TGridColumnsList l;
        l.Add(QStringLiteral("Numero"), QStringLiteral("int"), 0, 1);
        l.Add(QStringLiteral("DateCatalogue"), QStringLiteral("double"), 0, 1);
        l.Add(QStringLiteral("DateModify"), QStringLiteral("double"), 0, 1);
        l.Add(QStringLiteral("Comments"), QStringLiteral("text"), 0, 1);
        return l;
    }();
    return list;
}

const TGridColumnsList &CaptionColumns()
{
    static const TGridColumnsList list = [] {
        // A copy of the four base columns, so Caption lands at index 4.
        TGridColumnsList l(&BaseColumns());
        l.Add(QStringLiteral("Caption"), QStringLiteral("text"), 1, 0);
        return l;
    }();
    return list;
}

// m_columns is a reference, so the list must outlive the table; the static lists above do.
TTable::TTable(const QString &tableName, const TGridColumnsList &columns)
    : m_tableName(tableName)
    , m_columns(columns)
{
    QString names, marks;
    // Column 0 is assumed to be the key and is written here by hand, whatever its entry in the
    // list says.
    m_createClause = QStringLiteral("(Numero INTEGER PRIMARY KEY AUTOINCREMENT");
    // Starting at 1 skips the key. For Numero, DateCatalogue, DateModify this gives names
    // "DateCatalogue, DateModify", marks "?, ?" and update " DateCatalogue=?, DateModify=?".
    for (int i = 1; i < columns.Count(); ++i) {
        const TGridColumn &column = columns[i];
        if (i > 1) {
            names += QStringLiteral(", ");
            marks += QStringLiteral(", ");
            m_updateClause += QStringLiteral(", ");
        } else {
            // The update clause begins with a space and has no leading comma.
            m_updateClause += QLatin1Char(' ');
        }
        names += column.Name;
        marks += QLatin1Char('?');
        m_updateClause += column.Name + QStringLiteral("=?");
        // Every generated column compares case-insensitively, including the int and double ones.
        m_createClause += QStringLiteral(", ") + column.Name + QLatin1Char(' ') + column.SqlType
            + QStringLiteral(" COLLATE NOCASE");
    }
    m_createClause += QStringLiteral(");");
    m_insertClause = QStringLiteral(" (") + names + QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
}

bool TTable::HasCaptionColumn() const
{
    for (int i = 0; i < m_columns.Count(); ++i)
        if (m_columns[i].Name.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TTable::CreateTable(const std::shared_ptr<TSqliteDatabase> &db)
{
    if (!db)
        return false;
    QString script = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + m_tableName + QLatin1Char(' ') + m_createClause;
    // The script then holds two statements, run by a single Exec call; the index is named
    // x<table>_Caption.
    if (HasCaptionColumn())
        script += QStringLiteral("CREATE INDEX IF NOT EXISTS x") + m_tableName + QStringLiteral("_Caption ON ")
            + m_tableName + QStringLiteral(" (Caption);");
    const bool created = ContainSqlErrors("creating a table", [&] {
        // Rolled back when a statement fails, so the connection is not left in
        // an open transaction.
        TSqliteTransaction transaction(*db);
        db->Exec(Sql(script).constData());
        transaction.Commit();
        return true;
    });
    if (!created)
        return false;
    // Reached only on success, so a failed creation keeps the earlier binding.
    SetDb(db);
    return true;
}

void TTable::SetDb(std::shared_ptr<TSqliteDatabase> db)
{
    std::lock_guard lock(m_dbLock);
    m_db = std::move(db);
}

std::shared_ptr<TSqliteDatabase> TTable::Db() const
{
    std::lock_guard lock(m_dbLock);
    return m_db;
}

} // namespace dd
