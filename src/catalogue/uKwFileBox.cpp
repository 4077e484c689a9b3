/*
 * Implements the file box. The scanning calls stop any running job and hand a new one to the
 * TThreadOpen worker. The worker stores files through CreateItem and AddFile, and it coordinates
 * with the main thread through m_aborting, m_busy and m_reportDepth. The list operations only
 * rewrite the Listed column, and each runs inside ContainSqlErrors. ShowList rebuilds m_source
 * from the database, the table, m_sortOrder and ListedWhere(), then hands it to the view. This
 * makes the order and the filter in use visible.
 */
#include "uKwFileBox.h"

#include "uCatalogueDates.h"
#include "uCatalogueDb.h"
#include "uFileBoxView.h"
#include "uPlayList.h"
#include "uRowReader.h"
#include "uSRFichier.h"
#include "uShell.h"
#include "uTable.h"
#include "uThreadOpen.h"
#include "uVideoFichier.h"

#include <QHash>
#include <QSet>
#include <QDebug>
#include <QRegularExpression>

namespace dd {

TKwFileBox::TKwFileBox(QObject *owner)
    : TKwActionComponent(owner)
    , m_itemClass(&TVideoFichier::Create)
    , m_tableName(QStringLiteral("VideoFichiers"))
{
    // The worker is created with the box as its owner, so it can call BeginJob, EndJob, RunReport
    // and AddFile on it.
    m_worker = std::make_unique<TThreadOpen>(this);
}

TKwFileBox::~TKwFileBox()
{
    // The job is stopped before the worker is destroyed, so the worker is not destroyed while it
    // is still running a job that uses this box.
    StopScan();
    m_worker.reset();
}

void TKwFileBox::SetInitialDir(const QString &folder)
{
    m_initialDir = folder;
    // For example, "/media/v" becomes "/media/v/". An empty folder stays empty, rather than
    // becoming "/".
    if (!m_initialDir.isEmpty() && !m_initialDir.endsWith(QLatin1Char('/')))
        m_initialDir += QLatin1Char('/');
}

void TKwFileBox::SetDatabase(std::shared_ptr<TSqliteDatabase> db)
{
    m_db = std::move(db);
}

std::shared_ptr<TSqliteDatabase> TKwFileBox::Database() const
{
    return m_db;
}

void TKwFileBox::SetBlocsFrame(IFileBoxView *view)
{
    m_view = view;
    if (m_view)
        m_view->SetDragFiles([this](const QList<int> &numeros) {
            QStringList files;
            GetDragFiles(numeros, files);
            return files;
        });
    // ShowList runs even for a null view, so that m_source is set up again for the current
    // database.
    ShowList();
}

// --- scanning

void TKwFileBox::StartJob(quint8 job, const QStringList &paths)
{
    // Inside a report handler, StopScan only sets m_aborting. Resume then hands over a new job
    // while the old one is still winding down, and EndJob(true) keeps m_busy set for that job.
    StopScan();
    m_worker->Resume(job, paths);
}

void TKwFileBox::OpenFiles(const QStringList &paths)
{
    StartJob(TThreadOpen::JobFiles, paths);
}

void TKwFileBox::OpenFolder(const QString &folder)
{
    StartJob(TThreadOpen::JobFolder, {folder});
}

void TKwFileBox::OpenPlayList(const QString &fileName)
{
    StartJob(TThreadOpen::JobPlayList, {fileName});
}

void TKwFileBox::OpenAll()
{
    StartJob(TThreadOpen::JobAll, {});
}

void TKwFileBox::PasteFiles()
{
    StartJob(TThreadOpen::JobPaste, {});
}

void TKwFileBox::PasteNames(const QStringList &names)
{
    // Unlike PasteFiles, an empty list does not fall back to the clipboard. It does nothing.
    if (!names.isEmpty())
        StartJob(TThreadOpen::JobPaste, names);
}

void TKwFileBox::StopScan()
{
    if (!m_worker)
        return;
    // The abort is recorded before the depth test, so a stop asked from inside a report handler
    // still reaches the worker.
    m_aborting = true;
    // Waiting here would wait on a worker that is itself blocked on the running handler.
    if (m_reportDepth > 0)
        return;
    // The worker's reports run here while it winds down.
    m_worker->WaitForJobEnd();
}

void TKwFileBox::BeginJob()
{
    m_aborting = false;
    m_busy = true;
}

void TKwFileBox::EndJob(bool anotherPending)
{
    m_aborting = false;
    // A job handed over while this one ran keeps Busy() true. This lets StopScan go on waiting for
    // that next job.
    m_busy = anotherPending;
}

void TKwFileBox::RunReport(const std::function<void()> &report)
{
    ++m_reportDepth;
    // The guard lowers the depth even when report throws. Otherwise every later StopScan would
    // only ask the worker to stop and never wait.
    struct TLeave {
        int &depth;
        ~TLeave() { --depth; }
    } leave{m_reportDepth};
    report();
}

std::unique_ptr<TSRFichier> TKwFileBox::CreateItem(const QString &path)
{
    if (!m_itemClass)
        return nullptr;
    std::unique_ptr<TSRFichier> record = m_itemClass();
    TDirEntry entry;
    // When the entry cannot be read, Caption stays empty. AddFile and NeedsMetadata take that
    // empty Caption to mean the file is gone.
    if (ReadDirEntry(path, entry)) {
        record->Caption = path;
        record->FileModifyDate = FileTimeToCatalogue(entry.LastWrite.Seconds, entry.LastWrite.Nanoseconds);
    }
    return record;
}

TAddResult TKwFileBox::AddFile(TSRFichier *record)
{
    // BeforeLister is consulted only when it is set. It runs before the vanished test, so it also
    // sees records that have an empty Caption.
    if (!record || (BeforeLister && !BeforeLister(record)))
        return TAddResult::Refused;
    // A file that is gone by now (or never was: CreateItem leaves the caption
    // empty then) is not stored, neither as a new row nor listed again.
    if (record->Caption.isEmpty())
        return TAddResult::Vanished;
    // The lookup reloads the stored row, the stored file time included;
    // whether the file changed is judged on the time the disk has now.
    const double diskModifyDate = record->FileModifyDate;
    bool stored;
    // The lookup overwrites the fields with the stored row. The disk time saved above is put back
    // before the comparison, so CompareModifyDate weighs the disk against the stored row.
    if (record->FindByExactCaption()) {
        const double storedModifyDate = record->FileModifyDate;
        record->FileModifyDate = diskModifyDate;
        const int compared = record->CompareModifyDate();
        // Results 0 and 1 reload the file, the same test NeedsMetadata uses. Any other result
        // restores the stored time, so Update writes the row back with the date it already had.
        if (compared == 0 || compared == 1) {
            if (!record->LoadFromFile(record->Caption))
                return TAddResult::Vanished;
        } else {
            record->FileModifyDate = storedModifyDate;
        }
        // Listed is set after any reload, so a record that LoadFromFile rewrote is still listed.
        record->Listed = 1;
        stored = record->Update();
    } else {
        // A new file that cannot be loaded is not inserted at all, so no half-filled row is left
        // behind.
        if (!record->LoadFromFile(record->Caption))
            return TAddResult::Vanished;
        record->Listed = 1;
        stored = record->Insert();
    }
    return stored ? TAddResult::Stored : TAddResult::Failed;
}

bool TKwFileBox::NeedsMetadata(const QString &path)
{
    const std::unique_ptr<TSRFichier> record = CreateItem(path);
    if (!record || record->Caption.isEmpty() || !record->ReadsMetadata())
        return false;
    // The test runs on a fresh record from CreateItem, which carries the disk time. It uses the
    // same comparison and the same two results as AddFile.
    const int compared = record->CompareModifyDate();
    return compared == 0 || compared == 1;
}

// --- list operations

QString EscapeLike(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // For example, 50%_a\b becomes 50\%\_a\\b.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

bool TKwFileBox::RunSql(const char *operation, const QString &sql) const
{
    if (!m_db)
        return false;
    return ContainSqlErrors(operation, [&] {
        m_db->Exec(Sql(sql).constData());
        return true;
    });
}

bool TKwFileBox::Filtering() const
{
    // When no filter action exists, filtering is off.
    return caFiltrer && caFiltrer->Checked();
}

QString TKwFileBox::ListedWhere() const
{
    // A condition made only of blanks counts as none. With the filter on and a condition of
    // "Size>0", the result is "Listed=1 and Size>0".
    if (Filtering() && !m_filterCondition.trimmed().isEmpty())
        return QStringLiteral("Listed=1 and ") + m_filterCondition;
    return QStringLiteral("Listed=1");
}

bool TKwFileBox::EmptyList()
{
    const bool emptied = UnlistAll();
    // The selection is cleared when unlisting succeeded. It is also cleared when there is no
    // database, since then no list rows exist.
    if (m_view && (emptied || !m_db))
        m_view->ClearSelection();
    // Listeners are told even when the SQL failed, so a displayed count is refreshed either way.
    if (OnListCountChange)
        OnListCountChange();
    return emptied;
}

bool TKwFileBox::UnlistAll()
{
    return RunSql("emptying the list",
                  QStringLiteral("UPDATE ") + m_tableName + QStringLiteral("  SET Listed=0 WHERE   Listed=1"));
}

bool TKwFileBox::ClearSelected()
{
    // With a database but no view, no row is touched and the answer is still true.
    bool removed = m_db != nullptr;
    if (m_db && m_view) {
        const QList<int> numeros = m_view->SelectedNumeros();
        removed = ContainSqlErrors("removing the selected files", [&] {
            // All or nothing: a failure leaves the list and the selection.
            TSqliteTransaction transaction(*m_db);
            // The statement is prepared once. Each numero is bound, run and reset, so the next
            // binding starts clean.
            TSqliteStatement stmt(*m_db, Sql(QStringLiteral("UPDATE ") + m_tableName
                                             + QStringLiteral("  SET Listed=0 WHERE   numero=?"))
                                             .constData());
            for (int numero : numeros) {
                stmt.Bind(1, numero);
                stmt.Exec();
                stmt.Reset();
            }
            // This is reached only after every selected row was updated.
            transaction.Commit();
            return true;
        });
    }
    if (m_view && (removed || !m_db))
        m_view->ClearSelection();
    if (OnListCountChange)
        OnListCountChange();
    return removed;
}

bool TKwFileBox::ClearBase()
{
    const bool cleared = RunSql("emptying the catalogue", QStringLiteral("DELETE FROM ") + m_tableName);
    // EmptyList runs first and always, even when the delete failed. The answer is true only when
    // both succeeded.
    return EmptyList() && cleared;
}

bool TKwFileBox::RecallFolder(const QString &folder)
{
    if (OnOpenStart)
        OnOpenStart();
    // Stored folders end with "/": the folder itself and the ones below it,
    // not a sibling whose name merely starts the same way.  A folder is a
    // path: compared exactly, letter case included, and no character of it
    // is a wildcard.
    QString prefix = folder;
    // "/v/a" becomes "/v/a/". That prefix matches the folders "/v/a/" and "/v/a/b/" but not
    // "/v/ab/". An empty folder gives an empty prefix, and substr(Folder, 1, 0) = '' holds for
    // every non-null Folder, so every row is listed again.
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    bool recalled = false;
    if (m_db) {
        recalled = ContainSqlErrors("recalling a folder", [&] {
            // ?1 is used twice and bound once. substr with BINARY collation compares the bytes
            // exactly, which LIKE would not.
            TSqliteStatement stmt(*m_db, Sql(QStringLiteral("UPDATE ") + m_tableName
                                             + QStringLiteral(" SET Listed=1 WHERE substr(Folder, 1, length(?1)) = "
                                                              "?1 COLLATE BINARY"))
                                             .constData());
            stmt.Bind(1, prefix);
            stmt.Exec();
            return true;
        });
    }
    if (OnOpenEnd)
        OnOpenEnd();
    if (OnListCountChange)
        OnListCountChange();
    return recalled;
}

bool TKwFileBox::FilterCaptions(const QString &text)
{
    if (OnOpenStart)
        OnOpenStart();
    bool filtered = false;
    if (m_db) {
        // Emptying and refilling the list is one transaction: a row listed
        // before and after is written once, and an interrupted filter leaves
        // the previous list rather than an empty one.
        filtered = ContainSqlErrors("filtering the list", [&] {
            TSqliteTransaction transaction(*m_db);
            // Every listed row is unlisted first, whatever the filter condition. The statement
            // below then lists only the rows whose caption matches.
            m_db->Exec(Sql(QStringLiteral("UPDATE ") + m_tableName + QStringLiteral("  SET Listed=0 WHERE   Listed=1"))
                           .constData());
            TSqliteStatement stmt(*m_db, Sql(QStringLiteral("UPDATE ") + m_tableName
                                             + QStringLiteral(" SET Listed=1 WHERE wideupper(Caption) LIKE ? "
                                                              "ESCAPE '\\'"))
                                             .constData());
            // Both sides are upper-cased. The text a_b gives the pattern %A\_B%, in which the
            // underscore is literal. An empty text gives %%, which lists every row whose Caption
            // is not null.
            stmt.Bind(1, QLatin1Char('%') + EscapeLike(text.toUpper()) + QLatin1Char('%'));
            stmt.Exec();
            transaction.Commit();
            return true;
        });
    }
    // Reported as emptying the list and then filling it were.
    if (filtered && m_view)
        m_view->ClearSelection();
    if (OnListCountChange)
        OnListCountChange();
    // OnOpenEnd falls between the two count reports, as it would between an emptying and a refill.
    if (OnOpenEnd)
        OnOpenEnd();
    if (OnListCountChange)
        OnListCountChange();
    return filtered;
}

void TKwFileBox::ShowList()
{
    // The source is closed before it is set up, so the view never pages through a query built for
    // the previous order or filter.
    m_source.Close();
    m_source.Setup(m_db, m_tableName, m_sortOrder, ListedWhere());
    if (m_view)
        m_view->SetSource(&m_source);
}

bool TKwFileBox::ApplySort(const QString &order)
{
    // Only column names of the table and ASC or DESC reach the SQL text.
    QStringList columns;
    // Without an item class or a table, columns stays empty and every order is refused.
    if (m_itemClass)
        if (std::unique_ptr<TSRFichier> probe = m_itemClass(); probe && probe->Table)
            columns = probe->Table->Columns().Names();
    // For example, " name desc , Size" is accepted as "name DESC, Size", provided both are
    // columns. Column names are matched case-blind but kept as typed.
    static const QRegularExpression item(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)(?:\\s+(ASC|DESC))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QStringList parts = order.split(QLatin1Char(','));
    QStringList accepted;
    for (const QString &part : parts) {
        const QRegularExpressionMatch match = item.match(part);
        // One bad part refuses the whole order. An empty order splits into one empty part, which
        // fails the pattern.
        if (!match.hasMatch() || !columns.contains(match.captured(1), Qt::CaseInsensitive)) {
            qWarning() << "file box: sort order refused, the previous one is kept:" << order;
            return false;
        }
        accepted << (match.captured(2).isEmpty() ? match.captured(1)
                                                 : match.captured(1) + QLatin1Char(' ') + match.captured(2).toUpper());
    }
    m_sortOrder = accepted.join(QStringLiteral(", "));
    ShowList();
    return true;
}

int TKwFileBox::ListedCount() const
{
    if (!m_db)
        return 0;
    return ContainSqlErrors("counting the list", [&] {
        TSqliteStatement stmt(*m_db, Sql(QStringLiteral("SELECT count(*) From ") + m_tableName
                                         + QStringLiteral(" WHERE ") + ListedWhere())
                                         .constData());
        return stmt.Step() ? stmt.ColumnInt(0) : 0;
    });
}

std::unique_ptr<TSRFichier> TKwFileBox::ItemAt(int index) const
{
    if (!m_db || !m_itemClass || index < 0)
        return nullptr;
    return ContainSqlErrors("reading a listed file", [&]() -> std::unique_ptr<TSRFichier> {
        // Each call runs its own query. An index past the end finds no row and gives null.
        TSqliteStatement stmt(*m_db, Sql(QStringLiteral("SELECT * FROM ") + m_tableName + QStringLiteral(" WHERE ")
                                         + ListedWhere() + QStringLiteral(" ORDER BY ") + m_sortOrder
                                         + QStringLiteral(" LIMIT 1 OFFSET ") + QString::number(index))
                                         .constData());
        if (!stmt.Step())
            return nullptr;
        std::unique_ptr<TSRFichier> record = m_itemClass();
        record->ReadRow(TRowReader(stmt));
        return record;
    });
}

void TKwFileBox::GetListedCaptions(QStringList &captions) const
{
    // The list is cleared before the database test, so with no database the caller gets an empty
    // list.
    captions.clear();
    if (!m_db)
        return;
    ContainSqlErrors("listing the captions", [&] {
        TSqliteStatement stmt(*m_db, Sql(QStringLiteral("SELECT * From ") + m_tableName + QStringLiteral(" WHERE ")
                                         + ListedWhere() + QStringLiteral(" ORDER BY ") + m_sortOrder)
                                         .constData());
        const TRowReader row(stmt);
        while (stmt.Step())
            captions << row.Text("Caption");
        return true;
    });
}

void TKwFileBox::GetDragFiles(const QList<int> &numeros, QStringList &files) const
{
    // This returns before files is cleared, so empty numeros leave the caller's list as it was.
    if (numeros.isEmpty())
        return;
    files.clear();
    if (!m_db)
        return;
    // Beyond a few hundred rows one pass over the captions' index beats a
    // lookup of each row in the table, whose rows carry the whole exiftool
    // listing (selecting all of 100,000 rows: a tenth of the time).
    constexpr qsizetype kLookupLimit = 256;
    if (numeros.size() > kLookupLimit) {
        ContainSqlErrors("reading the dragged files", [&] {
            // The output walks numeros rather than the set, so the given order holds and a numero
            // listed twice gives its caption twice.
            const QSet<int> wanted(numeros.cbegin(), numeros.cend());
            QHash<int, QString> found;
            found.reserve(wanted.size());
            // The planner reads the pairs from an index on Caption.
            TSqliteStatement stmt(*m_db, Sql(QStringLiteral("SELECT Numero, Caption FROM ") + m_tableName).constData());
            while (stmt.Step()) {
                const int numero = stmt.ColumnInt(0);
                if (wanted.contains(numero))
                    found.insert(numero, stmt.ColumnText(1));
            }
            for (int numero : numeros)
                if (const auto it = found.constFind(numero); numero >= 0 && it != found.constEnd())
                    files << it.value();
            return true;
        });
        return;
    }
    ContainSqlErrors("reading the dragged files", [&] {
        TSqliteStatement stmt(*m_db, Sql(QStringLiteral("SELECT Caption FROM ") + m_tableName
                                         + QStringLiteral(" WHERE Numero = ?"))
                                         .constData());
        for (int numero : numeros) {
            if (numero < 0)
                continue;
            // The reset comes before each binding, so a statement left on a row by the previous
            // Step starts over.
            stmt.Reset();
            stmt.Bind(1, numero);
            if (stmt.Step())
                files << stmt.ColumnText(0);
        }
        return true;
    });
}

void TKwFileBox::ShowInExplorer(int index) const
{
    // An index out of range, or a failed read, does nothing.
    if (std::unique_ptr<TSRFichier> record = ItemAt(index))
        ShowInFileManager(record->Caption);
}

bool TKwFileBox::SavePlayList(const QString &fileName, const QString &title, const QString &slogan) const
{
    QStringList captions;
    // The playlist follows the list as shown, with its current sort order and filter.
    GetListedCaptions(captions);
    return WritePlayList(fileName, title, slogan, captions);
}

} // namespace dd
