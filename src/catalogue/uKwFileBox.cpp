#include "uKwFileBox.h"

#include "uCatalogueDates.h"
#include "uCatalogueDb.h"
#include "uFileBoxView.h"
#include "uPlayList.h"
#include "uSRFichier.h"
#include "uShell.h"
#include "uTable.h"
#include "uThreadOpen.h"
#include "uVideoFichier.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>
#include <sqlite3.h>

#include <optional>

namespace dd {

TKwFileBox::TKwFileBox(QObject *owner)
    : TKwActionComponent(owner)
    , m_itemClass(&TVideoFichier::Create)
    , m_tableName(QStringLiteral("VideoFichiers"))
{
    m_worker = std::make_unique<TThreadOpen>(this);
}

TKwFileBox::~TKwFileBox()
{
    StopScan();
    m_worker.reset();
}

void TKwFileBox::SetInitialDir(const QString &folder)
{
    m_initialDir = folder;
    if (!m_initialDir.isEmpty() && !m_initialDir.endsWith(QLatin1Char('/')))
        m_initialDir += QLatin1Char('/');
}

void TKwFileBox::SetDatabase(std::shared_ptr<TCatalogueDb> db)
{
    m_db = std::move(db);
}

std::shared_ptr<TCatalogueDb> TKwFileBox::Database() const
{
    return m_db;
}

void TKwFileBox::SetBlocsFrame(IFileBoxView *view)
{
    m_view = view;
    ShowList();
}

// --- scanning

void TKwFileBox::StartJob(quint8 job, const QStringList &paths)
{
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

void TKwFileBox::StopScan()
{
    if (!m_worker)
        return;
    m_aborting = true;
    if (m_reportDepth > 0)
        return;
    // The worker's reports run here: keep them flowing while it winds down.
    while (m_busy)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::unique_ptr<TSRFichier> TKwFileBox::CreateItem(const QString &path)
{
    if (!m_itemClass)
        return nullptr;
    std::unique_ptr<TSRFichier> record = m_itemClass();
    TDirEntry entry;
    if (ReadDirEntry(path, entry)) {
        record->Caption = path;
        record->FileModifyDate = FileTimeToCatalogue(entry.LastWrite.Seconds, entry.LastWrite.Nanoseconds);
    }
    return record;
}

void TKwFileBox::AddFile(TSRFichier *record)
{
    if (!record || (BeforeLister && !BeforeLister(record)))
        return;
    // FindByCaption reloads the stored row, the stored file time included;
    // whether the file changed is judged on the time the disk has now.
    const double diskModifyDate = record->FileModifyDate;
    if (record->FindByCaption()) {
        const double storedModifyDate = record->FileModifyDate;
        record->FileModifyDate = diskModifyDate;
        const int compared = record->CompareModifyDate();
        if (compared == 0 || compared == 1)
            record->LoadFromFile(record->Caption);
        else
            record->FileModifyDate = storedModifyDate;
        record->Listed = 1;
        record->Update();
    } else {
        record->LoadFromFile(record->Caption);
        record->Listed = 1;
        record->Insert();
    }
}

// --- list operations

bool TKwFileBox::RunSql(const QString &sql) const
{
    return m_db && m_db->RunScript(sql);
}

bool TKwFileBox::Filtering() const
{
    return caFiltrer && caFiltrer->Checked();
}

QString TKwFileBox::ListedWhere() const
{
    if (Filtering() && !m_filterCondition.trimmed().isEmpty())
        return QStringLiteral("Listed=1 and ") + m_filterCondition;
    return QStringLiteral("Listed=1");
}

void TKwFileBox::EmptyList()
{
    RunSql(QStringLiteral("UPDATE ") + m_tableName + QStringLiteral("  SET Listed=0 WHERE   Listed=1"));
    if (m_view)
        m_view->ClearSelection();
    if (OnListCountChange)
        OnListCountChange();
}

void TKwFileBox::ClearSelected()
{
    if (m_db && m_view) {
        if (TStatement stmt = m_db->Prepare(QStringLiteral("UPDATE ") + m_tableName
                                            + QStringLiteral("  SET Listed=0 WHERE   numero=?"))) {
            for (int numero : m_view->SelectedNumeros()) {
                BindInt(stmt.get(), 1, numero);
                sqlite3_step(stmt.get());
                sqlite3_reset(stmt.get());
            }
        }
    }
    if (m_view)
        m_view->ClearSelection();
    if (OnListCountChange)
        OnListCountChange();
}

void TKwFileBox::ClearBase()
{
    RunSql(QStringLiteral("DELETE FROM ") + m_tableName);
    EmptyList();
}

void TKwFileBox::RecallFolder(const QString &folder)
{
    if (OnOpenStart)
        OnOpenStart();
    // Stored folders end with "/": the folder itself and the ones below it,
    // not a sibling whose name merely starts the same way.
    QString pattern = folder.toUpper();
    if (!pattern.isEmpty() && !pattern.endsWith(QLatin1Char('/')))
        pattern += QLatin1Char('/');
    if (m_db) {
        if (TStatement stmt = m_db->Prepare(QStringLiteral("UPDATE ") + m_tableName
                                            + QStringLiteral(" SET Listed=1 WHERE wideupper(Folder) LIKE ?"))) {
            BindText(stmt.get(), 1, pattern + QLatin1Char('%'));
            sqlite3_step(stmt.get());
        }
    }
    if (OnOpenEnd)
        OnOpenEnd();
    if (OnListCountChange)
        OnListCountChange();
}

void TKwFileBox::FilterCaptions(const QString &text)
{
    if (OnOpenStart)
        OnOpenStart();
    {
        // Emptying and refilling the list is one transaction: a row listed
        // before and after is written once, and an interrupted filter leaves
        // the previous list rather than an empty one.
        std::optional<TTransaction> transaction;
        if (m_db)
            transaction.emplace(*m_db);
        EmptyList();
        if (m_db) {
            if (TStatement stmt = m_db->Prepare(QStringLiteral("UPDATE ") + m_tableName
                                                + QStringLiteral(" SET Listed=1 WHERE wideupper(Caption) LIKE ?"))) {
                BindText(stmt.get(), 1, QLatin1Char('%') + text.toUpper() + QLatin1Char('%'));
                sqlite3_step(stmt.get());
            }
            transaction->Commit();
        }
    }
    if (OnOpenEnd)
        OnOpenEnd();
    if (OnListCountChange)
        OnListCountChange();
}

void TKwFileBox::ShowList()
{
    m_source.Close();
    m_source.Setup(m_db, m_tableName, m_sortOrder, ListedWhere());
    if (m_view)
        m_view->SetSource(&m_source);
}

bool TKwFileBox::ApplySort(const QString &order)
{
    // Only column names of the table and ASC or DESC reach the SQL text.
    QStringList columns;
    if (m_itemClass)
        if (std::unique_ptr<TSRFichier> probe = m_itemClass(); probe && probe->Table)
            columns = probe->Table->Columns().Names();
    static const QRegularExpression item(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)(?:\\s+(ASC|DESC))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QStringList parts = order.split(QLatin1Char(','));
    QStringList accepted;
    for (const QString &part : parts) {
        const QRegularExpressionMatch match = item.match(part);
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
    TStatement stmt = m_db->Prepare(QStringLiteral("SELECT count(*) From ") + m_tableName + QStringLiteral(" WHERE ")
                                    + ListedWhere());
    if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW)
        return 0;
    return int(ColumnInt(stmt.get(), 0));
}

std::unique_ptr<TSRFichier> TKwFileBox::ItemAt(int index) const
{
    if (!m_db || !m_itemClass || index < 0)
        return nullptr;
    TStatement stmt = m_db->Prepare(QStringLiteral("SELECT * FROM ") + m_tableName + QStringLiteral(" WHERE ")
                                    + ListedWhere() + QStringLiteral(" ORDER BY ") + m_sortOrder
                                    + QStringLiteral(" LIMIT 1 OFFSET ") + QString::number(index));
    if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW)
        return nullptr;
    std::unique_ptr<TSRFichier> record = m_itemClass();
    record->ReadRow(stmt.get());
    return record;
}

void TKwFileBox::GetListedCaptions(QStringList &captions) const
{
    captions.clear();
    if (!m_db)
        return;
    TStatement stmt = m_db->Prepare(QStringLiteral("SELECT * From ") + m_tableName + QStringLiteral(" WHERE ")
                                    + ListedWhere() + QStringLiteral(" ORDER BY ") + m_sortOrder);
    while (stmt && sqlite3_step(stmt.get()) == SQLITE_ROW)
        captions << ColumnText(stmt.get(), 4);
}

void TKwFileBox::GetDragFiles(const QList<int> &numeros, QStringList &files) const
{
    if (numeros.isEmpty())
        return;
    files.clear();
    if (!m_db)
        return;
    TStatement stmt = m_db->Prepare(QStringLiteral("SELECT Caption FROM ") + m_tableName
                                    + QStringLiteral(" WHERE Numero = ?"));
    if (!stmt)
        return;
    for (int numero : numeros) {
        if (numero < 0)
            continue;
        sqlite3_reset(stmt.get());
        BindInt(stmt.get(), 1, numero);
        if (sqlite3_step(stmt.get()) == SQLITE_ROW)
            files << ColumnText(stmt.get(), 0);
    }
}

void TKwFileBox::ShowInExplorer(int index) const
{
    if (std::unique_ptr<TSRFichier> record = ItemAt(index))
        ShowInFileManager(record->Caption);
}

bool TKwFileBox::SavePlayList(const QString &fileName, const QString &title, const QString &slogan) const
{
    QStringList captions;
    GetListedCaptions(captions);
    return WritePlayList(fileName, title, slogan, captions);
}

} // namespace dd
