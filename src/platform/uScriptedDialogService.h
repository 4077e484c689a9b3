#pragma once
// A dialog service for tests: it answers from a queue loaded beforehand and
// records every call, so a test can drive code that asks the user and then
// check what was asked.  Constructing one installs it; destroying it puts
// back the service that was installed before.
//
// Answers are consumed in order by the calls that need one (messages need
// none).  They are handed back as the real dialogs would: a file answer
// without an extension gets the call's default suffix, and a folder outside
// the call's root is a folder the real picker could not give (recorded as
// unexpected, cancelled).  A call whose next queued answer is of another kind, or that finds
// the queue empty, is recorded as unexpected and gets the cancel answer (No,
// an empty list or an empty name), leaving the queue as it was.  Main thread
// only, like the real dialogs.

#include "uDialogService.h"

#include <deque>
#include <functional>
#include <vector>

namespace dd {

class TScriptedDialogService final : public IDialogService {
public:
    enum class Kind { Message, YesNo, OpenFiles, SaveFile, PickFolder, Modal };

    struct TCall {
        Kind kind = Kind::Message;
        QString title;
        QString text;        // the message or question; empty for file dialogs
        QString folder;      // the start folder of file and folder dialogs
        QString filter;
        QString defaultName; // SaveFile
        bool multiSelect = false;
        TFileDialogOptions fileOptions;  // OpenFiles, SaveFile
        TFolderOptions folderOptions;    // PickFolder
        bool unexpected = false; // no fitting answer was queued
    };

    TScriptedDialogService();
    ~TScriptedDialogService() override;
    TScriptedDialogService(const TScriptedDialogService &) = delete;
    TScriptedDialogService &operator=(const TScriptedDialogService &) = delete;

    void QueueYesNo(bool yes);
    void QueueFiles(const QStringList &files);
    void QueueSaveName(const QString &name);
    void QueueFolder(const QString &folder);
    // The next modal dialog is given to `act` (which may click its buttons or
    // close it) instead of being shown; RunModal then returns its result.
    void QueueModal(std::function<void(QDialog &)> act);
    // Cancels whichever dialog comes next (answers No to a question; a modal
    // dialog is rejected).
    void QueueCancel();

    const std::vector<TCall> &Calls() const { return m_calls; }
    int CountCalls(Kind kind) const;
    int UnexpectedCalls() const;
    // Answers still waiting for their call.
    int PendingAnswers() const { return static_cast<int>(m_answers.size()); }
    void Clear();

    void ShowMessage(const QString &text, const QString &title = {}) override;
    bool AskYesNo(const QString &text, const QString &title = {}) override;
    QStringList OpenFiles(const QString &title, const QString &folder, const QString &filter,
                          bool multiSelect, const TFileDialogOptions &options = {}) override;
    QString SaveFile(const QString &title, const QString &folder, const QString &filter,
                     const QString &defaultName, const TFileDialogOptions &options = {}) override;
    QString PickFolder(const QString &title, const QString &folder,
                       const TFolderOptions &options = {}) override;
    int RunModal(QDialog &dialog) override;

private:
    struct TAnswer {
        bool cancel = false;
        Kind kind = Kind::YesNo;
        bool yes = false;
        QStringList values;
        std::function<void(QDialog &)> act;
    };

    // Records the call and takes the next answer when it fits; nullptr when
    // the caller must give the cancel answer.
    const TAnswer *Take(TCall call);

    std::deque<TAnswer> m_answers;
    std::vector<TCall> m_calls;
    TAnswer m_current;
    IDialogService *m_previous = nullptr;
};

} // namespace dd
