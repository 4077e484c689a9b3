/*
 * Implements the test dialog service: each dialog method fills a TCall and hands it to Take, which
 * appends it to m_calls and pops the front answer only when it is a cancel or matches the call's
 * kind. The popped answer is moved into m_current so the returned pointer outlives the pop, and a
 * null pointer makes the caller return its cancel value. The constructor installs this object and
 * the destructor reinstalls the service it replaced, so nested instances unwind correctly only in
 * reverse order.
 */
#include "uScriptedDialogService.h"

#include <QFileInfo>

#include <QDialog>

#include <algorithm>

namespace dd {

// Captured before SetDialogService runs, so it holds the service that was active until now.
TScriptedDialogService::TScriptedDialogService()
    : m_previous(&DialogService())
{
    SetDialogService(this);
}

TScriptedDialogService::~TScriptedDialogService()
{
    // If the previous one was the built-in service this installs it by
    // address, which behaves the same as restoring the default.
    SetDialogService(m_previous);
}

void TScriptedDialogService::QueueYesNo(bool yes)
{
    m_answers.push_back(TAnswer{false, Kind::YesNo, yes, {}, {}});
}

void TScriptedDialogService::QueueFiles(const QStringList &files)
{
    m_answers.push_back(TAnswer{false, Kind::OpenFiles, false, files, {}});
}

void TScriptedDialogService::QueueSaveName(const QString &name)
{
    m_answers.push_back(TAnswer{false, Kind::SaveFile, false, {name}, {}});
}

void TScriptedDialogService::QueueFolder(const QString &folder)
{
    m_answers.push_back(TAnswer{false, Kind::PickFolder, false, {folder}, {}});
}

void TScriptedDialogService::QueueCancel()
{
    // The kind stored here does not matter: Take accepts a cancel answer for a call of any kind,
    // Modal included.
    m_answers.push_back(TAnswer{true, Kind::YesNo, false, {}, {}});
}

int TScriptedDialogService::CountCalls(Kind kind) const
{
    return static_cast<int>(std::count_if(m_calls.begin(), m_calls.end(),
                                          [kind](const TCall &c) { return c.kind == kind; }));
}

int TScriptedDialogService::UnexpectedCalls() const
{
    return static_cast<int>(std::count_if(m_calls.begin(), m_calls.end(),
                                          [](const TCall &c) { return c.unexpected; }));
}

void TScriptedDialogService::Clear()
{
    m_answers.clear();
    m_calls.clear();
}

const TScriptedDialogService::TAnswer *TScriptedDialogService::Take(TCall call)
{
    // Example: queue holds a Files answer and AskYesNo is called; fits is false, the call is
    // recorded as unexpected, the queue keeps the Files answer, and AskYesNo returns false.
    const bool fits = !m_answers.empty()
                      && (m_answers.front().cancel || m_answers.front().kind == call.kind);
    call.unexpected = !fits;
    m_calls.push_back(std::move(call));
    if (!fits)
        return nullptr;
    // m_current is overwritten by the next Take, so a caller must finish with the answer before it
    // makes another dialog call.
    m_current = std::move(m_answers.front());
    m_answers.pop_front();
    return m_current.cancel ? nullptr : &m_current;
}

void TScriptedDialogService::ShowMessage(const QString &text, const QString &title)
{
    TCall call;
    call.kind = Kind::Message;
    call.title = title;
    call.text = text;
    // Messages bypass Take: they consume no answer and are never marked unexpected.
    m_calls.push_back(std::move(call));
}

bool TScriptedDialogService::AskYesNo(const QString &text, const QString &title)
{
    TCall call;
    call.kind = Kind::YesNo;
    call.title = title;
    call.text = text;
    const TAnswer *answer = Take(std::move(call));
    return answer && answer->yes;
}

namespace {

// A chosen name as a file dialog with a default suffix hands it back.
QString WithSuffix(const QString &file, const TFileDialogOptions &options)
{
    QString suffix = options.defaultSuffix;
    if (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    // Example with defaultSuffix ".reg": "out" becomes "out.reg", "out.txt" is unchanged, and an
    // empty name stays empty so a missing answer still reads as a cancel.
    if (file.isEmpty() || suffix.isEmpty() || !QFileInfo(file).suffix().isEmpty())
        return file;
    return file + u'.' + suffix;
}

} // namespace

QStringList TScriptedDialogService::OpenFiles(const QString &title, const QString &folder,
                                              const QString &filter, bool multiSelect,
                                              const TFileDialogOptions &options)
{
    TCall call;
    call.kind = Kind::OpenFiles;
    call.title = title;
    call.folder = folder;
    call.filter = filter;
    call.multiSelect = multiSelect;
    call.fileOptions = options;
    const TAnswer *answer = Take(std::move(call));
    if (!answer)
        return {};
    // A single-selection dialog cannot return more than one file.
    QStringList files = multiSelect ? answer->values : answer->values.mid(0, 1);
    // The suffix is added to each returned file on its own.
    for (QString &file : files)
        file = WithSuffix(file, options);
    return files;
}

QString TScriptedDialogService::SaveFile(const QString &title, const QString &folder,
                                         const QString &filter, const QString &defaultName,
                                         const TFileDialogOptions &options)
{
    TCall call;
    call.kind = Kind::SaveFile;
    call.title = title;
    call.folder = folder;
    call.filter = filter;
    call.defaultName = defaultName;
    call.fileOptions = options;
    const TAnswer *answer = Take(std::move(call));
    // value(0) yields an empty string when the queued answer has no values.
    return answer ? WithSuffix(answer->values.value(0), options) : QString();
}

QString TScriptedDialogService::PickFolder(const QString &title, const QString &folder,
                                           const TFolderOptions &options)
{
    TCall call;
    call.kind = Kind::PickFolder;
    call.title = title;
    call.folder = folder;
    call.folderOptions = options;
    const TAnswer *answer = Take(std::move(call));
    if (!answer)
        return {};
    const QString chosen = answer->values.value(0);
    // The answer has already been popped, so a folder outside the root uses up its queued answer;
    // m_calls.back() is this call because Take has just appended it.
    if (!PathWithinRoot(chosen, options.root)) {
        m_calls.back().unexpected = true;
        return {};
    }
    return chosen;
}

void TScriptedDialogService::QueueModal(std::function<void(QDialog &)> act)
{
    TAnswer answer;
    answer.kind = Kind::Modal;
    answer.act = std::move(act);
    m_answers.push_back(std::move(answer));
}

int TScriptedDialogService::RunModal(QDialog &dialog)
{
    TCall call;
    call.kind = Kind::Modal;
    call.title = dialog.windowTitle();
    const TAnswer *answer = Take(std::move(call));
    // The dialog is "shown" without an event loop: it opens, the answer acts
    // on it, and whatever it did not close is rejected like a dismissed one.
    dialog.setResult(QDialog::Rejected);
    dialog.open();
    // A null answer (cancel or no fitting answer) leaves the dialog open, so the reject below
    // makes RunModal return Rejected.
    if (answer && answer->act)
        answer->act(dialog);
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}

} // namespace dd
