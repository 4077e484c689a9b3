#pragma once
// The catalogue data module: owns the catalogue connection and the setting
// waFichierBase, the database file.  Applying the setting reopens the
// catalogue on the new file and hands the connection to the file box.
// Main thread.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace dd {

class TSqliteDatabase;
class TImageList;
class TKwActionList;
class TKwFileBox;
class TWidestringAction;

class TBaseCommon : public QObject {
    Q_OBJECT
public:
    explicit TBaseCommon(QObject *owner = nullptr);
    // Unbinds the catalogue table and closes the connection.
    ~TBaseCommon() override;

    TKwActionList *ActionList() const { return m_actions; }
    TImageList *Images() const { return m_images; }
    TWidestringAction *waFichierBase = nullptr;

    // The per-user data folder's "DoDidove/DoDidove.db3".
    static QString DefaultDatabaseFile();
    // Closes the current catalogue and opens fileName (folders created as
    // needed), creating the video table; false when no connection resulted
    // (every catalogue operation then does nothing).
    bool OpenDatabase(const QString &fileName);
    std::shared_ptr<TSqliteDatabase> Db() const { return m_db; }

    // The file box that receives the connection (observed, not owned).
    void SetFileBox(TKwFileBox *box);
    // Shows the file name (the options page's file field).
    std::function<void(const QString &fileName)> OnShowFileName;
    // Lets the main window refresh its counts after a reopen.
    std::function<void()> OnCatalogueChanged;

private:
    TKwActionList *m_actions;
    TImageList *m_images;
    std::shared_ptr<TSqliteDatabase> m_db;
    QPointer<TKwFileBox> m_box;
};

} // namespace dd
