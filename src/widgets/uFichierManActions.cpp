// The document file manager's actions: creation with their attributes,
// lookup after a stored description was loaded, and the handlers that do
// their work.

#include "uFichierMan.h"

#include "uDialogService.h"
#include "uShell.h"

#include <QFileInfo>

namespace dd {

namespace {

enum : TShortCut { vkF9 = 0x78 };
// The character code ORed with the modifier flags: Key('S', scCtrl | scShift) carries both flags
// together with 'S'.
constexpr TShortCut Key(char letter, TShortCut modifiers)
{
    return TShortCut(modifiers | TShortCut(letter));
}

// One row of InitActions' table; each field goes unchanged to the setter of the same name.
struct TActionInit {
    TCustomAbstractAction *action;
    const char *scriptName;
    const char *caption;
    const char *hint;
    TShortCut shortCut;
    int image;
    bool applyWhenLoad;
    bool includePrefs;
};

// Stem plus 1-based number: ("naRecent", 3) gives "naRecent3".
QString RecentName(const char *stem, int k)
{
    return QString::fromLatin1(stem) + QString::number(k);
}

} // namespace

// Each action pointer is bound under a fixed name, base class first. The recent pairs take
// numbered names, "naRecent1" to "naRecent10" and "waRecentFilename1" to "waRecentFilename10".
void TFichierMan::BindActions(bool create)
{
    TKwActionComponent::BindActions(create);
    BindAction(naNewFile, QStringLiteral("naNewFile"), create);
    BindAction(waOpenFile, QStringLiteral("waOpenFile"), create);
    BindAction(waCurrentFileName, QStringLiteral("waCurrentFileName"), create);
    BindAction(baOpenLastFile, QStringLiteral("baOpenLastFile"), create);
    BindAction(waInitialDir, QStringLiteral("waInitialDir"), create);
    BindAction(naPasteFile, QStringLiteral("naPasteFile"), create);
    BindAction(naSaveFile, QStringLiteral("naSaveFile"), create);
    BindAction(waSaveFileAs, QStringLiteral("waSaveFileAs"), create);
    BindAction(naCloseFile, QStringLiteral("naCloseFile"), create);
    BindAction(naParentFolder, QStringLiteral("naParentFolder"), create);
    for (int k = 1; k <= kRecentCount; ++k)
        BindAction(naRecent[size_t(k - 1)], RecentName("naRecent", k), create);
    for (int k = 1; k <= kRecentCount; ++k)
        BindAction(waRecentFilename[size_t(k - 1)], RecentName("waRecentFilename", k), create);
}

void TFichierMan::InitActions()
{
    TKwActionComponent::InitActions();
    // Fixed attributes per action. The recent entries are set in the loop below, because their
    // names depend on k.
    const TActionInit table[] = {
        {naNewFile, "NewFile", "New...", "Open a new file", Key('N', scCtrl), 8, false, false},
        {waOpenFile, "OpenFile", "Open...", "Open a file", Key('O', scCtrl), 10, false, true},
        {waCurrentFileName, "CurrentFileName", "Current File", "Current open file", 0, -1, true, true},
        {baOpenLastFile, "OpenLastFile", "Previous file", "Open the previous file at launch", 0, -1, true, true},
        {waInitialDir, "InitialDir", "Initial Folder",
         "If you change this folder, then files to open will be searched in it", 0, -1, true, true},
        {naPasteFile, "PasteFile", "Paste", "Paste a file", Key('V', scCtrl), 5, false, false},
        {naSaveFile, "SaveFile", "Save", "Save the current file", Key('S', scCtrl), 9, false, false},
        {waSaveFileAs, "SaveFileAs", "Save as...", "Name and save the current file", Key('S', scCtrl | scShift), 6,
         false, false},
        {naCloseFile, "CloseFile", "Close", "Close the selected file", Key('F', scCtrl), 11, false, false},
        {naParentFolder, "ParentFolder", "Parent folder", "Open the parent folder of the selected file", vkF9, 7,
         false, false},
    };
    auto init = [](TCustomAbstractAction *action, const QString &scriptName, const QString &caption,
                   const QString &hint, TShortCut shortCut, int image, bool applyWhenLoad, bool includePrefs) {
        // Each action's name is its internal id, kept apart from the script name in the table.
        action->SetName(action->InternalId());
        action->SetScriptName(scriptName);
        action->SetCaption(caption);
        action->SetHint(hint);
        action->SetShortCut(shortCut);
        action->SetImageIndex(image);
        action->SetApplyWhenLoad(applyWhenLoad);
        action->SetIncludePrefs(includePrefs);
    };
    for (const TActionInit &entry : table)
        init(entry.action, QString::fromLatin1(entry.scriptName), QString::fromLatin1(entry.caption),
             QString::fromLatin1(entry.hint), entry.shortCut, entry.image, entry.applyWhenLoad, entry.includePrefs);
    // Menu entries get a numbered caption and join preferences without applying at load. Name
    // entries have no hint and both apply at load and join preferences.
    for (int k = 1; k <= kRecentCount; ++k) {
        init(naRecent[size_t(k - 1)], RecentName("Recent", k), QString::number(k) + QLatin1Char(' '),
             QStringLiteral("Open the recent file"), 0, -1, false, true);
        init(waRecentFilename[size_t(k - 1)], RecentName("RecentFilename", k), RecentName("Filename", k), {}, 0, -1,
             true, true);
        // Hidden until an existing file is its entry.
        naRecent[size_t(k - 1)]->SetVisible(false);
    }
    // Matches m_openLastFile's initial value of true.
    baOpenLastFile->SetDefaultValue(true);
}

void TFichierMan::AttachHandlers()
{
    TKwActionComponent::AttachHandlers();
    if (naNewFile)
        naNewFile->OnInternalApply = [this] {
            // New, Open and PasteFile run only after Close succeeded, so a cancelled or failed
            // save keeps the current document.
            if (Close())
                New();
        };
    if (waOpenFile) {
        // Returns false when the dialog gave nothing; otherwise the first chosen file becomes the
        // value.
        waOpenFile->OnInternalPrepare = [this](QString &fileName) {
            const QStringList chosen = DialogService().OpenFiles(QStringLiteral("Select the file to open"),
                                                                 InitialDir(), FileFilterToQt(DialogFilter()), false);
            if (chosen.isEmpty())
                return false;
            fileName = chosen.first();
            return true;
        };
        waOpenFile->OnInternalApply = [this](const QString &fileName) {
            if (Close())
                Open(fileName);
        };
    }
    if (waCurrentFileName) {
        // Mirrors SetCurrent's fallback: an existing file gives state 0, anything else 1. The
        // recent list is untouched.
        waCurrentFileName->OnInternalApply = [this](const QString &fileName) {
            m_currentFileName = fileName;
            m_state = QFileInfo(fileName).isFile() ? 0 : 1;
        };
        waCurrentFileName->OnInternalBeforeSave = [this](QString &fileName) {
            // The name is stored only while a document is open and reopening is on; otherwise an
            // empty name is stored.
            fileName = m_state != 2 && m_openLastFile ? m_currentFileName : QString();
            return true;
        };
    }
    if (baOpenLastFile) {
        // With reopening on, m_currentFileName is opened when it names an existing file; otherwise
        // a new document is created.
        baOpenLastFile->OnInternalApply = [this](const bool &open) {
            m_openLastFile = open;
            if (!open)
                return;
            if (QFileInfo(m_currentFileName).isFile())
                Open(m_currentFileName);
            else
                New();
        };
        baOpenLastFile->OnInternalBeforeSave = [this](bool &open) {
            open = m_openLastFile;
            // With reopening off, saving the preferences also closes the document, which may ask
            // to save it.
            if (!open)
                Close();
            return true;
        };
    }
    if (waInitialDir) {
        waInitialDir->OnInternalPrepare = [this](QString &folder) {
            // A cancel keeps the folder as it was; the value is applied either way.
            folder = waInitialDir->Value();
            TFolderOptions options;
            options.mayCreateFolders = true;
            // The folder dialog starts in the stored folder only while it still exists.
            const QString start = QFileInfo(folder).isDir() ? folder : QString();
            if (const QString chosen = DialogService().PickFolder(QStringLiteral("Select a folder"), start, options);
                !chosen.isEmpty())
                folder = chosen;
            return true;
        };
        waInitialDir->OnInternalApply = [this](const QString &folder) { m_initialDir = folder; };
    }
    if (naPasteFile)
        naPasteFile->OnInternalApply = [this] {
            if (Close())
                PasteFile();
        };
    if (naSaveFile)
        naSaveFile->OnInternalApply = [this] {
            // A new document has no file yet, so Save goes through Save as and its dialog.
            if (m_state == 1) {
                if (waSaveFileAs)
                    waSaveFileAs->Execute();
            } else {
                Save();
            }
        };
    if (waSaveFileAs) {
        // The dialog supplies the name and applies the overwrite rule; SaveAs then writes.
        waSaveFileAs->OnInternalPrepare = [this](QString &fileName) { return SaveAsDialog(fileName); };
        waSaveFileAs->OnInternalApply = [this](const QString &fileName) { SaveAs(fileName); };
    }
    if (naCloseFile)
        naCloseFile->OnInternalApply = [this] { Close(); };
    if (naParentFolder)
        naParentFolder->OnInternalApply = [this] {
            // Nothing to show when no file is current.
            if (!m_currentFileName.isEmpty())
                ShowInFileManager(m_currentFileName);
        };
    for (int k = 1; k <= kRecentCount; ++k) {
        if (TNopeAction *recent = naRecent[size_t(k - 1)])
            recent->OnInternalApply = [this, k] { Open(RecentFile(k)); };
        if (TWidestringAction *name = waRecentFilename[size_t(k - 1)])
            name->OnInternalApply = [this, k](const QString &) { UpdateRecentCaption(k); };
    }
}

} // namespace dd
