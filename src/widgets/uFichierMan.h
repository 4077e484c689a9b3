#pragma once
// The document file manager: gives an editor window the usual document
// commands as typed actions (new, open, paste a file, save, save as, close,
// show the folder, an initial folder, ten recent files, reopening the last
// file at start).  It reads and writes nothing itself: it keeps the current
// file name and state, asks the questions, shows the dialogs and calls its
// owner's events to reset, load and save the content.  It also makes one
// control of the owner (DragControl) a drop target for a file and a drag
// source of the current file.
//
// States: 0 a named file is open, 1 a new document not on disk yet, 2 no
// document (at start).  Modified is set by the owner when the content
// changes; New, Open and a successful save clear it.
//
// Owner's events (all optional):
//   OnNewFile        reset the content for a new document
//   OnOpenFile       load the content; false when the load failed (the file
//                    is current all the same, and OnErrorOpenFile follows)
//   OnSaveFile       write the content; false when it could not be written:
//                    the document then stays modified, is not renamed and a
//                    close waits
//   OnCloseFile      the document is being closed
//   OnTestExtension  may refuse a file (lower-case extension with its dot,
//                    the name) before it is opened
//
// User-interface thread only.

#include "uWndComponent.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace dd {

class TDropFileSourceW;
class TImageList;

enum TConfirmType { ctAlways, ctNever, ctAskif };

class TFichierMan : public TKwActionComponent {
    Q_OBJECT
public:
    static constexpr int kRecentCount = 10;

    explicit TFichierMan(QObject *owner = nullptr);
    ~TFichierMan() override;

    // --- published properties
    // What Save as does when the target exists: overwrite, refuse or ask.
    TConfirmType DeleteExisting = ctAskif;
    TConfirmType SaveType = ctAskif; // kept; nothing reads it
    bool ExistingOnly = false;       // New does nothing while set
    // Extension of new files, with its dot (".txt").
    QString DefaultExtension;
    // Name of a new document ("script.txt").
    QString NewFileName;
    // The dialogs' filter in the program's form ("Macro Files (*.txt)|*.txt");
    // the dialogs offer it, then "All files (*.*)|*.*".
    const QString &Filter() const { return m_filter; }
    void SetFilter(const QString &filter) { m_filter = filter; }
    QString DialogFilter() const;
    // The control that takes a dropped file and starts drags of the current
    // file (observed; released when destroyed); null for none.
    QWidget *DragControl() const { return m_dragControl; }
    void SetDragControl(QWidget *control);
    // Longest path part of a recent file's caption; rebuilds the captions.
    int RecentLength() const { return m_recentLength; }
    void SetRecentLength(int length);

    std::function<void()> OnNewFile;
    std::function<bool(const QString &fileName)> OnOpenFile;
    std::function<bool(const QString &fileName)> OnSaveFile;
    std::function<void(const QString &fileName)> OnCloseFile;
    std::function<void(const QString &fileName)> OnErrorOpenFile;
    std::function<bool(const QString &lowerExtension, const QString &fileName)> OnTestExtension;
    // May a press at `position` (in the coordinates of `widget`, the drag
    // control or its viewport) start a drag of the current file?  Anywhere
    // when not set.
    std::function<bool(QWidget *widget, const QPoint &position)> CanStartDrag;

    // --- state
    const QString &CurrentFileName() const { return m_currentFileName; }
    int State() const { return m_state; }
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    // The folder new documents and the dialogs start in; the documents
    // folder while none is set.
    QString InitialDir() const;
    bool OpenLastFile() const { return m_openLastFile; }
    // Path of recent entry k (1 is the most recent).
    QString RecentFile(int k) const;

    // --- operations
    // A new document named InitialDir + NewFileName with DefaultExtension.
    void New();
    // Opens an existing file (refused by OnTestExtension, or missing: nothing
    // changes); it becomes the first recent entry.
    void Open(const QString &fileName);
    // Closes the document, asking first to save it when it is modified.
    // False when it stays open: the save was cancelled or failed.
    bool Close();
    // Writes a named file (state 0); false when nothing was written.
    bool Save();
    // Writes the document as fileName, which becomes current; false when
    // nothing was written.
    bool SaveAs(const QString &fileName);
    // Opens the first file on the clipboard, when there is one.
    void PasteFile();

    // path when nothing exists there, else path with "_001", "_002", ...
    // before its extension (in place of such a number already there): the
    // first name free.
    static QString NextFreeName(const QString &path);
    // path shortened for a caption of at most about limit characters: the
    // name cut to limit - 4, the folder cut with ".../".
    static QString ShortenedPath(const QString &path, int limit);

    // --- actions (owned by the component)
    TNopeAction *naNewFile = nullptr;
    TWidestringAction *waOpenFile = nullptr;
    TWidestringAction *waCurrentFileName = nullptr;
    TBooleanAction *baOpenLastFile = nullptr;
    TWidestringAction *waInitialDir = nullptr;
    TNopeAction *naPasteFile = nullptr;
    TNopeAction *naSaveFile = nullptr;
    TWidestringAction *waSaveFileAs = nullptr;
    TNopeAction *naCloseFile = nullptr;
    TNopeAction *naParentFolder = nullptr;
    std::array<TNopeAction *, kRecentCount> naRecent{};
    std::array<TWidestringAction *, kRecentCount> waRecentFilename{};

    // The drag source of the current file.
    TDropFileSourceW *DropSource() const { return m_dropSource; }

protected:
    void BindActions(bool create) override;
    void InitActions() override;
    void AttachHandlers() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The prepare step of waSaveFileAs: the dialog and the overwrite rule.
    bool SaveAsDialog(QString &fileName);
    void MoveToTop();
    void InsertRecent();
    void SetRecent(int k, const QString &path);
    void UpdateRecentCaption(int k);
    void SetCurrent(const QString &fileName);
    void DropFiles(const QStringList &files);

    QString m_filter;
    QString m_currentFileName;
    int m_state = 2;
    bool m_modified = false;
    QString m_initialDir;
    bool m_openLastFile = true;
    int m_recentLength = 50;
    // The outcome of the last save started through the actions.
    bool m_saved = false;
    std::shared_ptr<TImageList> m_images;
    TDropFileSourceW *m_dropSource;
    QPointer<QWidget> m_dragControl;
    QPoint m_downPosition;
    bool m_dragArmed = false;
};

} // namespace dd
