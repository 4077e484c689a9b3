#pragma once
// Edit fields with a dialog button, for the options page: a read-only text
// field and a button at its right end on a bordered panel 21 pixels high.
// TWideFileEdit's button asks for a file, TWideDirectoryEdit's for a folder
// (through the folder picker below).  OnAfterDialog gets the chosen value,
// OnAbortDialog the unchanged one when the user cancels.
//
// User-interface thread only.

#include <QFrame>
#include <QString>
#include <functional>
#include <memory>

class QLineEdit;
class QToolButton;

namespace dd {

class TImageList;

// The folder picker: the desktop's folder dialog with title, starting on
// folder when that is an existing folder; a non-empty root keeps it within
// that folder's tree; canCreateNew lets the user make a new folder.  On OK
// folder becomes the chosen folder and the answer is true; false on cancel
// (folder unchanged).
bool PickFolder(const QString &title, QString &folder, const QString &root = {}, bool canCreateNew = false);

class TWideDialogEdit : public QFrame {
    Q_OBJECT
public:
    using TDialogEvent = std::function<void(TWideDialogEdit *sender, const QString &value)>;

    explicit TWideDialogEdit(QWidget *parent = nullptr);
    ~TWideDialogEdit() override;

    QString DialogTitle;
    TDialogEvent OnAfterDialog;
    TDialogEvent OnAbortDialog;

    QString ButtonHint() const;
    void SetButtonHint(const QString &hint);
    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int width);
    bool HideSelection = true; // kept; the field shows no selection without focus anyway

    QLineEdit *Edit() const { return m_edit; }
    QToolButton *Button() const { return m_button; }
    // Runs the dialog as a click on the button does.
    void ExecuteDialog();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Shows the dialog; true with the chosen value on OK, false with the
    // unchanged value on cancel.
    virtual bool RunDialog(QString &value) = 0;
    void ShowText(const QString &text);

private:
    void Layout();

    QLineEdit *m_edit;
    QToolButton *m_button;
    int m_buttonWidth = 21;
    std::shared_ptr<TImageList> m_images;
};

class TWideFileEdit : public TWideDialogEdit {
    Q_OBJECT
public:
    explicit TWideFileEdit(QWidget *parent = nullptr);

    const QString &FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName);
    // The program's filter form ("Text files (*.txt)|*.txt").
    QString Filter;
    int FilterIndex = 1;
    QString DefaultExt;
    int DialogOptions = 0; // kept; the desktop's dialog takes no such flags
    QString InitialDir;

protected:
    bool RunDialog(QString &value) override;

private:
    QString m_fileName;
};

class TWideDirectoryEdit : public TWideDialogEdit {
    Q_OBJECT
public:
    explicit TWideDirectoryEdit(QWidget *parent = nullptr);

    // Shown in the field; a chosen folder is stored with a trailing "/".
    const QString &Folder() const { return m_folder; }
    void SetFolder(const QString &folder);
    QString Root;
    bool CanCreateNew = false;

protected:
    bool RunDialog(QString &value) override;

private:
    QString m_folder;
};

} // namespace dd
