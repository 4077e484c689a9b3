/*
 * Builds the dialog-edit controls: a sunken panel holding a read-only line edit, with a tool
 * button placed over its right end. Clicking the button runs the subclass's RunDialog, then
 * reports the result to OnAfterDialog or OnAbortDialog. The file variant opens a file dialog
 * starting in InitialDir, or else in the current file's folder. The folder variant goes through
 * PickFolder and stores its result with a trailing slash. Layout runs again after every resize and
 * every button-width change, so both children follow the frame's size.
 */
#include "uWideDialogEdit.h"

#include "uDialogService.h"
#include "uImageList.h"
#include "uImageModules.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>

namespace dd {

namespace {

constexpr int kPanelHeight = 21;

} // namespace

bool PickFolder(const QString &title, QString &folder, const QString &root, bool canCreateNew)
{
    TFolderOptions options;
    options.root = root;
    options.mayCreateFolders = canCreateNew;
    // A start value that is not an existing folder is replaced by an empty string, so the dialog
    // is never pointed at a missing path.
    const QString start = QFileInfo(folder).isDir() ? folder : QString();
    const QString chosen = DialogService().PickFolder(title, start, options);
    // An empty answer counts as a cancel, and the caller's folder is left untouched.
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

// --- TWideDialogEdit

TWideDialogEdit::TWideDialogEdit(QWidget *parent)
    : QFrame(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QToolButton(this))
    , m_images(AcquireQuorlaImages())
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    m_edit->setReadOnly(true);
    m_edit->setFrame(false);
    m_edit->setBackgroundRole(QPalette::Base);
    m_button->setAutoRaise(false);
    m_button->setIcon(m_images->Icon(qiOpenFiles));
    m_button->setFocusPolicy(Qt::TabFocus);
    connect(m_button, &QToolButton::clicked, this, [this] { ExecuteDialog(); });
    // Keeps the current width but sets the panel height to kPanelHeight, so a new control is 21
    // pixels high before any layout runs.
    resize(width(), kPanelHeight);
    Layout();
}

TWideDialogEdit::~TWideDialogEdit() = default;

QString TWideDialogEdit::ButtonHint() const
{
    return m_button->toolTip();
}

void TWideDialogEdit::SetButtonHint(const QString &hint)
{
    m_button->setToolTip(hint);
}

void TWideDialogEdit::SetButtonWidth(int width)
{
    m_buttonWidth = width;
    Layout();
}

void TWideDialogEdit::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    Layout();
}

void TWideDialogEdit::Layout()
{
    const int w = width();
    const int h = height();
    // Example: width 200, button width 21, height 21 puts the button at x 175, y 1, 21 wide and 17
    // high, and the edit at 1,1, 175 wide and 19 high; std::max keeps tiny sizes from going
    // negative.
    m_button->setGeometry(w - m_buttonWidth - 4, 1, m_buttonWidth, std::max(0, h - 4));
    m_edit->setGeometry(1, 1, std::max(0, w - m_buttonWidth - 4), std::max(0, h - 2));
}

void TWideDialogEdit::ShowText(const QString &text)
{
    m_edit->setText(text);
    // Moves the cursor back to the start so that a long path shows its beginning rather than its
    // end.
    m_edit->setCursorPosition(0);
}

void TWideDialogEdit::ExecuteDialog()
{
    QString value;
    // RunDialog fills value on both outcomes, so the abort handler still receives the stored,
    // unchanged value.
    if (RunDialog(value)) {
        if (OnAfterDialog)
            OnAfterDialog(this, value);
    } else if (OnAbortDialog) {
        OnAbortDialog(this, value);
    }
}

// --- TWideFileEdit

TWideFileEdit::TWideFileEdit(QWidget *parent)
    : TWideDialogEdit(parent)
{
}

void TWideFileEdit::SetFileName(const QString &fileName)
{
    m_fileName = fileName;
    ShowText(fileName);
}

bool TWideFileEdit::RunDialog(QString &value)
{
    TFileDialogOptions options;
    options.filterIndex = FilterIndex;
    options.defaultSuffix = DefaultExt;
    // The given folder, else the current file's.
    QString folder = InitialDir;
    // The current file's folder is used only when InitialDir is empty and a file name is already
    // set.
    if (folder.isEmpty() && !m_fileName.isEmpty())
        folder = QFileInfo(m_fileName).absolutePath();
    const QStringList chosen = DialogService().OpenFiles(DialogTitle, folder, FileFilterToQt(Filter), false, options);
    if (chosen.isEmpty()) {
        // On cancel the reported value is the stored name, not an empty string.
        value = m_fileName;
        return false;
    }
    // Only the first chosen path is kept.
    SetFileName(chosen.first());
    value = m_fileName;
    return true;
}

// --- TWideDirectoryEdit

TWideDirectoryEdit::TWideDirectoryEdit(QWidget *parent)
    : TWideDialogEdit(parent)
{
    // Replaces the open-files icon that the base constructor set.
    Button()->setIcon(AcquireQuorlaImages()->Icon(qiOpenFolder));
}

void TWideDirectoryEdit::SetFolder(const QString &folder)
{
    m_folder = folder;
    ShowText(folder);
}

bool TWideDirectoryEdit::RunDialog(QString &value)
{
    QString folder = m_folder;
    if (!PickFolder(DialogTitle, folder, Root, CanCreateNew)) {
        value = m_folder;
        return false;
    }
    // Example: "/data" becomes "/data/", while "/data/" stays as it is.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    SetFolder(folder);
    value = m_folder;
    return true;
}

} // namespace dd
