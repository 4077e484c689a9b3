/*
 * Maps a catalogue row to a record object and back. LinesToText and TextToLines convert the
 * Comments list to and from one CRLF-separated text. TBaseItem keeps the key and the dates and
 * runs insert, update, reload, find and delete on its table through ContainSqlErrors; TBaseCaption
 * adds the Caption column. Each subclass extends BindValues, ReadRow, SameRow and Clear by calling
 * the base first. Every database method returns false without acting when there is no table or no
 * connection.
 */
#include "uBaseItem.h"

#include "uCatalogueDates.h"
#include "uCatalogueDb.h"
#include "uRowReader.h"
#include "uTable.h"
#include "uTableSource.h"

namespace dd {

// Every line, the last one included, ends with CRLF; an empty list gives an empty text.
QString LinesToText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// Splits at CR, LF or CRLF, counting a CRLF pair once, and a final terminator adds no empty line,
// so lines free of CR and LF survive a trip through LinesToText. Example: "a\r\nb\n" gives a and
// b; "a\n\nb" gives a, an empty line and b.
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

int TBaseItem::ParameterOf(const char *column) const
{
    // Parameter k binds column k of the generated INSERT and UPDATE; the key
    // (column 0) has none.
    const int index = Table ? Table->Columns().IndexOf(column) : -1;
    // The key column (index 0) and any index below 0 give -1, which makes BindColumn return false
    // without binding.
    return index > 0 ? index : -1;
}

bool TBaseItem::BindColumn(TSqliteStatement &stmt, const char *column, qint64 value) const
{
    const int parameter = ParameterOf(column);
    if (parameter < 0)
        return false;
    stmt.Bind(parameter, std::int64_t(value));
    return true;
}

bool TBaseItem::BindColumn(TSqliteStatement &stmt, const char *column, double value) const
{
    const int parameter = ParameterOf(column);
    if (parameter < 0)
        return false;
    stmt.Bind(parameter, value);
    return true;
}

bool TBaseItem::BindColumn(TSqliteStatement &stmt, const char *column, const QString &value) const
{
    const int parameter = ParameterOf(column);
    if (parameter < 0)
        return false;
    stmt.Bind(parameter, value);
    return true;
}

bool TBaseItem::BindValues(TSqliteStatement &stmt)
{
    // Each bind is attempted even after one fails, because `&& ok` comes last. DateModify is bound
    // from the current time, not from the field.
    bool ok = BindColumn(stmt, "DateCatalogue", DateCatalogue);
    ok = BindColumn(stmt, "DateModify", CatalogueNow()) && ok;
    ok = BindColumn(stmt, "Comments", LinesToText(Comments)) && ok;
    return ok;
}

void TBaseItem::ReadRow(const TRowReader &row)
{
    Numero = int(row.Int("Numero"));
    DateCatalogue = row.Double("DateCatalogue");
    DateModify = row.Double("DateModify");
    Comments = TextToLines(row.Text("Comments"));
}

bool TBaseItem::SameRow(const TRowReader &row) const
{
    // The dates are compared exactly with ==, and Comments in their CRLF text form.
    return Numero == row.Int("Numero") && DateCatalogue == row.Double("DateCatalogue")
        && DateModify == row.Double("DateModify") && LinesToText(Comments) == row.Text("Comments");
}

bool TBaseItem::Insert()
{
    const auto db = Table ? Table->Db() : nullptr;
    if (!db)
        return false;
    // Both fields take the same moment, although BindValues binds a fresh time for DateModify.
    DateCatalogue = CatalogueNow();
    DateModify = DateCatalogue;
    return ContainSqlErrors("insert", [&] {
        // The connection is shared with another thread: the new key comes
        // back from the statement itself, so it is this row's and not that of
        // an insert the other thread made in between.
        TSqliteStatement stmt(*db, Sql(QStringLiteral("INSERT INTO ") + Table->TableName() + QLatin1Char(' ')
                                       + Table->InsertClause() + QStringLiteral(" RETURNING Numero"))
                                       .constData());
        // Step yields the RETURNING row; Numero changes only after Exec has run, so a failure
        // leaves the old key.
        if (!BindValues(stmt) || !stmt.Step())
            return false;
        const int numero = stmt.ColumnInt(0);
        stmt.Exec();
        Numero = numero;
        return true;
    });
}

bool TBaseItem::Update()
{
    const auto db = Table ? Table->Db() : nullptr;
    if (!db)
        return false;
    const QString numero = QString::number(Numero);
    return ContainSqlErrors("update", [&] {
        // Reads back the stored catalogue date so the update keeps it; if no row has this key, the
        // field is left as it was and the update matches nothing.
        TSqliteStatement read(*db, Sql(QStringLiteral("SELECT Datecatalogue FROM ") + Table->TableName()
                                       + QStringLiteral(" WHERE numero=") + numero)
                                       .constData());
        if (read.Step())
            DateCatalogue = read.ColumnDouble(0);
        DateModify = CatalogueNow();
        TSqliteStatement stmt(*db, Sql(QStringLiteral("UPDATE ") + Table->TableName() + QStringLiteral(" SET")
                                       + Table->UpdateClause() + QStringLiteral(" WHERE numero=") + numero)
                                       .constData());
        if (!BindValues(stmt))
            return false;
        stmt.Exec();
        return true;
    });
}

bool TBaseItem::Reload()
{
    const auto db = Table ? Table->Db() : nullptr;
    if (!db)
        return false;
    return ContainSqlErrors("reload", [&] {
        TSqliteStatement stmt(*db, Sql(QStringLiteral("SELECT * FROM ") + Table->TableName()
                                       + QStringLiteral(" WHERE numero= ") + QString::number(Numero))
                                       .constData());
        // With no row for Numero, the fields are left unchanged.
        if (!stmt.Step())
            return false;
        ReadRow(TRowReader(stmt));
        return true;
    });
}

bool TBaseItem::FindByCaption()
{
    // The trim is written back, so the object keeps the trimmed caption.
    if (QString *caption = CaptionField())
        *caption = caption->trimmed();
    return FindByExactCaption();
}

bool TBaseItem::FindByExactCaption()
{
    const QString *caption = CaptionField();
    const auto db = Table ? Table->Db() : nullptr;
    if (!db || !caption)
        return false;
    const bool found = ContainSqlErrors("finding a caption", [&] {
        // Binary comparison, served by the catalogue's exact-path index.
        TSqliteStatement stmt(*db, Sql(QStringLiteral("SELECT numero FROM ") + Table->TableName()
                                       + QStringLiteral(" WHERE Caption = ? COLLATE BINARY"))
                                       .constData());
        stmt.Bind(1, *caption);
        if (!stmt.Step())
            return false;
        // Only the first matching row is used; Numero stays changed even if the Reload below
        // fails.
        Numero = stmt.ColumnInt(0);
        return true;
    });
    return found && Reload();
}

bool TBaseItem::Delete()
{
    const auto db = Table ? Table->Db() : nullptr;
    if (!db)
        return false;
    // Returns true once the statement has run, whether or not a row matched.
    return ContainSqlErrors("delete", [&] {
        db->Exec(Sql(QStringLiteral("DELETE FROM ") + Table->TableName() + QStringLiteral(" WHERE numero= ")
                     + QString::number(Numero))
                     .constData());
        return true;
    });
}

void TBaseItem::Clear()
{
    // A cleared item has key 0.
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
    // Without a current row, the fields are left as they are.
    if (const TRowReader *row = source.CurrentRow())
        ReadRow(*row);
}

bool TBaseCaption::BindValues(TSqliteStatement &stmt)
{
    const bool ok = TBaseItem::BindValues(stmt);
    // The base columns are bound first and then Caption, and every bind is attempted.
    return BindColumn(stmt, "Caption", Caption) && ok;
}

void TBaseCaption::ReadRow(const TRowReader &row)
{
    TBaseItem::ReadRow(row);
    Caption = row.Text("Caption");
}

bool TBaseCaption::SameRow(const TRowReader &row) const
{
    return TBaseItem::SameRow(row) && Caption == row.Text("Caption");
}

void TBaseCaption::Clear()
{
    TBaseItem::Clear();
    Caption.clear();
}

} // namespace dd
