#pragma once
// TScriptForm: the script page.  A separate window in which the user writes,
// opens, saves and runs scripts, and records macros straight into the
// editor.
//
// Recording.  naStartMacro empties the editor (one undoable step) and writes
// a header and "begin"; from then on every action the user changes appends
// its macro line to the editor as it happens; naStopMacro appends "end.".
// Running the script (naExecuteMacro, F5) while recording first stops the
// recording, so the finished macro runs and no line is written for the run
// itself.  A script's own action calls are never recorded.  Destroying the
// page stops a recording.
//
// Running.  The editor's text goes to the shared script host (TKwScript),
// which compiles and runs it; the report lines go to the messages list.  The
// line of each compiler error is marked in the editor's margin, and a click
// on a message with a position puts the caret there.
//
// Use (the application manager creates, shows, hides and frees the page):
//
//     auto page = std::make_unique<TScriptForm>(&am->ScriptHost());
//     page->setWindowTitle(TScriptForm::CaptionFor(am->Title()));
//     // hooked into the script host after box, before am:
//     page->al_script->SetPascalScript(&host);
//     page->ficman_script->SetPascalScript(&host);
//     page->BindPageActions(am->caHelp, am->caScript);
//     page->ForwardKeysTo(mainWindow);   // the main window's keys work here
//     page->ShowPage(); page->HidePage(); // when caScript changes
//     // when the main window is asked to close (false: the user kept the
//     // unsaved script open, so the program stays):
//     if (!page->CloseQuery()) event->ignore();
//
// The page's document commands and recent files are those of its file
// manager ficman_script, an action list of its own whose script names are
// the page's ("OpenScript", "ScriptParentFolder").  Neither list is stored
// with the preferences: a stored current name would be that of a new,
// never-saved script, and reopening it would meet a missing file.
// Scripts are UTF-8 text files; one that cannot be read is refused with a
// message before it becomes the document, and saving writes a temporary
// file renamed over the old one.
//
// The "Scripts" and "Macros" menus are the page's own (ScriptsMenu(),
// MacrosMenu()); another window may show them too (QMenuBar::addMenu).
// Closing the window only hides it; the page never keeps the program
// running on its own (Qt::WA_QuitOnClose is off).
//
// User-interface thread only.

#include "uScriptAction.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QsciScintilla;

namespace dd {

class TImageList;
class TFichierMan;
class TKwActionList;
class TKwBar;
class TKwButton;
class TKwImgSpeedButton;
class TKwScript;
class TKwSeparator;

class TScriptForm : public QMainWindow {
    Q_OBJECT
public:
    // Colours of the editor: normal and while recording.
    static const TColor kNormalColor;    // clInfoBk
    static const TColor kRecordingColor; // white
    // The messages list after a reset and after a run.
    static const TColor kMemoResetColor; // clAppWorkSpace
    static const TColor kMemoRunColor;   // clInfoBk
    // The template of a new script, one line per element.
    static const QStringList &NewScriptTemplate();

    // The page runs its scripts with `host` (not owned; may be set later).
    explicit TScriptForm(TKwScript *host = nullptr, QWidget *parent = nullptr);
    // Stops a recording first.
    ~TScriptForm() override;

    // "Script for " + the program's full caption.
    static QString CaptionFor(const QString &fullCaption);

    TKwScript *ScriptHost() const { return m_host; }
    void SetScriptHost(TKwScript *host) { m_host = host; }

    // Shows the window, lays it out and brings it to the front.
    void ShowPage();
    void HidePage();

    // The tool bar's help and page buttons, and the menu's "Afficher l'Aide"
    // and "Fermer", run these actions (caHelp and caScript).
    void BindPageActions(QAction *help, QAction *page);
    // Keys this window leaves unused go to the actions of `mainWindow`.
    void ForwardKeysTo(QWidget *mainWindow);

    QMenu *ScriptsMenu() const { return m_scriptsMenu; }
    QMenu *MacrosMenu() const { return m_macrosMenu; }

    // --- the recorder and the run (also reached through the actions)
    bool Recording() const;
    void StartMacro();
    void StopMacro();
    // Runs the editor's text; the report is in the messages list.
    void ExecuteScript();

    // Offers to save a modified script (Yes saves, No discards); false when
    // a save was cancelled or failed, so the script must stay open.
    bool CloseQuery();

    // --- what the application manager keeps for the page
    QString ScriptFolder;
    bool ConserverScript = false;

    // --- the page's action list al_script and its actions
    TKwActionList *al_script = nullptr;
    TRectAction *raScriptFormSave = nullptr;
    TNopeAction *naExecuteMacro = nullptr;
    TNopeAction *naStartMacro = nullptr;
    TNopeAction *naStopMacro = nullptr;

    // --- the document file manager of the script file
    TFichierMan *ficman_script = nullptr;

    // --- controls
    TKwBar *ScriptBar = nullptr;
    TKwImgSpeedButton *NewBtn = nullptr;
    TKwImgSpeedButton *openBtn = nullptr;
    TKwImgSpeedButton *PasteBtn = nullptr;
    TKwImgSpeedButton *SaveAsBtn = nullptr;
    TKwImgSpeedButton *ParentFolderBtn = nullptr;
    TKwSeparator *sep = nullptr;
    TKwImgSpeedButton *HelpBtn = nullptr;
    TKwImgSpeedButton *ScriptPageBtn = nullptr;
    QsciScintilla *Editor = nullptr;
    QListWidget *Memo = nullptr;
    QWidget *Panel = nullptr;
    TKwButton *ExecuteBtn = nullptr;
    QGroupBox *MacrosGroup = nullptr;
    TKwButton *StartMacroBtn = nullptr;
    TKwButton *StopMacroBtn = nullptr;
    QWidget *statusbar = nullptr;
    QLabel *StatusFile = nullptr;  // panel 0
    QLabel *StatusState = nullptr; // panel 1

    // The editor line (from 0) of each error of the last compilation.
    QList<int> ErrorLines() const;
    // Puts the caret at a script position as the engine gives it (line and
    // column from 1, the column counting bytes of the line's UTF-8 text).
    void GoToPosition(int line, int column);

    // Lays the controls out for the current size.
    void FormResize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CreateActions();
    void CreateControls();
    void CreateMenus();
    void CreateFileManager();
    // Reads a script file into m_pendingText; false, after a message, when
    // it cannot be read or is no UTF-8 text.
    bool ReadScript(const QString &fileName);
    // Writes the editor's text through a temporary file; false, after a
    // message, when it could not be written.
    bool WriteScript(const QString &fileName);
    // Replaces the editor's text as a new document (no undo back into the
    // earlier one, no "Modified").
    void LoadEditorText(const QString &text);
    void ShowDocumentState(const QString &fileName, const QString &state);
    // The width of the editor's margins, where a drag of the file starts.
    int MarginsWidth() const;
    // The editor and its lexer's categories on `color`.
    void ResetColors(TColor color);
    void SetMemoColor(TColor color);
    void AppendMessages(const QStringList &lines);
    void ClearErrorMarks();
    void AppendEditorLine(const QString &line);
    void MessageClicked(QListWidgetItem *item);

    QPointer<TKwScript> m_host;
    std::shared_ptr<TImageList> m_images;
    QMenu *m_scriptsMenu = nullptr;
    QMenu *m_macrosMenu = nullptr;
    QAction *m_showHelp = nullptr;  // "Afficher l'Aide"
    QAction *m_closePage = nullptr; // "Fermer"
    QPointer<QAction> m_helpAction;
    QPointer<QAction> m_pageAction;
    bool m_recording = false;
    bool m_running = false;
    bool m_loading = false;
    QString m_pendingText;
    TShortCut m_pasteShortCut = 0;
    QMetaObject::Connection m_focusConnection;
};

} // namespace dd
