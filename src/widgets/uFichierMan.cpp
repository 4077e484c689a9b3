/*
 * Keeps the current document's name and state (0 a file on disk, 1 new, 2 none) and moves between
 * them through New, Open, Save, SaveAs and Close. The owner's events do the reading and writing.
 * Open and SaveAs bring the file to the front of the recent list, whose only storage is the values
 * of the waRecentFilename actions. Close runs an unsaved document through the save actions and
 * reads their outcome from m_saved, which only Save and SaveAs set. An event filter on the drag
 * control turns dropped local files into Open, and a press followed by a move into a drag of the
 * current file.
 */
#include "uFichierMan.h"

#include "uDialogService.h"
#include "uDropSourceW.h"
#include "uFolders.h"
#include "uImageModules.h"
#include "uShell.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

namespace dd {

namespace {

// How far the mouse moves, with a button held, before a drag starts.
constexpr int kDragDistance = 10;

// The local files a drop or a drag carries.
QStringList LocalFiles(const QMimeData *data)
{
    // URLs that are not local files are skipped, so an empty result means the data carries no file
    // on disk; null data also gives an empty list.
    QStringList files;
    if (data && data->hasUrls())
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}

} // namespace

TFichierMan::TFichierMan(QObject *owner)
    : TKwActionComponent(owner)
    , m_images(AcquireQuorlaImages())
    , m_dropSource(new TDropFileSourceW(this))
{
    // The shared pointer in m_images keeps the image list alive for as long as the component holds
    // it.
    SetImages(m_images.get());
}

TFichierMan::~TFichierMan()
{
    // Removes the event filter and drop acceptance from the drag control before the component
    // goes, so the control no longer calls into it.
    SetDragControl(nullptr);
    SetImages(nullptr);
}

QString TFichierMan::DialogFilter() const
{
    const QString all = QStringLiteral("All files (*.*)|*.*");
    // The catch-all pattern is always appended: "Macro Files (*.txt)|*.txt" becomes "Macro Files
    // (*.txt)|*.txt|All files (*.*)|*.*", and an empty filter gives the catch-all alone.
    return m_filter.isEmpty() ? all : m_filter + QLatin1Char('|') + all;
}

QString TFichierMan::InitialDir() const
{
    return m_initialDir.isEmpty() ? DocumentsFolder() : m_initialDir;
}

QString TFichierMan::RecentFile(int k) const
{
    // k is 1-based. An out-of-range k or an unbound action gives an empty name, which MoveToTop
    // and the captions treat as an empty entry.
    if (k < 1 || k > kRecentCount || !waRecentFilename[size_t(k - 1)])
        return {};
    return waRecentFilename[size_t(k - 1)]->Value();
}

// --- operations

void TFichierMan::SetCurrent(const QString &fileName)
{
    // The else branch mirrors waCurrentFileName's apply handler, so name and state are derived the
    // same way when the action is missing.
    if (waCurrentFileName) {
        waCurrentFileName->SetValue(fileName);
    } else {
        m_currentFileName = fileName;
        // An existing file gives state 0; anything else, including an empty name, gives state 1.
        m_state = QFileInfo(fileName).isFile() ? 0 : 1;
    }
}

void TFichierMan::New()
{
    if (ExistingOnly)
        return;
    QString name = NewFileName;
    // The extension of NewFileName is dropped so DefaultExtension takes its place: "script.txt"
    // with ".mac" gives "script.mac".
    const QString suffix = QFileInfo(name).suffix();
    if (!suffix.isEmpty())
        name.chop(suffix.size() + 1);
    QString folder = InitialDir();
    // Ensures one separator between folder and name.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    SetCurrent(folder + name + DefaultExtension);
    // Forced to 1 after SetCurrent, because a file of that name may already exist and would
    // otherwise give state 0.
    m_state = 1;
    if (OnNewFile)
        OnNewFile();
    // Cleared last, so changes OnNewFile makes while resetting the content do not count as
    // modifications.
    m_modified = false;
}

void TFichierMan::Open(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    // Lower-cased with its dot for OnTestExtension: "Doc.TXT" gives ".txt", and a name without
    // suffix gives an empty string.
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
    // OnTestExtension is asked before the existence check; either refusal leaves the current
    // document untouched.
    if (OnTestExtension && !OnTestExtension(extension, fileName))
        return;
    if (!info.isFile())
        return;
    SetCurrent(fileName);
    // State 0 holds even if OnOpenFile then fails: the file stays current and still moves to the
    // top of the recent list.
    m_state = 0;
    if (OnOpenFile && !OnOpenFile(fileName) && OnErrorOpenFile)
        OnErrorOpenFile(fileName);
    MoveToTop();
    m_modified = false;
}

bool TFichierMan::Close()
{
    // Nothing open: closing succeeds at once, without OnCloseFile.
    if (m_state == 2)
        return true;
    if (m_modified
        && DialogService().AskYesNo(
            QStringLiteral("Do you want to save the open file ?\r\nIf not, all changes will be lost"))) {
        // Reset so only a save run below, through Save or SaveAs, can report success.
        m_saved = false;
        // A new document has no file on disk yet, so it goes through Save as and its dialog.
        if (m_state == 1) {
            if (waSaveFileAs)
                waSaveFileAs->Execute();
        } else if (naSaveFile) {
            naSaveFile->Execute();
        }
        // A cancelled or failed save keeps the document and its changes.
        if (!m_saved)
            return false;
    }
    if (OnCloseFile)
        OnCloseFile(m_currentFileName);
    // SetCurrent with an empty name would give state 1, so state 2 is set after it.
    SetCurrent(QString());
    m_state = 2;
    m_modified = false;
    return true;
}

bool TFichierMan::Save()
{
    // Only a named file can be saved in place. A missing handler or a failed write leaves
    // m_modified and m_saved as they were.
    if (m_state != 0 || !OnSaveFile || !OnSaveFile(m_currentFileName))
        return false;
    m_modified = false;
    m_saved = true;
    return true;
}

bool TFichierMan::SaveAs(const QString &fileName)
{
    // Allowed in states 0 and 1. The name changes only after OnSaveFile succeeded.
    if (m_state == 2 || !OnSaveFile || !OnSaveFile(fileName))
        return false;
    SetCurrent(fileName);
    m_state = 0;
    // Only a name that exists after the write enters the recent list.
    if (QFileInfo(fileName).isFile())
        InsertRecent();
    m_modified = false;
    m_saved = true;
    return true;
}

void TFichierMan::PasteFile()
{
    // Does not close the current document; the naPasteFile handler closes it first.
    const QStringList files = ReadClipboardFiles();
    if (!files.isEmpty())
        Open(files.first());
}

bool TFichierMan::SaveAsDialog(QString &fileName)
{
    if (!OnSaveFile || m_state == 2)
        return false;
    // The first free numbered variant of the current name, so accepting the dialog unchanged does
    // not overwrite it: with "a.txt" on disk it proposes "a_001.txt".
    const QFileInfo proposed(NextFreeName(m_currentFileName));
    TFileDialogOptions options;
    // DefaultExtension without its dot: ".txt" gives "txt".
    options.defaultSuffix = DefaultExtension.mid(1);
    // With no current name the dialog starts in InitialDir, otherwise in the proposed file's
    // folder.
    QString chosen = DialogService().SaveFile(QStringLiteral("Select the target file"),
                                              proposed.fileName().isEmpty() ? InitialDir() : proposed.absolutePath(),
                                              FileFilterToQt(DialogFilter()), proposed.fileName(), options);
    if (chosen.isEmpty())
        return false;
    // A choice equal to NewFileName gets "1" appended: "script.txt" becomes "script.txt1".
    if (chosen == NewFileName)
        chosen += QLatin1Char('1');
    // The overwrite rule applies only to an existing target: ctAlways lets it through, ctNever
    // refuses, ctAskif asks.
    if (QFileInfo::exists(chosen)) {
        switch (DeleteExisting) {
        case ctAlways:
            break;
        case ctNever:
            return false;
        case ctAskif:
            if (!DialogService().AskYesNo(QStringLiteral("Do you want to overwrite the existing file:\r\n")
                                          + PlainToMarkup(chosen) + QStringLiteral(" ?")))
                return false;
            break;
        }
    }
    fileName = chosen;
    return true;
}

QString TFichierMan::NextFreeName(const QString &path)
{
    // An empty path, or one with nothing on disk, is returned as it is.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // The path without its extension. A trailing "_NNN" of exactly three digits is removed so
    // numbers do not stack: "a_004.txt" tries "a_001.txt", "a_002.txt", and so on.
    QString base = path.left(path.size() - extension.size());
    static const QRegularExpression numbered(QStringLiteral("_[0-9]{3}$"));
    base.remove(numbered);
    // No upper bound: past 999 the number widens, giving "_1000".
    for (int n = 1;; ++n) {
        const QString candidate = base + QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0')) + extension;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString TFichierMan::ShortenedPath(const QString &path, int limit)
{
    // With no slash lastIndexOf gives -1, so the folder is empty and the name is the whole path.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    QString folder = path.left(slash + 1);
    QString name = path.mid(slash + 1);
    // Four characters are kept for the ".../" marker: with limit 50, a 60-character name keeps its
    // first 46.
    if (name.size() > limit - 4)
        name = name.left(std::max(0, limit - 4));
    // The folder gets what the name leaves of limit. A longer folder keeps that many characters
    // plus ".../", so the result can exceed limit by up to four.
    const qsizetype room = std::max<qsizetype>(0, limit - name.size());
    if (folder.size() > room)
        folder = folder.left(room) + QStringLiteral(".../");
    return folder + name;
}

// --- recent files

void TFichierMan::SetRecent(int k, const QString &path)
{
    // Callers pass k in 1 ... kRecentCount. An unbound action is skipped, so that entry stays
    // empty.
    if (TWidestringAction *action = waRecentFilename[size_t(k - 1)])
        action->SetValue(path);
}

void TFichierMan::MoveToTop()
{
    // Position of the current name in the list, or 0 when it is absent.
    int found = 0;
    for (int k = 1; k <= kRecentCount && !found; ++k)
        if (RecentFile(k) == m_currentFileName)
            found = k;
    if (found == 1)
        return;
    // Entries above the found one move down a place and overwrite it; when the name is absent, the
    // last entry drops out. With the name at 4, entries 1..3 move to 2..4 and the name goes to 1.
    for (int k = (found ? found : kRecentCount) - 1; k >= 1; --k)
        SetRecent(k + 1, RecentFile(k));
    SetRecent(1, m_currentFileName);
}

void TFichierMan::InsertRecent()
{
    // Shifts entries one place toward the front: entry 1 is overwritten and the last is emptied.
    // MoveToTop then writes the current name first.
    for (int k = 2; k <= kRecentCount; ++k)
        SetRecent(k - 1, RecentFile(k));
    SetRecent(kRecentCount, QString());
    MoveToTop();
}

void TFichierMan::UpdateRecentCaption(int k)
{
    TNopeAction *action = naRecent[size_t(k - 1)];
    if (!action)
        return;
    const QString path = RecentFile(k);
    // Number, space and shortened path: entry 3 with length 50 gives "3 " followed by the path cut
    // to about 50 characters.
    action->SetCaption(QString::number(k) + QLatin1Char(' ') + ShortenedPath(path, m_recentLength));
    // An empty or vanished file hides the menu entry but keeps its name in the list.
    action->SetVisible(!path.isEmpty() && QFileInfo::exists(path));
}

void TFichierMan::SetRecentLength(int length)
{
    // The captions embed the shortened path, so each is rebuilt at once.
    m_recentLength = length;
    for (int k = 1; k <= kRecentCount; ++k)
        UpdateRecentCaption(k);
}

// --- drop on the control and drag out

void TFichierMan::SetDragControl(QWidget *control)
{
    // Uses the same target list, the widget plus a scroll area's viewport, both to hook and to
    // unhook, so nothing is left filtered.
    auto watch = [this](QWidget *widget, bool on) {
        if (!widget)
            return;
        // A scroll area (the script editor) gets its mouse and drops on its
        // viewport.
        QList<QWidget *> targets = {widget};
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
            targets << area->viewport();
        for (QWidget *target : targets) {
            if (on) {
                target->installEventFilter(this);
                target->setAcceptDrops(true);
            } else {
                target->removeEventFilter(this);
                target->setAcceptDrops(false);
            }
        }
    };
    // The old control is unhooked first. As a QPointer, m_dragControl reads null once that control
    // is destroyed, and watch skips it.
    watch(m_dragControl, false);
    m_dragControl = control;
    // A press seen on the old control must not start a drag on the new one.
    m_dragArmed = false;
    watch(m_dragControl, true);
}

void TFichierMan::DropFiles(const QStringList &files)
{
    // The first file only; the current file dropped again is not reopened
    // (names compared exactly: file names are case-sensitive).
    if (!files.isEmpty() && files.first() != m_currentFileName)
        Open(files.first());
}

// Drag and drop events that carry local files are consumed. Mouse events only arm or fire the
// outgoing drag and go on to the base filter, so the control still gets its clicks.
bool TFichierMan::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Accepted only when local files are present; other data such as text keeps the control's
        // own handling.
        if (!LocalFiles(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList files = LocalFiles(drop->mimeData());
        if (files.isEmpty())
            break;
        drop->acceptProposedAction();
        DropFiles(files);
        // Taken here: the control would otherwise paste the file's address.
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_downPosition = mouse->globalPosition().toPoint();
        // Armed only for the left or right button, and only where CanStartDrag, if set, allows it.
        // The global position lets moves over the area and its viewport be compared alike.
        m_dragArmed = (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
                      && (!CanStartDrag || CanStartDrag(qobject_cast<QWidget *>(watched), mouse->position().toPoint()));
        break;
    }
    case QEvent::MouseButtonRelease:
        m_dragArmed = false;
        break;
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint moved = mouse->globalPosition().toPoint() - m_downPosition;
        // Fires once the pointer has moved kDragDistance pixels on either axis with a button still
        // held: (6, -10) starts it, (9, 9) does not.
        if (m_dragArmed && (mouse->buttons() & (Qt::LeftButton | Qt::RightButton))
            && (std::abs(moved.x()) >= kDragDistance || std::abs(moved.y()) >= kDragDistance)) {
            // Disarmed before Execute, so later moves do not start a second drag.
            m_dragArmed = false;
            // Only a file that is on disk can be handed to another program.
            if (m_state == 0 && QFileInfo(m_currentFileName).isFile()) {
                m_dropSource->Files = {m_currentFileName};
                m_dropSource->Dragtypes = {dtCopy};
                m_dropSource->Execute();
            }
        }
        break;
    }
    default:
        break;
    }
    return TKwActionComponent::eventFilter(watched, event);
}

} // namespace dd
