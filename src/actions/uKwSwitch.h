#pragma once
// The command-line switch processor.  Action lists join it with their typed
// actions, each under its Switch (an action with a ScriptName and no Switch
// gets the ScriptName in lower case when its list joins).  At the
// application's first activation it parses the command line:
//   "+name[=value]" and "--name[=value]" check a check action or set any
//   other action; "-name[=value]" unchecks a check action or sets any other;
//   a name that no action has is reported and dropped;
//   any other argument ("/home/me/a.mp4", "clip.mp4") goes to DefaultAction,
//   and so does every argument after "--".
// The queued entries are then applied in order, letting the event loop run
// between them.  "quit" among the switches closes the main window after the
// queue has been applied.
// User-interface thread only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include <QWidget>

namespace dd {

class TCustomAbstractAction;
class TCustomKwActionList;

enum class TSwitchSign { Plus, Minus, Slash, None };

// One parsed argument.
struct TActionEx {
    QPointer<TCustomAbstractAction> Action;
    QString Value;
    TSwitchSign Sign = TSwitchSign::None;
};

// Cuts a command-line text into arguments: characters 1..32 separate them; a
// double quote opens a run up to the next one (or the end) in which they
// don't; the quotes themselves are dropped; "" where an argument would begin
// is skipped.  No escape character.
QStringList SplitCommandLine(const QString &commandLine);

class TKwSwitch : public QObject {
    Q_OBJECT
public:
    // Watches the application's activation: the first one runs the command
    // line (the program's arguments without argument 0).
    explicit TKwSwitch(QObject *owner = nullptr);
    ~TKwSwitch() override;

    using TNotifyEvent = std::function<void(QObject *sender)>;
    using TNoCommandLineEvent = std::function<void()>;
    // Raised at every activation of the application; at the first one before
    // the command line is read.
    TNotifyEvent OnActivate;
    // Raised when the command line queued nothing.
    TNoCommandLineEvent OnNoCommandLine;
    // Told each argument whose switch name no action has; unset: a line on
    // standard error.
    std::function<void(const QString &argument)> OnUnknownSwitch;

    // Receives arguments without a switch name and those whose name is
    // unknown; none by default (they are then dropped).
    TCustomAbstractAction *DefaultAction() const { return m_defaultAction; }
    void SetDefaultAction(TCustomAbstractAction *action) { m_defaultAction = action; }
    // Stored only.
    TCustomKwActionList *ActionListRef() const { return m_actionList; }
    void SetActionListRef(TCustomKwActionList *list) { m_actionList = list; }
    // The window closed when "quit" was given; by default the window of the
    // nearest widget among the processor's parents.
    void SetMainWindow(QWidget *window) { m_mainWindow = window; }

    bool Executing() const { return m_executing; }
    bool QuitRequested() const { return m_quit; }

    // The table.
    void AddList(const TCustomKwActionList &list);
    void RemoveList(const TCustomKwActionList &list);
    void Add(const QString &switchName, TCustomAbstractAction *action);
    int TableSize() const { return int(m_table.size()); }

    // The action of switch `name` (ignoring case): DefaultAction for an
    // empty or unknown name, none for "quit" (which sets the quit flag) and
    // none while the table is empty.
    TCustomAbstractAction *FindSwitch(const QString &name);
    // Appends at most one entry for one argument.
    void ParseArgument(const QString &argument);
    const QList<TActionEx> &Queue() const { return m_queue; }

    // The arguments ProcessCommandLine reads (default: the program's own).
    void SetArguments(const QStringList &arguments) { m_arguments = arguments; m_argumentsSet = true; }
    // Parses every argument and applies the queue, or raises
    // OnNoCommandLine.  An error from an entry ends the queue and is thrown
    // on after the quit flag was honoured.
    void ProcessCommandLine();
    // What the first activation runs: OnActivate, then ReadCommandLineOnce.
    void Activated();
    // The command line, once per run (later calls do nothing); an error is
    // shown to the user.  The main window also calls it at its first idle
    // turn, so a window that never gets the focus still sees it.
    void ReadCommandLineOnce();
    bool CommandLineRead() const { return m_commandLineRead; }

private:
    // The action of a non-empty switch name (ignoring case); none when
    // unknown.
    TCustomAbstractAction *FindInTable(const QString &name) const;
    void ApplyQueue();
    void CloseMainWindow();

    struct Entry {
        QString Switch;
        QPointer<TCustomAbstractAction> Action;
    };
    QList<Entry> m_table;
    QList<TActionEx> m_queue;
    QPointer<TCustomAbstractAction> m_defaultAction;
    QPointer<TCustomKwActionList> m_actionList;
    QPointer<QWidget> m_mainWindow;
    QStringList m_arguments;
    bool m_argumentsSet = false;
    bool m_executing = false;
    bool m_quit = false;
    bool m_commandLineRead = false;
    bool m_onlyValues = false; // "--" was seen
    int m_currentIndex = -1;
};

} // namespace dd
