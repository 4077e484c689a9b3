#pragma once
// The dialog service: the one way the program asks the user something through
// a message box or a file or folder dialog.  The program installs the Qt
// implementation; tests install a scripted one loaded with answers.  No other
// code constructs QMessageBox or QFileDialog.

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace dd {

// More of what an open or save dialog starts with.
struct TFileDialogOptions {
    // The filter selected at the start, counted from 1 as the program's
    // filter strings count them; a number out of range selects the first.
    int filterIndex = 1;
    // Added with a dot to a chosen name that has no extension ("txt"; a
    // leading dot is ignored).
    QString defaultSuffix;
};

// More of what the folder picker starts with.
struct TFolderOptions {
    // When not empty, the picker stays within this folder's tree and a
    // folder outside it is never returned.
    QString root;
    // Whether the picker offers to create a new folder.
    bool mayCreateFolders = false;
};

class IDialogService {
public:
    virtual ~IDialogService() = default;

    // Texts may carry the mark-up of the program's messages; implementations
    // show them as rich text.
    virtual void ShowMessage(const QString &text, const QString &title = {}) = 0;
    virtual bool AskYesNo(const QString &text, const QString &title = {}) = 0;
    // filter uses Qt's form: "Videos (*.mp4 *.avi);;All files (*)"
    // (FileFilterToQt converts the program's "desc|*.ext|..." form).
    // Empty results mean the user cancelled.
    virtual QStringList OpenFiles(const QString &title, const QString &folder,
                                  const QString &filter, bool multiSelect,
                                  const TFileDialogOptions &options = {}) = 0;
    // An existing file is returned without asking: callers ask when they
    // need to.
    virtual QString SaveFile(const QString &title, const QString &folder,
                             const QString &filter, const QString &defaultName,
                             const TFileDialogOptions &options = {}) = 0;
    // Starts on `folder` when it is an existing folder (inside the root, if
    // one is given).
    virtual QString PickFolder(const QString &title, const QString &folder,
                               const TFolderOptions &options = {}) = 0;
    // Runs one of the program's own dialogs modally and returns its result
    // code (QDialog::Accepted, QDialog::Rejected or what it gave to done()).
    virtual int RunModal(QDialog &dialog) = 0;
};

// The installed service (the Qt one unless a test installed another).
IDialogService &DialogService();
// Installs a service (not owned); nullptr restores the Qt implementation.
void SetDialogService(IDialogService *service);

// The program's filter form, pairs of a description and ";"-separated
// patterns joined by "|" ("Macro Files (*.txt)|*.txt|All files (*.*)|*.*"),
// in Qt's form ("Macro Files (*.txt);;All files (*)").  A pattern list in
// parentheses at the end of a description is replaced by the real one;
// "*.*" means every file, as it always did there, and becomes "*".  A
// description without patterns is dropped.
QString FileFilterToQt(const QString &filter);

// Whether `path` is `root` or lies inside its tree (compared as cleaned
// paths; an empty root holds everything).
bool PathWithinRoot(const QString &path, const QString &root);

// The HTML a message box shows for a text in the program's mark-up: each run
// of text carries its running format as a span, each break (a "<br ...>" tag
// or a line end) ends a paragraph, unknown tags vanish.  Text is HTML-escaped.
QString MarkupToHtml(const QString &markup);
// A plain text (a file name, say) made safe to embed in mark-up: the
// language has no escapes, but "<<>" shows a single "<".
QString PlainToMarkup(const QString &text);

} // namespace dd
