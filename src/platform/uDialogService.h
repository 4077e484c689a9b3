#pragma once
// The dialog service: the one way the program asks the user something through
// a message box or a file or folder dialog.  The program installs the Qt
// implementation; tests install a scripted one loaded with answers.  No other
// code constructs QMessageBox or QFileDialog.

#include <QString>
#include <QStringList>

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
};

// The installed service (the Qt one unless a test installed another).
IDialogService &DialogService();
// Installs a service (not owned); nullptr restores the Qt implementation.
void SetDialogService(IDialogService *service);

} // namespace dd
