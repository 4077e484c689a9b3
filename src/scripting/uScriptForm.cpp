/*
 * Builds the script page: a window with a tool bar, a Pascal editor, a message list and a panel of
 * run and macro buttons. File handling is left to a TFichierMan whose callbacks read, load and
 * write the editor's text. The constructor's order matters: actions first (the panel buttons bind
 * to them), then controls, then the file manager (it needs Editor and the bar buttons), then menus
 * (they use the manager's actions). An open runs OnTestExtension, where ReadScript stores the text
 * in m_pendingText, and then OnOpenFile loads it into the editor. Running copies the editor's
 * lines to the host, compiles, executes, and turns "[Error] (line:column)" messages into margin
 * markers and clickable items. A macro recording appends the recorder's lines below a dated
 * header.
 */
#include "uScriptForm.h"

#include "uDialogService.h"
#include "uFichierMan.h"
#include "uImageModules.h"
#include "uKwBar.h"
#include "uKwButtons.h"
#include "uKwScript.h"
#include "uMacro.h"
#include "uPascalEditor.h"
#include "uScriptFileActions.h"
#include "uShortcutRule.h"
#include "uWndComponent.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <stdexcept>

namespace dd {

// The editor's background is normal or recording; the message list's is reset (cleared) or after a
// run.
const TColor TScriptForm::kNormalColor = clInfoBk;
const TColor TScriptForm::kRecordingColor = clWhite;
const TColor TScriptForm::kMemoResetColor = clAppWorkSpace;
const TColor TScriptForm::kMemoRunColor = clInfoBk;

namespace {

constexpr int kBarHeight = 41;
constexpr int kButtonSize = 37;
constexpr int kMemoHeight = 49;
constexpr int kPanelWidth = 145;
constexpr int kPanelHeight = 265;
constexpr int kStatusHeight = 19;
constexpr int kStatusStateWidth = 120;
// Marker number 0 and margin 1; margin 0 holds the line numbers.
constexpr int kErrorMarker = 0;
constexpr int kMarkerMargin = 1;
// Where a message item keeps the position it names.
constexpr int kLineRole = Qt::UserRole;
constexpr int kColumnRole = Qt::UserRole + 1;

// "[Error] (12:5): ..." and the like: the kind and the position in the
// script itself (messages of include files name the file before the "(").
const QRegularExpression &PositionPattern()
{
    // Captures the kind, the line and the column. Only messages that begin with the bracketed kind
    // directly followed by "(" match, so messages naming an include file get no position.
    static const QRegularExpression pattern(QStringLiteral(R"(^\[(Error|Warning|Hint)\] \((\d+):(\d+)\))"));
    return pattern;
}

// A square button placed `left` pixels into the bar, 2 pixels from the top.
TKwImgSpeedButton *BarButton(TKwBar *bar, TImageList *images, const char *name, int left)
{
    auto *button = new TKwImgSpeedButton(bar);
    button->setObjectName(QLatin1String(name));
    button->SetImages(images);
    button->setGeometry(left, 2, kButtonSize, kButtonSize);
    return button;
}

} // namespace

const QStringList &TScriptForm::NewScriptTemplate()
{
    // Built once; OnNewFile joins these lines with '\n' to make a new document.
    static const QStringList lines = {
        QStringLiteral("//Write a script between begin and end."),
        QStringLiteral("//Don't forget to finish each command by ;"),
        QStringLiteral("begin"),
        QString(),
        QStringLiteral("end."),
    };
    return lines;
}

QString TScriptForm::CaptionFor(const QString &fullCaption) { return QStringLiteral("Script for ") + fullCaption; }

// m_host may be null; ExecuteScript then only clears the messages.
TScriptForm::TScriptForm(TKwScript *host, QWidget *parent) : QMainWindow(parent, Qt::Window), m_host(host)
{
    setObjectName(QStringLiteral("ScriptForm"));
    // The main window decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_images = AcquireQuorlaImages();
    CreateActions();
    CreateControls();
    CreateFileManager();
    CreateMenus();
    // Registering the actions on this window lets their shortcuts work while the page is active.
    al_script->AddActionsTo(this);

    // When the page is loaded: the captions of the macro actions and the
    // page's colour.
    naExecuteMacro->SetCaption(QStringLiteral("The following codes can be used"));
    naStartMacro->SetCaption(QStringLiteral("Start"));
    naStopMacro->SetCaption(QStringLiteral("Stop"));
    QPalette palette = centralWidget()->palette();
    palette.setColor(QPalette::Window, ColorToQColor(clAppWorkSpace));
    centralWidget()->setPalette(palette);
    centralWidget()->setAutoFillBackground(true);

    // The page starts on a new script.
    ficman_script->New();
    // ficman_script->New() above has run OnNewFile, so the editor already holds the template text.
    SetMemoColor(kMemoResetColor);

    // The same rectangle as raScriptFormSave's default: right and bottom are edges, giving an 800
    // by 560 window at 300,300.
    TRect bounds{300, 300, 1100, 860};
    setGeometry(bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
}

TScriptForm::~TScriptForm()
{
    // The widgets' own destruction moves the focus: this page must not hear it.
    disconnect(m_focusConnection);
    // The recorder holds a callback that captures this page, so it is stopped before the page goes
    // away.
    if (Recording())
        StopMacroLines();
}

void TScriptForm::CreateActions()
{
    al_script = new TKwActionList(this);
    al_script->setObjectName(QStringLiteral("al_script"));
    al_script->SetImages(m_images.get());

    raScriptFormSave = new TRectAction(al_script);
    raScriptFormSave->SetName(QStringLiteral("raScriptFormSave"));
    raScriptFormSave->SetScriptName(QStringLiteral("ScriptFormSave"));
    raScriptFormSave->SetCaption(QStringLiteral("ScriptFormSave"));
    raScriptFormSave->SetApplyWhenLoad(true);
    // Used when no saved rectangle exists.
    raScriptFormSave->OnDefault = [](TRect &rect) {
        rect = TRect{300, 300, 1100, 860};
        return true;
    };
    // Turns the window's geometry into left, top, right and bottom edges for saving.
    raScriptFormSave->BeforeSave = [this](TRect &rect) {
        const QRect g = geometry();
        rect = TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        return true;
    };
    // SetApplyWhenLoad makes a loaded rectangle resize the window.
    raScriptFormSave->OnAfterApply = [this](const TRect &rect) {
        setGeometry(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
    };
    al_script->AddAction(raScriptFormSave);

    naExecuteMacro = new TNopeAction(al_script);
    naExecuteMacro->SetName(QStringLiteral("naExecuteMacro"));
    naExecuteMacro->SetScriptName(QStringLiteral("ExecuteMacro"));
    naExecuteMacro->SetCaption(QStringLiteral("Execute"));
    naExecuteMacro->SetShortCut(TextToShortCut(QStringLiteral("F5")));
    naExecuteMacro->SetImageIndex(qiExecuteMacro);
    naExecuteMacro->SetHint(QStringLiteral("Exécuter la macro"));
    // Before the apply cycle writes the run's own macro line: a recording
    // ends here, so the finished macro runs and no line is written for it.
    naExecuteMacro->OnPrepare = [this] {
        if (Recording())
            StopMacro();
        return true;
    };
    // Runs after OnPrepare, so any recording has already been closed with "end.".
    naExecuteMacro->OnAfterApply = [this] { ExecuteScript(); };
    al_script->AddAction(naExecuteMacro);

    naStartMacro = new TNopeAction(al_script);
    naStartMacro->SetName(QStringLiteral("naStartMacro"));
    naStartMacro->SetCaption(QStringLiteral("Start"));
    naStartMacro->SetShortCut(TextToShortCut(QStringLiteral("F3")));
    naStartMacro->SetImageIndex(qiStartMacro);
    naStartMacro->SetHint(QStringLiteral("Commencer à  enregistrer une macro"));
    naStartMacro->OnAfterApply = [this] { StartMacro(); };
    al_script->AddAction(naStartMacro);

    naStopMacro = new TNopeAction(al_script);
    naStopMacro->SetName(QStringLiteral("naStopMacro"));
    naStopMacro->SetCaption(QStringLiteral("Stop"));
    naStopMacro->SetShortCut(TextToShortCut(QStringLiteral("F4")));
    naStopMacro->SetImageIndex(qiStopMacro);
    naStopMacro->SetHint(QStringLiteral("Arrêter l'enregistrement de la macro"));
    naStopMacro->OnAfterApply = [this] { StopMacro(); };
    al_script->AddAction(naStopMacro);
}

void TScriptForm::CreateControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    // Resizes of the client area reach eventFilter, which lays the controls out again.
    client->installEventFilter(this);
    TImageList *images = m_images.get();

    ScriptBar = new TKwBar(client);
    ScriptBar->setObjectName(QStringLiteral("ScriptBar"));
    ScriptBar->SetButtonHeight(kButtonSize);
    ScriptBar->SetButtonWidth(kButtonSize);
    ScriptBar->SetButtonTop(2);
    ScriptBar->setGeometry(0, 0, 800, kBarHeight);
    NewBtn = BarButton(ScriptBar, images, "NewBtn", 0);
    openBtn = BarButton(ScriptBar, images, "openBtn", 1 * kButtonSize);
    PasteBtn = BarButton(ScriptBar, images, "PasteBtn", 2 * kButtonSize);
    SaveAsBtn = BarButton(ScriptBar, images, "SaveAsBtn", 3 * kButtonSize);
    ParentFolderBtn = BarButton(ScriptBar, images, "ParentFolderBtn", 4 * kButtonSize);
    sep = new TKwSeparator(ScriptBar);
    sep->setObjectName(QStringLiteral("sep"));
    // A 100-pixel gap after the five file buttons: Help starts at 5 × 37 + 100 = 285 and the page
    // button at 322.
    sep->setGeometry(5 * kButtonSize, 2, 100, kButtonSize);
    HelpBtn = BarButton(ScriptBar, images, "HelpBtn", 5 * kButtonSize + 100);
    ScriptPageBtn = BarButton(ScriptBar, images, "ScriptPageBtn", 6 * kButtonSize + 100);
    ScriptPageBtn->setToolTip(QStringLiteral("Close the page of Scripts"));

    Editor = new QsciScintilla(client);
    Editor->setObjectName(QStringLiteral("Editor"));
    SetupPascalEditor(*Editor, ColorToQColor(kNormalColor));
    Editor->setMarginLineNumbers(0, true);
    // Wide enough for four digits of line numbers.
    Editor->setMarginWidth(0, QStringLiteral("0000"));
    Editor->setMarginType(kMarkerMargin, QsciScintilla::SymbolMargin);
    Editor->setMarginWidth(kMarkerMargin, 14);
    // Margin 1 shows only the error marker's bit.
    Editor->setMarginMarkerMask(kMarkerMargin, 1 << kErrorMarker);
    Editor->markerDefine(QsciScintilla::RightTriangle, kErrorMarker);
    Editor->setMarkerBackgroundColor(ColorToQColor(clRed), kErrorMarker);
    Editor->setMarkerForegroundColor(ColorToQColor(clMaroon), kErrorMarker);

    Memo = new QListWidget(client);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setFixedHeight(kMemoHeight);
    // A click, or activation by Enter or double-click, jumps to the message's position.
    connect(Memo, &QListWidget::itemClicked, this, &TScriptForm::MessageClicked);
    connect(Memo, &QListWidget::itemActivated, this, &TScriptForm::MessageClicked);

    Panel = new QWidget(client);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->resize(kPanelWidth, kPanelHeight);
    ExecuteBtn = new TKwButton(Panel);
    ExecuteBtn->setObjectName(QStringLiteral("ExecuteBtn"));
    ExecuteBtn->SetImages(images);
    ExecuteBtn->setGeometry(12, 16, 120, 32);
    ExecuteBtn->SetShowCaption(true);
    ExecuteBtn->SetAction(naExecuteMacro);
    MacrosGroup = new QGroupBox(QStringLiteral("Macros"), Panel);
    MacrosGroup->setObjectName(QStringLiteral("MacrosGroup"));
    MacrosGroup->setGeometry(12, 72, 120, 116);
    StartMacroBtn = new TKwButton(MacrosGroup);
    StartMacroBtn->setObjectName(QStringLiteral("StartMacroBtn"));
    StartMacroBtn->SetImages(images);
    StartMacroBtn->setGeometry(12, 28, 96, 32);
    StartMacroBtn->SetAction(naStartMacro);
    StopMacroBtn = new TKwButton(MacrosGroup);
    StopMacroBtn->setObjectName(QStringLiteral("StopMacroBtn"));
    StopMacroBtn->SetImages(images);
    StopMacroBtn->setGeometry(12, 72, 96, 32);
    StopMacroBtn->SetAction(naStopMacro);

    statusbar = new QWidget(client);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    statusbar->resize(800, kStatusHeight);
    StatusFile = new QLabel(statusbar);
    StatusFile->setObjectName(QStringLiteral("StatusFile"));
    StatusFile->setAlignment(Qt::AlignCenter);
    StatusFile->setFrameShape(QFrame::Panel);
    StatusFile->setFrameShadow(QFrame::Sunken);
    StatusState = new QLabel(statusbar);
    StatusState->setObjectName(QStringLiteral("StatusState"));
    StatusState->setFrameShape(QFrame::Panel);
    StatusState->setFrameShadow(QFrame::Sunken);
}

void TScriptForm::CreateMenus()
{
    m_scriptsMenu = menuBar()->addMenu(QStringLiteral("Scripts"));
    m_scriptsMenu->setObjectName(QStringLiteral("Scripts1"));
    m_showHelp = new QAction(QStringLiteral("Afficher l'Aide"), this);
    m_showHelp->setObjectName(QStringLiteral("AfficherlAide1"));
    // m_helpAction stays null until BindPageActions; until then the item does nothing.
    connect(m_showHelp, &QAction::triggered, this, [this] {
        if (m_helpAction)
            m_helpAction->trigger();
    });
    m_closePage = new QAction(QStringLiteral("Fermer"), this);
    m_closePage->setObjectName(QStringLiteral("Fermer1"));
    // Without a page action, the item closes this window.
    connect(m_closePage, &QAction::triggered, this, [this] {
        if (m_pageAction)
            m_pageAction->trigger();
        else
            close();
    });
    m_scriptsMenu->addAction(ficman_script->naNewFile);
    m_scriptsMenu->addAction(ficman_script->waOpenFile);
    m_scriptsMenu->addAction(ficman_script->naPasteFile);
    m_scriptsMenu->addAction(ficman_script->naSaveFile);
    m_scriptsMenu->addAction(ficman_script->waSaveFileAs);
    m_scriptsMenu->addSeparator();
    m_scriptsMenu->addAction(ficman_script->naParentFolder);
    m_scriptsMenu->addSeparator();
    // Shown only while they name an existing file.
    for (int k = 0; k < 5; ++k)
        m_scriptsMenu->addAction(ficman_script->naRecent[size_t(k)]);
    // naRecent must hold at least five entries for the loop above.
    m_scriptsMenu->addSeparator();
    m_scriptsMenu->addAction(m_showHelp);
    m_scriptsMenu->addAction(m_closePage);

    m_macrosMenu = menuBar()->addMenu(QStringLiteral("Macros"));
    m_macrosMenu->setObjectName(QStringLiteral("Macros1"));
    m_macrosMenu->addAction(naStartMacro);
    m_macrosMenu->addAction(naStopMacro);
    m_macrosMenu->addAction(naExecuteMacro);
}

void TScriptForm::CreateFileManager()
{
    ficman_script = new TFichierMan(this);
    ficman_script->setObjectName(QStringLiteral("ficman_script"));
    // The actions must exist before NameScriptFileActions renames them.
    ficman_script->CreateNew();
    NameScriptFileActions(*ficman_script);
    ficman_script->SetFilter(QStringLiteral("Macro Files (*.txt)|*.txt"));
    ficman_script->DefaultExtension = QStringLiteral(".txt");
    ficman_script->NewFileName = QStringLiteral("script.txt");
    ficman_script->SetRecentLength(50);
    ficman_script->DeleteExisting = ctAskif;
    ficman_script->SaveType = ctAskif;
    ficman_script->SetDragControl(Editor);
    // A drag of the file starts from the margin only: in the text the mouse
    // selects.
    ficman_script->CanStartDrag = [this](QWidget *widget, const QPoint &position) {
        // MarginsWidth covers the line-number and marker margins together.
        return widget == Editor->viewport() && position.x() < MarginsWidth();
    };
    // Checked before the file becomes the document: a file that cannot be
    // read never becomes current, so no later save can overwrite it.  Opening
    // from a drop or a recent entry asks to save a modified script first,
    // as the open command does.
    ficman_script->OnTestExtension = [this](const QString &, const QString &fileName) {
        // CloseQuery runs first. If a save of the modified script was asked for and did not
        // happen, the file is not read and the open stops.
        return CloseQuery() && ReadScript(fileName);
    };
    ficman_script->OnOpenFile = [this](const QString &fileName) {
        // Moves the text that ReadScript checked into the editor; the pending copy is then
        // dropped.
        LoadEditorText(m_pendingText);
        m_pendingText.clear();
        ShowDocumentState(fileName, QStringLiteral("Open"));
        return true;
    };
    ficman_script->OnSaveFile = [this](const QString &fileName) { return WriteScript(fileName); };
    ficman_script->OnNewFile = [this] {
        LoadEditorText(NewScriptTemplate().join(QLatin1Char('\n')));
        ShowDocumentState(ficman_script->CurrentFileName(), QStringLiteral("New"));
    };
    connect(Editor, &QsciScintilla::textChanged, this, [this] {
        // m_loading keeps text set by LoadEditorText from marking the document modified.
        if (m_loading)
            return;
        ficman_script->SetModified(true);
        ShowDocumentState(ficman_script->CurrentFileName(), QStringLiteral("Modified"));
    });
    // While the editor has the focus Ctrl+V pastes text into it; elsewhere
    // it pastes a script file.
    m_pasteShortCut = ficman_script->naPasteFile->ShortCut();
    // The connection is kept so the destructor can cut it. TShortCut(0) removes the shortcut while
    // the editor has the focus, so Ctrl+V reaches the editor.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        const bool inEditor = now && (now == Editor || Editor->isAncestorOf(now));
        ficman_script->naPasteFile->SetShortCut(inEditor ? TShortCut(0) : m_pasteShortCut);
    });
    ficman_script->AddActionsTo(this);

    NewBtn->SetAction(ficman_script->naNewFile);
    openBtn->SetAction(ficman_script->waOpenFile);
    PasteBtn->SetAction(ficman_script->naPasteFile);
    // The button named SaveAsBtn is bound to the plain save action.
    SaveAsBtn->SetAction(ficman_script->naSaveFile);
    ParentFolderBtn->SetAction(ficman_script->naParentFolder);
}

int TScriptForm::MarginsWidth() const
{
    int width = 0;
    // Adds up every margin the editor has, not just the visible ones in the text area.
    for (int margin = 0; margin < Editor->margins(); ++margin)
        width += Editor->marginWidth(margin);
    return width;
}

void TScriptForm::ShowDocumentState(const QString &fileName, const QString &state)
{
    // Shows only the file name, without its folder.
    StatusFile->setText(QFileInfo(fileName).fileName());
    StatusState->setText(state);
}

void TScriptForm::LoadEditorText(const QString &text)
{
    // The recording's text is gone: the recorder must not write into the
    // new document.
    if (Recording())
        StopMacro();
    // setText fires textChanged; m_loading tells that handler to ignore it.
    m_loading = true;
    Editor->setText(text);
    // Emptying the undo history keeps Undo from bringing back the previous document.
    Editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    m_loading = false;
    ClearErrorMarks();
    ResetColors(kNormalColor);
}

bool TScriptForm::ReadScript(const QString &fileName)
{
    auto refuse = [&](const QString &why) {
        DialogService().ShowMessage(QStringLiteral("The script ") + PlainToMarkup(fileName)
                                    + QStringLiteral(" cannot be opened:\n") + PlainToMarkup(why));
        return false;
    };
    // A name that does not survive the conversion to the system's file
    // names (UTF-8) would open another file, or none.
    if (QFile::decodeName(QFile::encodeName(fileName)) != fileName || fileName.contains(QChar::ReplacementCharacter))
        return refuse(QStringLiteral("its name is not valid UTF-8 text"));
    QFile file(fileName);
    // Refuses folders and missing paths before opening.
    if (!QFileInfo(fileName).isFile())
        return refuse(QStringLiteral("it is not a file"));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll can fail after a successful open; the error is checked here.
    if (file.error() != QFileDevice::NoError)
        return refuse(file.errorString());
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // Any invalid UTF-8 sequence in the file refuses the whole file, so nothing is half-loaded.
    if (decoder.hasError())
        return refuse(QStringLiteral("it is not UTF-8 text"));
    // The editor is untouched until OnOpenFile; a refusal leaves the current document as it was.
    m_pendingText = text;
    return true;
}

bool TScriptForm::WriteScript(const QString &fileName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file intact.
    QSaveFile file(fileName);
    const QByteArray bytes = Editor->text().toUtf8();
    // The checks short-circuit, so the error shown comes from the first step that failed.
    if (QFile::decodeName(QFile::encodeName(fileName)) != fileName || !file.open(QIODevice::WriteOnly)
        || file.write(bytes) != bytes.size() || !file.commit()) {
        DialogService().ShowMessage(QStringLiteral("The script could not be saved as ") + PlainToMarkup(fileName)
                                    + QStringLiteral(":\n") + PlainToMarkup(file.errorString()));
        return false;
    }
    ShowDocumentState(fileName, QStringLiteral("Saved"));
    return true;
}

bool TScriptForm::CloseQuery()
{
    // True when nothing is modified or the user declines to save (the changes are then lost).
    // After a save it is true only if the save cleared the modified flag, so a cancelled save
    // dialog returns false.
    if (!ficman_script->Modified())
        return true;
    if (!DialogService().AskYesNo(
            QStringLiteral("Do you want to save the open file ?\r\nIf not, all changes will be lost")))
        return true;
    ficman_script->naSaveFile->Execute();
    return !ficman_script->Modified();
}

void TScriptForm::BindPageActions(QAction *help, QAction *page)
{
    m_helpAction = help;
    m_pageAction = page;
    HelpBtn->SetAction(help);
    ScriptPageBtn->SetAction(page);
}

void TScriptForm::ForwardKeysTo(QWidget *mainWindow) { ForwardUnusedKeys(this, mainWindow); }

void TScriptForm::ShowPage()
{
    show();
    // Laid out after show, when the client area has its final size.
    FormResize();
    raise();
    activateWindow();
}

void TScriptForm::HidePage() { hide(); }

// --- colours and messages

void TScriptForm::ResetColors(TColor color) { SetPascalEditorBackground(*Editor, ColorToQColor(color)); }

void TScriptForm::SetMemoColor(TColor color)
{
    QPalette palette = Memo->palette();
    // The Base role is the list's background.
    palette.setColor(QPalette::Base, ColorToQColor(color));
    Memo->setPalette(palette);
}

void TScriptForm::AppendMessages(const QStringList &lines)
{
    for (const QString &line : lines) {
        auto *item = new QListWidgetItem(line, Memo);
        const QRegularExpressionMatch match = PositionPattern().match(line);
        if (!match.hasMatch())
            continue;
        const int row = match.captured(2).toInt(), column = match.captured(3).toInt();
        item->setData(kLineRole, row);
        item->setData(kColumnRole, column);
        if (match.captured(1) == QLatin1String("Error") && row >= 1)
            Editor->markerAdd(row - 1, kErrorMarker);
    }
    // Keeps the newest messages visible.
    Memo->scrollToBottom();
}

void TScriptForm::ClearErrorMarks() { Editor->markerDeleteAll(kErrorMarker); }

QList<int> TScriptForm::ErrorLines() const
{
    QList<int> lines;
    // markerFindNext returns -1 when no later line has the marker, which ends the loop.
    for (int line = Editor->markerFindNext(0, 1 << kErrorMarker); line >= 0;
         line = Editor->markerFindNext(line + 1, 1 << kErrorMarker))
        lines << line;
    return lines;
}

void TScriptForm::MessageClicked(QListWidgetItem *item)
{
    // Only messages that matched PositionPattern carry a line.
    if (!item || !item->data(kLineRole).isValid())
        return;
    GoToPosition(item->data(kLineRole).toInt(), item->data(kColumnRole).toInt());
    Editor->setFocus();
}

void TScriptForm::GoToPosition(int line, int column)
{
    const int row = std::clamp(line - 1, 0, std::max(0, Editor->lines() - 1));
    QString text = Editor->text(row);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    // The engine counts the bytes of the line's UTF-8 text.
    const QByteArray bytes = text.toUtf8();
    // The column counts UTF-8 bytes and is turned into a character index. Example: on the line
    // "é:=1", column 3 gives 2 bytes, which decode to "é", index 1.
    const int byteColumn = std::clamp(column - 1, 0, int(bytes.size()));
    const int index = int(QString::fromUtf8(bytes.left(byteColumn)).size());
    Editor->setCursorPosition(row, index);
    Editor->ensureLineVisible(row);
}

// --- the recorder

bool TScriptForm::Recording() const { return m_recording && MacroLines(); }

void TScriptForm::AppendEditorLine(const QString &line)
{
    const QString text = Editor->text();
    // Starts a new line unless the text is empty or already ends with one.
    const bool newLine = !text.isEmpty() && !text.endsWith(QLatin1Char('\n'));
    // Inserted at the end as an undoable step (QsciScintilla::append
    // would empty the undo history).
    const QByteArray bytes = ((newLine ? QStringLiteral("\n") : QString()) + line).toUtf8();
    // Editor->length() is the document's length in bytes, which SCI_INSERTTEXT takes as its
    // position.
    Editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(Editor->length()),
                          bytes.constData());
}

void TScriptForm::StartMacro()
{
    // The white background marks the recording.
    ResetColors(kRecordingColor);
    Memo->clear();
    SetMemoColor(kMemoResetColor);
    ClearErrorMarks();
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    const QString header = QStringLiteral("//Macro saved on ") + locale.toString(now.date(), QLocale::LongFormat)
                           + QStringLiteral(" at ") + locale.toString(now.time(), QLocale::LongFormat);
    // One undoable step: the earlier text comes back with a single undo.
    Editor->beginUndoAction();
    Editor->selectAll();
    Editor->replaceSelectedText(header + QStringLiteral("\n\nbegin"));
    Editor->endUndoAction();
    // Restarting drops the earlier recording and its lines.
    m_recording = true;
    // Each line the recorder produces is appended to the editor as its own undoable insertion.
    StartMacroLines([this](const QString &line) { AppendEditorLine(line); });
}

void TScriptForm::StopMacro()
{
    ResetColors(kNormalColor);
    // When the recorder is no longer active, only the flag is reset and no "end." is written.
    if (!Recording()) {
        m_recording = false;
        return;
    }
    StopMacroLines();
    m_recording = false;
    // Closes the "begin" written by StartMacro.
    AppendEditorLine(QStringLiteral("end."));
}

// --- running

void TScriptForm::ExecuteScript()
{
    // A script that triggers this command again while it runs gets an exception instead of a
    // nested run.
    if (m_running)
        throw std::runtime_error("The script page is already running a script");
    Memo->clear();
    SetMemoColor(kMemoResetColor);
    ClearErrorMarks();
    if (!m_host)
        return;
    // The guard resets m_running on any exit, including an exception thrown by Compile or Execute.
    struct TRunning {
        bool &flag;
        explicit TRunning(bool &f) : flag(f) { flag = true; }
        ~TRunning() { flag = false; }
    } running(m_running);
    // Splits on '\n' and drops a trailing '\r', so CRLF text gives the same lines as LF text.
    m_host->Script = Editor->text().split(QLatin1Char('\n'));
    for (QString &line : m_host->Script)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    m_host->Compile();
    // Messages are shown after compiling and again after executing, before the list takes the run
    // colour.
    AppendMessages(m_host->Messages());
    m_host->Execute();
    AppendMessages(m_host->Messages());
    SetMemoColor(kMemoRunColor);
}

// --- layout

void TScriptForm::FormResize()
{
    QWidget *client = centralWidget();
    const int w = client->width(), h = client->height();
    ScriptBar->setGeometry(0, 0, w, kBarHeight);
    statusbar->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
    Editor->move(8, ScriptBar->height() + 8);
    Memo->move(8, Memo->y());
    // Example with an 800 × 560 client: 560 − 49 − 19 − 41 − 24 = 427 pixels of editor height.
    const int editorHeight = h - Memo->height() - statusbar->height() - ScriptBar->height() - 24;
    // The panel sits at the right edge, its bottom level with the top of the message list.
    Panel->move(w - Panel->width(), h - Panel->height() - Memo->height());
    // Example: 800 − 145 − 8 = 647 pixels, shared by the editor and the message list.
    const int editorWidth = w - Panel->width() - 8;
    Editor->resize(std::max(0, editorWidth), std::max(0, editorHeight));
    // The message list follows the editor 8 pixels below it.
    Memo->setGeometry(8, Editor->y() + Editor->height() + 8, std::max(0, editorWidth), Memo->height());
    // The separator stretches to leave two buttons' width at the bar's right end.
    sep->resize(std::max(0, w - sep->x() - 2 * ScriptBar->ButtonWidth()), sep->height());
    const int stateWidth = kStatusStateWidth;
    StatusFile->setGeometry(0, 0, std::max(0, w - stateWidth), kStatusHeight);
    StatusState->setGeometry(w - stateWidth, 0, stateWidth, kStatusHeight);
}

bool TScriptForm::eventFilter(QObject *watched, QEvent *event)
{
    // The controls sit in the client area below the menu bar.
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        FormResize();
    // The event is never consumed, so the client area still handles its own resize.
    return QMainWindow::eventFilter(watched, event);
}

void TScriptForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormResize();
    // The first time, the page opens on the editor, ready for typing (left
    // alone, activation would give the focus to the tool bar's first
    // button); later it keeps the control the user was in.
    if (!focusWidget())
        Editor->setFocus();
}

} // namespace dd
