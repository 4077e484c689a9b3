#pragma once
// The file box: fills the catalogue and decides which catalogued files form
// the current list, the rows whose Listed column is 1, in a chosen order.
// Opening files, a folder, a playlist, the clipboard's files or every local
// file system hands a job to the worker TThreadOpen; emptying, removing,
// recalling and filtering only change Listed with SQL.
//
// Main thread, except where a member says otherwise.  The worker calls
// OnOpenTestExtension, BeforeLister, CreateItem and AddFile on its own thread
// and reports everything else to the main thread by blocking calls.

#include "uTableSource.h"
#include "uWndComponent.h"

#include <QPointer>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

namespace dd {

class IFileBoxView;
class TSqliteDatabase;
class TSRFichier;
class TThreadOpen;

// What AddFile did with a file.
enum class TAddResult {
    Stored,   // inserted, or listed again (and re-read when it changed)
    Failed,   // the catalogue refused the row (logged)
    Refused,  // no record, or BeforeLister said no
    Vanished, // the file was gone when it was to be read: nothing stored
};

// text with the LIKE wildcards "%" and "_" and the escape character "\"
// escaped by "\", for a pattern with ESCAPE '\'.
QString EscapeLike(const QString &text);

// The class of the records the box creates.
using TItemClass = std::unique_ptr<TSRFichier> (*)();

class TKwFileBox : public TKwActionComponent {
    Q_OBJECT
public:
    explicit TKwFileBox(QObject *owner = nullptr);
    // Stops the running job and ends the worker before anything else goes.
    ~TKwFileBox() override;

    // --- published properties
    QString PreferredFolder;
    QString PreferredPlayList;
    QString Filter; // extra filter of the open-files dialog, Qt form ("Videos (*.mp4)")
    QString Titre;
    QString Slogan;
    bool IncludeZip = false; // kept; archives are scanned like any other file
    QString UnzipFolder;
    bool SelectionnerOuverts = false;
    const QString &InitialDir() const { return m_initialDir; }
    // Stored with a trailing "/".
    void SetInitialDir(const QString &folder);

    // --- events
    std::function<void()> OnOpenStart;
    std::function<void()> OnOpenEnd;
    std::function<void(const QString &folder)> OnOpenFolderFound;
    // A file or folder left out because its name is not valid UTF-8 (the
    // catalogue could neither store nor open it exactly); shownPath has the
    // replacement character in place of the bad bytes.  The worker counts
    // them (TThreadOpen::SkippedCount) and logs each.
    std::function<void(const QString &shownPath)> OnOpenNameSkipped;
    // The record lives only during the call.
    std::function<void(TSRFichier *record)> OnOpenFileFound;
    // Worker thread; the lower-case extension with its dot.  Unset: accept all.
    std::function<bool(const QString &lowerExtension)> OnOpenTestExtension;
    // The thread of AddFile; false skips the file.
    std::function<bool(TSRFichier *record)> BeforeLister;
    std::function<void()> OnListCountChange;

    // --- set-up
    void SetDatabase(std::shared_ptr<TSqliteDatabase> db);
    std::shared_ptr<TSqliteDatabase> Database() const;
    void SetItemClass(TItemClass itemClass) { m_itemClass = itemClass; }
    void SetTableName(const QString &tableName) { m_tableName = tableName; }
    const QString &TableName() const { return m_tableName; }
    // The view that shows the list (not owned; null for none); shows the
    // list, and hands the view GetDragFiles for the drops of its drags.
    void SetBlocsFrame(IFileBoxView *view);

    // --- scanning (each stops the running job first)
    void OpenFiles(const QStringList &paths);
    void OpenFolder(const QString &folder);
    void OpenPlayList(const QString &fileName);
    void OpenAll();
    void PasteFiles();
    // The paste job on these names instead of the clipboard's: each file as
    // itself, each folder with everything below it.  Nothing for no names.
    void PasteNames(const QStringList &names);
    // Asks the worker to stop and keeps the main thread's events flowing
    // until it is idle.  Called from a handler of one of the worker's reports
    // (the worker is waiting for that handler), it only asks.
    void StopScan();
    bool Busy() const { return m_busy.load(); }
    bool Aborting() const { return m_aborting.load(); }
    TThreadOpen *Worker() const { return m_worker.get(); }

    // Any thread.  A new record of the item class; when path exists, its
    // Caption and FileModifyDate are set.  Null without an item class.
    virtual std::unique_ptr<TSRFichier> CreateItem(const QString &path);
    // Any thread.  Stores one file, identified by its exact path: a
    // catalogued file is listed again (and re-read when it changed since it
    // was stored), a new one is loaded and inserted.
    TAddResult AddFile(TSRFichier *record);
    // Any thread.  True when AddFile would load the file at path, running
    // exiftool on it: a file of a record class that reads metadata, new to
    // the catalogue or changed since it was stored.
    bool NeedsMetadata(const QString &path);

    // --- list operations; each answers false when its SQL failed (logged),
    // and then leaves the list as it was.
    bool EmptyList();
    // Unlists the view's selected rows, all or none; the selection is cleared
    // when they were.
    bool ClearSelected();
    bool ClearBase();
    // Lists again every catalogued file in folder or below it (exact path).
    bool RecallFolder(const QString &folder);
    // Lists every catalogued file whose path contains text, ignoring letter
    // case ("%" and "_" are plain characters); an interrupted filter leaves
    // the previous list.
    bool FilterCaptions(const QString &text);
    void ShowList();
    // Takes a comma-separated list of the table's columns, each optionally
    // followed by ASC or DESC; any other text keeps the order (logged).
    bool ApplySort(const QString &order);
    const QString &SortOrder() const { return m_sortOrder; }
    // An SQL condition set by the program (never from user text); used while
    // the filter is on.  Empty adds no condition.
    void SetFilterCondition(const QString &condition) { m_filterCondition = condition; }
    const QString &FilterCondition() const { return m_filterCondition; }
    int ListedCount() const;
    // The record at index of the list, or null.
    std::unique_ptr<TSRFichier> ItemAt(int index) const;
    void GetListedCaptions(QStringList &captions) const;
    // The Caption of every numero that is 0 or more and stored, in the
    // order given; files is left alone for no numeros.
    void GetDragFiles(const QList<int> &numeros, QStringList &files) const;
    void ShowInExplorer(int index) const;
    bool SavePlayList(const QString &fileName, const QString &title, const QString &slogan) const;
    TTableSource &Source() { return m_source; }

    // --- the worker's side (TThreadOpen)
    // A job was handed over: busy from now on, so that a StopScan that
    // follows at once waits for it.  Any thread.
    void JobHandedOver() { m_busy = true; }
    // Worker thread: a job begins (no abort pending, busy).
    void BeginJob();
    // Worker thread: the job ended; still busy when another job was handed
    // over meanwhile.
    void EndJob(bool anotherPending);
    // Main thread: runs a handler of one of the worker's reports.  StopScan
    // called from within it only asks the worker to stop, since the worker is
    // waiting for the handler.
    void RunReport(const std::function<void()> &report);

    // --- actions (owned by the component)
    TWStringsAction *saFileNames = nullptr;
    TBooleanAction *baOpenlastFiles = nullptr;
    TWidestringAction *waActiveFile = nullptr;
    TWStringsAction *saOpenFiles = nullptr;
    TWidestringAction *waOpenFolder = nullptr;
    TWidestringAction *waRecallFolder = nullptr;
    TWidestringAction *waOpenPlayList = nullptr;
    TNopeAction *naOpenPreferredFolder = nullptr;
    TNopeAction *naOpenPreferredPlayList = nullptr;
    TNopeAction *naPasteFiles = nullptr;
    TNopeAction *naOpenAll = nullptr;
    TNopeAction *naVider = nullptr;
    TNopeAction *naClearSelected = nullptr;
    TNopeAction *naClearBase = nullptr;
    TNopeAction *naAbort = nullptr;
    TWidestringAction *waSavePlayList = nullptr;
    TNopeAction *naSavePreferredPlayList = nullptr;
    TIntegerAction *iaParentFolder = nullptr;
    TWidestringAction *waPreferredFolderName = nullptr;
    TWidestringAction *waPreferredPlayListName = nullptr;
    TWidestringAction *waSort = nullptr;
    TWidestringAction *waFiltre = nullptr;
    TCheckAction *caFiltrer = nullptr;

protected:
    void BindActions(bool create) override;
    void InitActions() override;
    void AttachHandlers() override;

private:
    void StartJob(quint8 job, const QStringList &paths);
    // "Listed=1", and the filter condition while the filter is on.
    QString ListedWhere() const;
    bool Filtering() const;
    // Runs a script of statements; false (logged) when one failed.
    bool RunSql(const char *operation, const QString &sql) const;
    bool UnlistAll();
    // A folder picked by the user for action prepare events.
    static bool PickFolder(const QString &title, QString &value);

    QString m_initialDir;
    std::shared_ptr<TSqliteDatabase> m_db;
    TItemClass m_itemClass;
    QString m_tableName;
    QString m_sortOrder = QStringLiteral("ListName ASC");
    QString m_filterCondition;
    TTableSource m_source;
    IFileBoxView *m_view = nullptr;
    std::atomic<bool> m_aborting{false};
    std::atomic<bool> m_busy{false};
    int m_reportDepth = 0; // main thread: worker reports running now
    bool m_openLastFiles = true;
    std::unique_ptr<TThreadOpen> m_worker;
};

} // namespace dd
