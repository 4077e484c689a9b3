#include "uBaseCommon.h"

#include "uCatalogueDb.h"
#include "uFolders.h"
#include "uImageList.h"
#include "uKwFileBox.h"
#include "uTable.h"
#include "uVideoFichier.h"
#include "uWndComponent.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace dd {

TBaseCommon::TBaseCommon(QObject *owner)
    : QObject(owner)
    , m_actions(new TKwActionList(this))
    , m_images(new TImageList(this))
{
    m_actions->SetImages(m_images);
    waFichierBase = new TWidestringAction(m_actions);
    m_actions->AddAction(waFichierBase);
    waFichierBase->SetName(QStringLiteral("waFichierBase"));
    waFichierBase->SetInternalId(QStringLiteral("waFichierBase"));
    waFichierBase->SetScriptName(QStringLiteral("FichierBase"));
    waFichierBase->SetCaption(QStringLiteral("FichierBase"));
    waFichierBase->SetCategory(QStringLiteral("Quorla"));
    waFichierBase->SetApplyWhenLoad(true);
    waFichierBase->SetIncludePrefs(true);
    // waFichierBaseDefault
    waFichierBase->OnDefault = [](QString &fileName) {
        fileName = DefaultDatabaseFile();
        return true;
    };
    // waFichierBaseAfterApply
    waFichierBase->OnAfterApply = [this](const QString &fileName) { OpenDatabase(fileName); };
}

TBaseCommon::~TBaseCommon()
{
    if (VideoTable().Db() == m_db)
        VideoTable().SetDb(nullptr);
    m_db.reset();
}

QString TBaseCommon::DefaultDatabaseFile()
{
    return WithTrailingSlash(PerUserDataFolder()) + QStringLiteral("DoDidove/DoDidove.db3");
}

void TBaseCommon::SetFileBox(TKwFileBox *box)
{
    m_box = box;
    if (m_box) {
        m_box->SetDatabase(m_db);
        m_box->ShowList();
    }
}

bool TBaseCommon::OpenDatabase(const QString &fileName)
{
    // Whatever the worker still holds keeps the old connection alive until
    // its statement is done; nothing new reaches it.
    VideoTable().SetDb(nullptr);
    m_db.reset();

    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder))
        qWarning() << "catalogue: cannot create the folder" << folder;
    m_db = OpenCatalogue(fileName);
    if (m_db && !VideoTable().CreateTable(m_db)) {
        qWarning() << "catalogue: cannot create the table in" << fileName;
        m_db.reset();
    }
    // The list is the rows with Listed = 1 in ListName order: this index lets
    // counting and paging it skip the wide rows (each holds a whole exiftool
    // listing) instead of reading and sorting them all.
    if (m_db)
        ContainSqlErrors("creating the list index", [&] {
            m_db->Exec("CREATE INDEX IF NOT EXISTS xVideoFichiers_Listed ON VideoFichiers (Listed, ListName);");
            return true;
        });
    // The lookup a scan makes for every file compares exact paths: this index
    // turns a scan of every row into a search.  It uses only what SQLite
    // itself knows, so the file stays readable and checkable without the
    // program, and its order does not change with the locale.  Catalogues of
    // earlier versions carry an index in the locale's collation instead, which
    // the stock sqlite3 shell cannot read and which went wrong after a locale
    // change: it is dropped.
    if (m_db)
        ContainSqlErrors("creating the path index", [&] {
            m_db->Exec("DROP INDEX IF EXISTS xVideoFichiers_TrimCaption;"
                       "CREATE INDEX IF NOT EXISTS xVideoFichiers_Path ON VideoFichiers (Caption COLLATE BINARY);");
            return true;
        });
    if (m_db && !RegisterWideUpper(*m_db))
        qWarning() << "catalogue: cannot register wideupper";

    if (OnShowFileName)
        OnShowFileName(fileName);
    if (m_box) {
        m_box->SetDatabase(m_db);
        m_box->ShowList();
    }
    if (OnCatalogueChanged)
        OnCatalogueChanged();
    return m_db != nullptr;
}

} // namespace dd
