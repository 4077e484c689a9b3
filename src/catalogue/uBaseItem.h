#pragma once
// Record classes over the table model: one object holds one row.  Every
// operation prepares, uses and finalizes its own statement within the call,
// so records may be used from the scanning worker and the main thread at once.
// Operations on a record whose table is not bound to a connection do nothing
// and answer false.

#include <QString>
#include <QStringList>

struct sqlite3_stmt;

namespace dd {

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

    // Binds parameters 1.. of an INSERT or UPDATE generated from the table;
    // true when every bind of this class succeeded.  Derived classes call the
    // inherited one first, then bind their own columns.
    virtual bool BindValues(sqlite3_stmt *stmt);
    // Fills the fields from the current row of a SELECT * statement.
    virtual void ReadRow(sqlite3_stmt *stmt);
    // True when every field equals the same column of the current row.
    virtual bool SameRow(sqlite3_stmt *stmt) const;
    virtual bool Update();
    virtual bool Insert();
    virtual bool Delete();
    virtual void Clear();
    virtual QString DisplayText() const;
    virtual bool HasCaption() const { return false; }

    bool Reload();
    bool FindByCaption();
    void ReadFrom(TTableSource &source);

protected:
    // Caption is declared by TBaseCaption; FindByCaption reaches it through here.
    virtual QString *CaptionField() { return nullptr; }
};

class TBaseCaption : public TBaseItem {
public:
    using TBaseItem::TBaseItem;
    QString Caption;

    bool BindValues(sqlite3_stmt *stmt) override;
    void ReadRow(sqlite3_stmt *stmt) override;
    bool SameRow(sqlite3_stmt *stmt) const override;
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
