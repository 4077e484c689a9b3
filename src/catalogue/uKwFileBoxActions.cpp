// The file box's actions: creation with their stored attributes, lookup after
// a stored description was loaded, and the handlers that do their work.

#include "uKwFileBox.h"

#include "uDialogService.h"
#include "uSRFichier.h"

#include <QFileInfo>

namespace dd {

namespace {

// Sets up the file box's actions in three passes, each of which first runs the same pass of
// TKwActionComponent. BindActions pairs each action member with the name it is bound under.
// InitActions gives each action its script name, caption, hint, shortcut, image and load flag from
// one table, then sets the defaults. AttachHandlers connects the callbacks. Prepare callbacks
// collect input, mostly through DialogService, and return false when the user gives none; apply
// callbacks pass the value to the box's own methods. Before-save callbacks decide what is stored.
const QString kTextFilter = QStringLiteral("Text files (*.txt)");

// Virtual key codes of the shortcuts below.
enum : TShortCut { vkEscape = 0x1B, vkF7 = 0x76, vkF8 = 0x77 };
// Ors the letter's character code with the modifier flags, so Key('O', scCtrl) is the code of 'O'
// together with the Ctrl flag.
constexpr TShortCut Key(char letter, TShortCut modifiers)
{
    return TShortCut(modifiers | TShortCut(letter));
}

// One row of the InitActions table; the loop there copies each field into its action, converting
// the strings with QString::fromLatin1.
struct TActionInit {
    TCustomAbstractAction *action;
    const char *scriptName;
    const char *caption;
    const char *hint;
    TShortCut shortCut;
    int image;
    bool applyWhenLoad;
};

} // namespace

// The base component's actions are bound first, then each of this box's actions under a name equal
// to its member name; create is passed unchanged to every call.
void TKwFileBox::BindActions(bool create)
{
    TKwActionComponent::BindActions(create);
    BindAction(saFileNames, QStringLiteral("saFileNames"), create);
    BindAction(baOpenlastFiles, QStringLiteral("baOpenlastFiles"), create);
    BindAction(waActiveFile, QStringLiteral("waActiveFile"), create);
    BindAction(saOpenFiles, QStringLiteral("saOpenFiles"), create);
    BindAction(waOpenFolder, QStringLiteral("waOpenFolder"), create);
    BindAction(waRecallFolder, QStringLiteral("waRecallFolder"), create);
    BindAction(waOpenPlayList, QStringLiteral("waOpenPlayList"), create);
    BindAction(naOpenPreferredFolder, QStringLiteral("naOpenPreferredFolder"), create);
    BindAction(naOpenPreferredPlayList, QStringLiteral("naOpenPreferredPlayList"), create);
    BindAction(naPasteFiles, QStringLiteral("naPasteFiles"), create);
    BindAction(naOpenAll, QStringLiteral("naOpenAll"), create);
    BindAction(naVider, QStringLiteral("naVider"), create);
    BindAction(naClearSelected, QStringLiteral("naClearSelected"), create);
    BindAction(naClearBase, QStringLiteral("naClearBase"), create);
    BindAction(naAbort, QStringLiteral("naAbort"), create);
    BindAction(waSavePlayList, QStringLiteral("waSavePlayList"), create);
    BindAction(naSavePreferredPlayList, QStringLiteral("naSavePreferredPlayList"), create);
    BindAction(iaParentFolder, QStringLiteral("iaParentFolder"), create);
    BindAction(waPreferredFolderName, QStringLiteral("waPreferredFolderName"), create);
    BindAction(waPreferredPlayListName, QStringLiteral("waPreferredPlayListName"), create);
    BindAction(waSort, QStringLiteral("waSort"), create);
    BindAction(waFiltre, QStringLiteral("waFiltre"), create);
    BindAction(caFiltrer, QStringLiteral("caFiltrer"), create);
}

// The loop dereferences every action pointer in the table without checking it, so each listed
// action must be non-null when this runs, unlike in AttachHandlers.
void TKwFileBox::InitActions()
{
    TKwActionComponent::InitActions();
    const TActionInit table[] = {
        {saFileNames, "FileNames", "FileNames", "", 0, -1, false},
        {baOpenlastFiles, "OpenlastFiles", "ReOpen", "ReOpen the files", 0, -1, true},
        {waActiveFile, "ActiveFile", "Active File", "Change the active file", 0, -1, true},
        {saOpenFiles, "OpenFiles", "Open...", "Open files", Key('O', scCtrl), 10, false},
        {waOpenFolder, "OpenFolder", "Folder", "Open a folder", Key('F', scCtrl), 17, false},
        {waRecallFolder, "RecallFolder", "Folder", "Recall a folder", Key('F', scCtrl), 22, false},
        {waOpenPlayList, "OpenPlayList", "Playlist", "Open a playlist", Key('U', scCtrl), 12, false},
        {naOpenPreferredFolder, "OpenPreferredFolder", "Preferred Folder", "Open the preferred folder", vkF7, 14,
         false},
        {naOpenPreferredPlayList, "OpenPreferredPlayList", "Preferred playlist", "Open the preferred playlist", vkF8,
         13, false},
        {naPasteFiles, "PasteFiles", "Paste", "Paste files", Key('V', scCtrl), 5, false},
        {naOpenAll, "OpenAll", "All", "Open all files", TShortCut(TShortCut(vkF7) | scCtrl | scShift), -1, false},
        {naVider, "Vider", "Empty", "Empty the list", Key('X', scCtrl | scShift), 15, false},
        {naClearSelected, "ClearSelected", "Remove", "Remove the selected files without destroying them",
         Key('X', scCtrl), -1, false},
        {naClearBase, "ClearBase", "Clear the Database",
         "Empty all the base of files\r\nYou will need to recharge them from your system to be able to use them",
         Key('X', scCtrl | scShift), 23, false},
        {naAbort, "Abort", "Abort", "Abort the current operations", vkEscape, 16, false},
        {waSavePlayList, "SavePlayList", "Save as...", "Save the list of files in a text file",
         Key('S', scCtrl | scShift), 21, false},
        {naSavePreferredPlayList, "SavePreferredPlayList", "Save", "Save the playlist", Key('S', scCtrl), -1, false},
        {iaParentFolder, "ParentFolder", "Parent folder", "Open the parent folder of the selected file", 0, 7, false},
        {waPreferredFolderName, "PreferredFolderName", "Preferred Folder", "Change the name of the preferred folder",
         Key('F', scCtrl | scShift), -1, false},
        {waPreferredPlayListName, "PreferredPlayListName", "Preferred playlist",
         "Change the name of the preferred Playlist", Key('L', scCtrl | scShift), -1, false},
        {waSort, "Sort", "Columns for Sorting", "Change the Columns for Sorting", 0, -1, false},
        {waFiltre, "Filtre", "Filter", "Filter for the database of files", 0, -1, true},
        {caFiltrer, "Filtrer", "Apply Filter", "Filter the list of database files", 0, -1, false},
    };
    // Every row is applied the same way; Name comes from the action's own InternalId rather than
    // from the table, and every action is included in the preferences.
    for (const TActionInit &init : table) {
        init.action->SetName(init.action->InternalId());
        init.action->SetScriptName(QString::fromLatin1(init.scriptName));
        init.action->SetCaption(QString::fromLatin1(init.caption));
        init.action->SetHint(QString::fromLatin1(init.hint));
        init.action->SetShortCut(init.shortCut);
        init.action->SetImageIndex(init.image);
        init.action->SetApplyWhenLoad(init.applyWhenLoad);
        init.action->SetIncludePrefs(true);
    }
    // These defaults follow each action's value type, which is a bool for baOpenlastFiles and
    // caFiltrer and an index for iaParentFolder; caFiltrer also gets its own caption and hint for
    // each of its two states.
    baOpenlastFiles->SetDefaultValue(true);
    iaParentFolder->SetDefaultValue(0);
    caFiltrer->SetTrueCaption(QStringLiteral("Apply Filter"));
    caFiltrer->SetFalseCaption(QStringLiteral("Do not Filter"));
    caFiltrer->SetTrueHint(QStringLiteral("Filter the list of database files"));
    caFiltrer->SetFalseHint(QStringLiteral("do not filter the list of database files"));
    caFiltrer->SetDefaultValue(false);
}

// The dialog starts in value only when value names an existing directory, otherwise with no start
// folder. An empty result counts as a cancel: it returns false and value keeps its old text.
bool TKwFileBox::PickFolder(const QString &title, QString &value)
{
    const QString start = QFileInfo(value).isDir() ? value : QString();
    const QString folder = DialogService().PickFolder(title, start);
    if (folder.isEmpty())
        return false;
    value = folder;
    return true;
}

void TKwFileBox::AttachHandlers()
{
    TKwActionComponent::AttachHandlers();
    // Shared apply handler of the two file-list actions; an empty list opens nothing.
    const auto openFiles = [this](const QStringList &files) {
        if (!files.isEmpty())
            OpenFiles(files);
    };
    if (saOpenFiles) {
        saOpenFiles->OnInternalPrepare = [this](QStringList &files) {
            // The box's Filter, when set, comes before the catch-all filter and is joined to it by
            // ";;": a Filter of "Text files (*.txt)" gives "Text files (*.txt);;All files (*)".
            // When nothing is chosen, it returns false and files is left untouched.
            const QString filter =
                (Filter.isEmpty() ? QString() : Filter + QStringLiteral(";;")) + QStringLiteral("All files (*)");
            const QStringList chosen =
                DialogService().OpenFiles(QStringLiteral("Select the files to open"), m_initialDir, filter, true);
            if (chosen.isEmpty())
                return false;
            files = chosen;
            return true;
        };
        saOpenFiles->OnInternalApply = openFiles;
    }
    if (saFileNames) {
        saFileNames->OnInternalApply = openFiles;
        // The stored file names are the box's current listed captions, whatever value the action
        // held.
        saFileNames->OnInternalBeforeSave = [this](QStringList &files) {
            GetListedCaptions(files);
            return true;
        };
    }
    if (baOpenlastFiles) {
        // Keeps the choice in m_openLastFiles for the save handler. When it is true, the file list
        // is applied before the active file, so the active file is added after the other files are
        // opened. When it is false, both stored values are emptied instead of applied.
        baOpenlastFiles->OnInternalApply = [this](const bool &open) {
            m_openLastFiles = open;
            if (open) {
                if (saFileNames)
                    saFileNames->Apply();
                if (waActiveFile)
                    waActiveFile->Apply();
            } else {
                if (saFileNames)
                    saFileNames->SetValue({});
                if (waActiveFile)
                    waActiveFile->SetValue(QString());
            }
        };
        // The saved flag comes from m_openLastFiles, not from the action; when it is false the
        // file names are emptied as well.
        baOpenlastFiles->OnInternalBeforeSave = [this](bool &open) {
            open = m_openLastFiles;
            if (!open && saFileNames)
                saFileNames->SetValue({});
            return true;
        };
    }
    if (waActiveFile) {
        // A path that is empty or no longer exists is ignored. The unique_ptr owns the record and
        // destroys it when this handler returns, so AddFile holds it only for the length of the
        // call.
        waActiveFile->OnInternalApply = [this](const QString &path) {
            if (path.isEmpty() || !QFileInfo::exists(path))
                return;
            std::unique_ptr<TSRFichier> record = CreateItem(path);
            AddFile(record.get());
        };
        // The active file is always stored as empty text.
        waActiveFile->OnInternalBeforeSave = [](QString &path) {
            path.clear();
            return true;
        };
    }
    if (waOpenFolder) {
        // The dialog starts from the folder this action last held, provided that is still a
        // directory; a cancel returns false.
        waOpenFolder->OnInternalPrepare = [this](QString &folder) {
            folder = waOpenFolder->Value();
            return PickFolder(QStringLiteral("Select a folder"), folder);
        };
        waOpenFolder->OnInternalApply = [this](const QString &folder) { OpenFolder(folder); };
    }
    if (waRecallFolder) {
        waRecallFolder->OnInternalPrepare = [this](QString &folder) {
            folder = waRecallFolder->Value();
            return PickFolder(QStringLiteral("Select a folder"), folder);
        };
        waRecallFolder->OnInternalApply = [this](const QString &folder) { RecallFolder(folder); };
    }
    if (waOpenPlayList) {
        // Only the first file the dialog returns is kept; with none chosen it returns false.
        waOpenPlayList->OnInternalPrepare = [this](QString &file) {
            const QStringList chosen = DialogService().OpenFiles(QStringLiteral("Select the playlist to open"),
                                                                 m_initialDir, kTextFilter, false);
            if (chosen.isEmpty())
                return false;
            file = chosen.first();
            return true;
        };
        waOpenPlayList->OnInternalApply = [this](const QString &file) { OpenPlayList(file); };
    }
    // The preferred folder is opened without a check, while the preferred playlist below is opened
    // only when it names an existing regular file.
    if (naOpenPreferredFolder)
        naOpenPreferredFolder->OnInternalApply = [this] { OpenFolder(PreferredFolder); };
    if (naOpenPreferredPlayList)
        naOpenPreferredPlayList->OnInternalApply = [this] {
            if (QFileInfo(PreferredPlayList).isFile())
                OpenPlayList(PreferredPlayList);
        };
    if (naPasteFiles)
        naPasteFiles->OnInternalApply = [this] { PasteFiles(); };
    if (naOpenAll)
        naOpenAll->OnInternalApply = [this] { OpenAll(); };
    if (naVider)
        naVider->OnInternalApply = [this] { EmptyList(); };
    if (naClearSelected)
        naClearSelected->OnInternalApply = [this] { ClearSelected(); };
    if (naClearBase) {
        // The user's answer to the confirmation is the prepare result.
        naClearBase->OnInternalPrepare = [] {
            return DialogService().AskYesNo(QStringLiteral(
                "Do you really want to empty the entire File Database ?\r\nYou will need to reload them from your "
                "system to be able to use them.\r\nHowever, no files will be deleted from your system.\r\nOnly "
                "their records in the database will be deleted."));
        };
        naClearBase->OnInternalApply = [this] { ClearBase(); };
    }
    if (naAbort)
        naAbort->OnInternalApply = [this] { StopScan(); };
    if (waSavePlayList) {
        // An empty name from the save dialog means cancel; the playlist is then written with the
        // box's Titre and Slogan.
        waSavePlayList->OnInternalPrepare = [this](QString &file) {
            file = DialogService().SaveFile(QStringLiteral("Save the playlist as..."), m_initialDir, kTextFilter,
                                            QString());
            return !file.isEmpty();
        };
        waSavePlayList->OnInternalApply = [this](const QString &file) { SavePlayList(file, Titre, Slogan); };
    }
    if (naSavePreferredPlayList)
        naSavePreferredPlayList->OnInternalApply = [this] { SavePlayList(PreferredPlayList, Titre, Slogan); };
    if (iaParentFolder)
        iaParentFolder->OnInternalApply = [this](const std::int32_t &index) { ShowInExplorer(index); };
    if (waPreferredFolderName) {
        // Picks a folder the same way as waOpenFolder, but applying only replaces PreferredFolder
        // and opens nothing.
        waPreferredFolderName->OnInternalPrepare = [this](QString &folder) {
            folder = waPreferredFolderName->Value();
            return PickFolder(QStringLiteral("Select a folder"), folder);
        };
        waPreferredFolderName->OnInternalApply = [this](const QString &folder) { PreferredFolder = folder; };
    }
    if (waPreferredPlayListName) {
        waPreferredPlayListName->OnInternalPrepare = [this](QString &file) {
            const QStringList chosen = DialogService().OpenFiles(QStringLiteral("Choose the preferred playlist"),
                                                                 m_initialDir, kTextFilter, false);
            if (chosen.isEmpty())
                return false;
            file = chosen.first();
            return true;
        };
        // Applying only records the name and opens nothing.
        waPreferredPlayListName->OnInternalApply = [this](const QString &file) { PreferredPlayList = file; };
    }
    if (waSort)
        waSort->OnInternalApply = [this](const QString &order) { ApplySort(order); };
    if (waFiltre)
        waFiltre->OnInternalApply = [this](const QString &text) { FilterCaptions(text); };
    if (caFiltrer) {
        // Either state of the filter switch rebuilds the shown list, so switching filtering off
        // refreshes the list too.
        caFiltrer->OnInternalTrueApply = [this] { ShowList(); };
        caFiltrer->OnInternalFalseApply = [this] { ShowList(); };
    }
}

} // namespace dd
