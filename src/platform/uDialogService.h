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

class IDialogService {
public:
    virtual ~IDialogService() = default;

    // Texts may carry the mark-up of the program's messages; implementations
    // show them as rich text.
    virtual void ShowMessage(const QString &text, const QString &title = {}) = 0;
    virtual bool AskYesNo(const QString &text, const QString &title = {}) = 0;
    // filter uses Qt's form: "Videos (*.mp4 *.avi);;All files (*)".
    // Empty results mean the user cancelled.
    virtual QStringList OpenFiles(const QString &title, const QString &folder,
                                  const QString &filter, bool multiSelect) = 0;
    virtual QString SaveFile(const QString &title, const QString &folder,
                             const QString &filter, const QString &defaultName) = 0;
    virtual QString PickFolder(const QString &title, const QString &folder) = 0;
    // Runs one of the program's own dialogs modally and returns its result
    // code (QDialog::Accepted, QDialog::Rejected or what it gave to done()).
    virtual int RunModal(QDialog &dialog) = 0;
};

// The installed service (the Qt one unless a test installed another).
IDialogService &DialogService();
// Installs a service (not owned); nullptr restores the Qt implementation.
void SetDialogService(IDialogService *service);

// The HTML a message box shows for a text in the program's mark-up: each run
// of text carries its running format as a span, each break (a "<br ...>" tag
// or a line end) ends a paragraph, unknown tags vanish.  Text is HTML-escaped.
QString MarkupToHtml(const QString &markup);
// A plain text (a file name, say) made safe to embed in mark-up: the
// language has no escapes, but "<<>" shows a single "<".
QString PlainToMarkup(const QString &text);

} // namespace dd
