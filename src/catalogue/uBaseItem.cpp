#include "uBaseItem.h"

#include "uCatalogueDates.h"
#include "uCatalogueDb.h"
#include "uTable.h"
#include "uTableSource.h"

#include <sqlite3.h>

namespace dd {

QString LinesToText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QStringList TextToLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

TBaseItem::TBaseItem(TTable *table)
    : Table(table)
{
}

bool TBaseItem::BindValues(sqlite3_stmt *stmt)
{
    bool ok = BindDouble(stmt, 1, DateCatalogue);
    ok = BindDouble(stmt, 2, CatalogueNow()) && ok;
    ok = BindText(stmt, 3, LinesToText(Comments)) && ok;
    return ok;
}

void TBaseItem::ReadRow(sqlite3_stmt *stmt)
{
    Numero = int(ColumnInt(stmt, 0));
    DateCatalogue = ColumnDouble(stmt, 1);
    DateModify = ColumnDouble(stmt, 2);
    Comments = TextToLines(ColumnText(stmt, 3));
}

bool TBaseItem::SameRow(sqlite3_stmt *stmt) const
{
    return Numero == ColumnInt(stmt, 0) && DateCatalogue == ColumnDouble(stmt, 1)
        && DateModify == ColumnDouble(stmt, 2) && LinesToText(Comments) == ColumnText(stmt, 3);
}

bool TBaseItem::Insert()
{
    const auto db = Table ? Table->Db() : nullptr;
    if (!db)
        return false;
    DateCatalogue = CatalogueNow();
    DateModify = DateCatalogue;
    TStatement stmt = db->Prepare(QStringLiteral("INSERT INTO ") + Table->TableName() + QLatin1Char(' ')
                                  + Table->InsertClause());
    if (!stmt || !BindValues(stmt.get()))
        return false;
    // The connection is shared with another thread: hold its lock across the
    // step and the row-id read, so the id is this statement's and not that of
    // an insert the other thread made in between.
    sqlite3_mutex *lock = sqlite3_db_mutex(db->Handle());
    sqlite3_mutex_enter(lock);
    const int rc = sqlite3_step(stmt.get());
    const qint64 rowId = sqlite3_last_insert_rowid(db->Handle());
    sqlite3_mutex_leave(lock);
    if (rc != SQLITE_DONE) {
        qWarning("catalogue: insert failed: %s", qPrintable(db->LastError()));
        return false;
    }
    Numero = int(rowId);
    return true;
}

bool TBaseItem::Update()
{
    const auto db = Table ? Table->Db() : nullptr;
    if (!db)
        return false;
    const QString numero = QString::number(Numero);
    if (TStatement read = db->Prepare(QStringLiteral("SELECT Datecatalogue FROM ") + Table->TableName()
                                      + QStringLiteral(" WHERE numero=") + numero)) {
        if (sqlite3_step(read.get()) == SQLITE_ROW)
            DateCatalogue = ColumnDouble(read.get(), 0);
    }
    DateModify = CatalogueNow();
    TStatement stmt = db->Prepare(QStringLiteral("UPDATE ") + Table->TableName() + QStringLiteral(" SET")
                                  + Table->UpdateClause() + QStringLiteral(" WHERE numero=") + numero);
    if (!stmt || !BindValues(stmt.get()))
        return false;
    if (sqlite3_step(stmt.get()) != SQLITE_DONE) {
        qWarning("catalogue: update failed: %s", qPrintable(db->LastError()));
        return false;
    }
    return true;
}

bool TBaseItem::Reload()
{
    const auto db = Table ? Table->Db() : nullptr;
    if (!db)
        return false;
    TStatement stmt = db->Prepare(QStringLiteral("SELECT * FROM ") + Table->TableName()
                                  + QStringLiteral(" WHERE numero= ") + QString::number(Numero));
    if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW)
        return false;
    ReadRow(stmt.get());
    return true;
}

bool TBaseItem::FindByCaption()
{
    QString *caption = CaptionField();
    const auto db = Table ? Table->Db() : nullptr;
    if (!db || !caption)
        return false;
    *caption = caption->trimmed();
    TStatement stmt = db->Prepare(QStringLiteral("SELECT numero FROM ") + Table->TableName()
                                  + QStringLiteral(" WHERE trim(Caption)= ? COLLATE NOWIDECASE"));
    if (!stmt || !BindText(stmt.get(), 1, *caption) || sqlite3_step(stmt.get()) != SQLITE_ROW)
        return false;
    Numero = int(ColumnInt(stmt.get(), 0));
    stmt.reset();
    return Reload();
}

bool TBaseItem::Delete()
{
    const auto db = Table ? Table->Db() : nullptr;
    if (!db)
        return false;
    return db->RunScript(QStringLiteral("DELETE FROM ") + Table->TableName() + QStringLiteral(" WHERE numero= ")
                         + QString::number(Numero));
}

void TBaseItem::Clear()
{
    Numero = 0;
    DateCatalogue = 0;
    DateModify = 0;
    Comments.clear();
}

QString TBaseItem::DisplayText() const
{
    return QString::number(Numero);
}

void TBaseItem::ReadFrom(TTableSource &source)
{
    if (sqlite3_stmt *stmt = source.CurrentStatement())
        ReadRow(stmt);
}

bool TBaseCaption::BindValues(sqlite3_stmt *stmt)
{
    const bool ok = TBaseItem::BindValues(stmt);
    return BindText(stmt, 4, Caption) && ok;
}

void TBaseCaption::ReadRow(sqlite3_stmt *stmt)
{
    TBaseItem::ReadRow(stmt);
    Caption = ColumnText(stmt, 4);
}

bool TBaseCaption::SameRow(sqlite3_stmt *stmt) const
{
    return TBaseItem::SameRow(stmt) && Caption == ColumnText(stmt, 4);
}

void TBaseCaption::Clear()
{
    TBaseItem::Clear();
    Caption.clear();
}

} // namespace dd
