#pragma once
// Record classes over the table model: one object holds one row.  Every
// operation prepares, uses and finalizes its own statement within the call,
// so records may be used from the scanning worker and the main thread at once.
// Operations on a record whose table is not bound to a connection do nothing
// and answer false.

#include <QString>
#include <QStringList>

namespace dd {

class TRowReader;
class TSqliteStatement;
class TTable;
class TTableSource;

class TBaseItem {
public:
    explicit TBaseItem(TTable *table = nullptr);
    virtual ~TBaseItem() = default;

    TTable *Table = nullptr;
    int Numero = 0;
    double DateCatalogue = 0;
    double DateModify = 0;
    QStringList Comments;

    // Binds the parameters of an INSERT or UPDATE generated from the table,
    // each field to the parameter of its column; true when every column of
    // this class is in the table.  Throws TSqliteError when SQLite refuses a
    // value.  Derived classes call the inherited one first, then bind their
    // own columns.
    virtual bool BindValues(TSqliteStatement &stmt);
    // Fills the fields from the current row of a SELECT * statement, each
    // from the column of its name.
    virtual void ReadRow(const TRowReader &row);
    // True when every field equals its column of the current row.
    virtual bool SameRow(const TRowReader &row) const;
    virtual bool Update();
    virtual bool Insert();
    virtual bool Delete();
    virtual void Clear();
    virtual QString DisplayText() const;
    virtual bool HasCaption() const { return false; }

    bool Reload();
    // Trims Caption, then finds the row whose Caption is exactly it (letter
    // case included: file names are case-sensitive) and reloads every field
    // from it.  False, fields unchanged, when no row has it.
    bool FindByCaption();
    // The same without trimming: a file's identity is its exact path, which
    // may end with a blank.
    bool FindByExactCaption();
    void ReadFrom(TTableSource &source);

protected:
    // Caption is declared by TBaseCaption; FindByCaption reaches it through here.
    virtual QString *CaptionField() { return nullptr; }
    // Binds value to the parameter of the table's column named column; false
    // when the table has no such column.
    bool BindColumn(TSqliteStatement &stmt, const char *column, qint64 value) const;
    bool BindColumn(TSqliteStatement &stmt, const char *column, int value) const
    {
        return BindColumn(stmt, column, qint64(value));
    }
    bool BindColumn(TSqliteStatement &stmt, const char *column, double value) const;
    bool BindColumn(TSqliteStatement &stmt, const char *column, const QString &value) const;

private:
    int ParameterOf(const char *column) const;
};

class TBaseCaption : public TBaseItem {
public:
    using TBaseItem::TBaseItem;
    QString Caption;

    bool BindValues(TSqliteStatement &stmt) override;
    void ReadRow(const TRowReader &row) override;
    bool SameRow(const TRowReader &row) const override;
    void Clear() override;
    QString DisplayText() const override { return Caption; }
    bool HasCaption() const override { return true; }

protected:
    QString *CaptionField() override { return &Caption; }
};

class TCaption : public TBaseCaption {
public:
    using TBaseCaption::TBaseCaption;
};

// Text-line fields are stored as their text with CR LF after every line.
QString LinesToText(const QStringList &lines);
// Splits on CR LF, LF or CR; no empty last line for a final line break.
QStringList TextToLines(const QString &text);

} // namespace dd
